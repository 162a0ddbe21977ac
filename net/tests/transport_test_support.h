/*
 * Builds packets and blocks with predictable contents and turns a link's output back into packets
 * that a test can compare. flush drains a link into datagrams, read_packets splits one datagram,
 * and flush_packets joins the two for tests that care about packets and not bytes. The functions
 * are inline because several test sources may include this header.
 */
#pragma once
// Small builders shared by the transport tests.

#include "net/transport/transport_link.h"

#include <cstdint>
#include <vector>

using byte_list = std::vector<std::uint8_t>;

// Payload bytes count up from the low byte of the id: id 77 with 3 bytes gives 77, 78, 79. Packets
// with different low id bytes therefore differ in content too.
inline transport_packet make_packet(e_transport_packet_kind kind, std::uint8_t channel, std::uint16_t id,
                                    std::uint32_t index = 0, std::uint32_t count = 1,
                                    std::uint32_t payload_size = 0)
{
    transport_packet packet;
    packet.kind = static_cast<std::uint8_t>(kind);
    packet.channel = channel;
    packet.id = id;
    packet.fragment_index = index;
    packet.fragment_count = count;
    packet.payload.set_count(payload_size);
    for (std::uint32_t i = 0; i < payload_size; ++i)
    {
        packet.payload.at(i) = static_cast<std::uint8_t>(id + i);
    }
    return packet;
}

inline transport_packet make_fragment(std::uint8_t channel, std::uint16_t id, std::uint32_t index = 0,
                                      std::uint32_t count = 1, std::uint32_t payload_size = 4)
{
    return make_packet(e_transport_packet_kind::data_fragment, channel, id, index, count, payload_size);
}

// Keeps the defaults of make_packet: index 0, count 1 and no payload, so the header alone names
// the packet acknowledged.
inline transport_packet make_ack(std::uint8_t channel, std::uint16_t id)
{
    return make_packet(e_transport_packet_kind::acknowledgement, channel, id);
}

// Bytes of a block that tell blocks apart: position, block number and a salt.
inline byte_list make_block(std::uint32_t size, std::uint32_t number, std::uint32_t salt = 0)
{
    byte_list block(size);
    for (std::uint32_t i = 0; i < size; ++i)
    {
        // The i >> 8 term keeps 256-byte stretches apart. i * 31 alone repeats every 256 bytes, so
        // the fragments of a long block would look alike and a swap would go unseen; with it, byte
        // 256 is byte 0 plus 1.
        block[i] = static_cast<std::uint8_t>(i * 31 + number * 7 + salt + (i >> 8));
    }
    return block;
}

inline byte_list to_bytes(const vx_array<std::uint8_t>& array)
{
    return {array.begin(), array.end()};
}

inline byte_list to_bytes(const transport_payload& payload)
{
    return {payload.begin(), payload.end()};
}

// Every packet a datagram holds, in order.
inline std::vector<transport_packet> read_packets(const byte_list& datagram)
{
    std::vector<transport_packet> packets;
    transport_read_datagram(datagram,
                            [&](transport_packet& packet)
                            {
                                // The packet is moved out of the reader's hands, and true is
                                // returned for each one so that none is left unread.
                                packets.push_back(std::move(packet));
                                return true;
                            });
    return packets;
}

// Writes control datagrams, then data datagrams, until none is due; gives them all.
inline std::vector<byte_list> flush(transport_link& link, std::uint32_t now, std::uint64_t token = 0)
{
    std::vector<byte_list> datagrams;
    transport_datagram buffer;
    // A written size of 0 means nothing more is due and ends the loop. Time stands still at now,
    // so packets that come due later need another flush.
    while (const std::uint32_t n = link.write_control_datagram(buffer, now, token))
    {
        // The buffer is used again for the next datagram, so the n bytes written are copied out
        // first.
        datagrams.emplace_back(buffer.begin(), buffer.begin() + n);
    }
    while (const std::uint32_t n = link.write_data_datagram(buffer, now, token))
    {
        datagrams.emplace_back(buffer.begin(), buffer.begin() + n);
    }
    return datagrams;
}

// Every packet of the datagrams, in order.
inline std::vector<transport_packet> flush_packets(transport_link& link, std::uint32_t now)
{
    std::vector<transport_packet> packets;
    for (const byte_list& datagram : flush(link, now))
    {
        // The temporary vector lives until this inner loop ends, so its packets can be moved from.
        for (transport_packet& packet : read_packets(datagram))
        {
            packets.push_back(std::move(packet));
        }
    }
    return packets;
}
