// Fuzz target: the client's connection object reading what a server sends. The harness connects it
// the ordinary way (a connect request answered by an accept), then the input arrives as datagrams
// from the server or another sender, with or without the connection's token. Nothing may crash,
// no datagram the client sends exceeds the largest, no message it delivers is larger than the bytes
// that came in, and the connection ends at most once.

#include "net/testing/scripted_p2p_service.h"
#include "net/transport/vx_network_object_client.h"

#include "cmake/fuzz_require.h"

#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace
{

constexpr std::uint64_t server_id = 77;
constexpr std::uint64_t server_address = 1234;
constexpr std::uint16_t channel_base = 8;

using scripted_service = scripted_p2p_service;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::uint32_t now = 1000;
    scripted_service service;
    vx_network_object_client client(service, [&now] { return now; });
    client.begin_connect(server_id, now);
    client.update();

    // The server's accept, from its own address.
    const p2p_peer server{server_id, server_address};
    transport_datagram accept;
    vx_binary_stream stream(vx_binary_output{accept, transport_datagram_size});
    std::uint64_t token = client.own_token();
    stream.serialise_value(token);
    fuzz_require(transport_packet::accept(0x5555AAAA5555AAAAull, channel_base).write(stream));
    service.waiting.push_back({1, server, accept});
    client.update();
    fuzz_require(client.state() == vx_network_object_client::e_state::connected);
    fuzz_require(client.server_id() == server_id);

    // The input, cut into datagrams at each 0xA5 0x5A pair; the first byte of each picks whether
    // the connection's token leads it, the channel and the sender.
    std::size_t start = 0;
    for (std::size_t i = 0; i <= size; ++i)
    {
        if (i < size && !(i + 1 < size && data[i] == 0xA5 && data[i + 1] == 0x5A))
            continue;
        if (i > start)
        {
            const std::uint8_t how = data[start];
            std::vector<std::uint8_t> bytes(data + start + 1, data + i);
            if ((how & 1) != 0 && bytes.size() >= 8)
                std::memcpy(bytes.data(), &token, 8);
            const std::uint32_t channel = (how & 2) != 0 ? 1u : channel_base + 1u;
            const p2p_peer sender = (how & 4) != 0 ? p2p_peer{server_id, server_address + 1} : server;
            service.waiting.push_back({channel, sender, std::move(bytes)});
        }
        start = i + 2;
        ++i;
    }
    int ends = 0;
    for (int pass = 0; pass < 6 && !client.finished(); ++pass)
    {
        client.update();
        now += 700;
        vx_owned_ptr<client_transport_event> event;
        while (client.pop_transport_event(event))
        {
            fuzz_require(event->data.size() <= size);
            if (event->kind == e_client_event::disconnected)
                ++ends;
        }
    }
    fuzz_require(ends <= 1);
    client.request_disconnect();
    for (int pass = 0; pass < 4 && !client.finished(); ++pass)
    {
        client.update();
        now += 2000;
    }
    return 0;
}
