// Fuzz target: the host object's read path. A connection is set up, then the input arrives
// as datagrams on the connect channel and on the connection's channels, from the connected
// peer or from an unknown sender, with or without the connection's token. Nothing may crash,
// and the host never holds more connections than its cap.

#include "net/testing/scripted_p2p_service.h"
#include "net/transport/vx_network_object_host.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace
{

constexpr std::uint64_t peer_id_of_client = 5;
constexpr std::uint64_t unknown_sender = 99;

using scripted_service = scripted_p2p_service;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    std::uint32_t now = 1000;
    scripted_service service;
    vx_network_object_host host(service, [&now] { return now; },
                                {.max_connections = 4, .max_per_address = 4});
    host.push_command(make_host_command(e_host_command::start_listening));
    host.update();

    // One connection, made the ordinary way.
    transport_datagram request;
    vx_binary_stream stream(vx_binary_output{request, transport_datagram_size});
    std::uint64_t no_token = 0;
    stream.serialise_value(no_token);
    (void)transport_packet::connect_request(42).write(stream);
    const p2p_peer client{peer_id_of_client, peer_id_of_client};
    service.waiting.push_back({0, client, request});
    host.update();
    std::uint64_t token = 0;
    if (service.last_sent.size() >= 8 + transport_header_size + transport_accept_payload_size)
        std::memcpy(&token, service.last_sent.data() + 8 + transport_header_size, 8);
    // The client proves its address with the token of the accept.
    transport_datagram proof;
    vx_binary_stream proof_stream(vx_binary_output{proof, transport_datagram_size});
    proof_stream.serialise_value(token);
    transport_packet ack;
    ack.kind = static_cast<std::uint8_t>(e_transport_packet_kind::acknowledgement);
    (void)ack.write(proof_stream);
    service.waiting.push_back({8, client, proof});
    host.update();
    // The harness itself must have set up the connection.
    if (host.connection_count() != 1)
        std::abort();

    // The input, cut into datagrams at each 0xA5 0x5A pair; the first byte of each picks the
    // channel, the sender and whether the connection's token leads it.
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
            const std::uint32_t channel = (how & 2) != 0 ? 8 : ((how & 4) != 0 ? 10 : 0);
            const std::uint64_t id = (how & 8) != 0 ? unknown_sender + (how >> 4) : peer_id_of_client;
            const p2p_peer sender{id, id};
            service.waiting.push_back({channel, sender, std::move(bytes)});
        }
        start = i + 2;
        ++i;
    }
    for (int pass = 0; pass < 4; ++pass)
    {
        host.update();
        now += 700;
        if (host.connection_count() > 4 || host.unproven_count() > 4)
            std::abort();
    }
    host.request_shutdown();
    host.update();
    now += 2000;
    host.update();
    return 0;
}
