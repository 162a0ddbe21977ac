// Fuzz target: one datagram into a link. Its packets go to receive_packet, complete
// messages are taken from every sub-channel, and the answers are written. Nothing may crash,
// read out of bounds, deliver more than the largest message or write past a datagram.

#include "cmake/fuzz_require.h"
#include "net/transport/transport_link.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Longer inputs are cut to a datagram buffer, so that they still reach the packets.
    const std::span<const std::uint8_t> datagram(data, std::min<std::size_t>(size, transport_datagram_size));
    transport_link link;
    // Something of our own in flight, so that acknowledgements find packets to remove.
    const std::uint8_t block[600] = {};
    link.queue_message(block, 0);
    link.queue_message(block, 5);
    link.queue_ping();

    transport_datagram buffer;
    // The same datagram twice: the second pass meets the state the first one left.
    for (std::uint32_t pass = 0; pass < 2; ++pass)
    {
        transport_read_datagram(datagram,
                                [&](transport_packet& packet)
                                {
                                    fuzz_require(packet.payload.size() <= transport_max_packet_size);
                                    link.receive_packet(std::move(packet));
                                    return true;
                                });
        vx_owned_ptr<transport_packet> holder;
        for (std::uint32_t s = 0; s < transport_sub_channel_count; ++s)
        {
            transport_channel& channel = link.sub_channel(s);
            fuzz_require(channel.receive_list().size() <= transport_receive_list_max);
            while (channel.take_message(holder))
            {
                fuzz_require(holder->payload.size() <= transport_max_message_size);
                fuzz_require(holder->fragment_count == 1);
            }
        }
        const std::uint32_t now = pass * 600;
        while (const std::uint32_t n = link.write_control_datagram(buffer, now, 1))
        {
            fuzz_require(n <= transport_datagram_size && n == buffer.size());
        }
        while (const std::uint32_t n = link.write_data_datagram(buffer, now, 1))
        {
            fuzz_require(n <= transport_datagram_size && n == buffer.size());
        }
    }
    return 0;
}
