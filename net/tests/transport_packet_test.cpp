/*
 * Checks the wire form of packets and datagrams in both directions. Going out, a transport_link
 * gets work, flush collects the datagrams it writes, and the result is compared with literal
 * bytes. Coming in, hand-built bytes go through read_packets or transport_packet::read, and what
 * comes out is compared field by field. The expected bytes are spelled out here instead of being
 * made by the code under test, so an error made alike in writing and reading still shows. A
 * datagram is an 8-byte token followed by packets laid end to end, each led by a 14-byte header.
 */
#include "net/tests/transport_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{

// Lowest byte first whatever the machine's byte order: 0x1122334455667788 gives 88 77 66 55 44 33
// 22 11.
byte_list token_bytes(std::uint64_t token)
{
    byte_list bytes;
    for (int i = 0; i < 8; ++i)
    {
        bytes.push_back(static_cast<std::uint8_t>(token >> (8 * i)));
    }
    return bytes;
}

byte_list join_bytes(std::initializer_list<byte_list> parts)
{
    byte_list all;
    for (const byte_list& part : parts)
    {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

TEST(TransportWireBytes, AcknowledgementOfASubChannelPacket)
{
    transport_link link;
    // Far outside the window: not stored, still acknowledged.
    link.receive_packet(make_fragment(3, 0x0102));
    const std::vector<byte_list> datagrams = flush(link, 0, 0x1122334455667788);
    ASSERT_EQ(datagrams.size(), 1u);
    // After the token comes one bare header: length 14 (0E 00), kind 1, channel 3, id 0x0102 as 02
    // 01, fragment index 0, fragment count 1. The channel and id are those of the packet being
    // acknowledged.
    EXPECT_EQ(datagrams[0], join_bytes({token_bytes(0x1122334455667788),
                                        {0x0E, 0x00, 0x01, 0x03, 0x02, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01,
                                         0x00, 0x00, 0x00}}));
}

TEST(TransportWireBytes, ConnectRequestInADatagramLedByAZeroToken)
{
    constexpr std::uint64_t token = 0xA1B2C3D4E5F60718;
    transport_link link;
    link.control_channel().queue_packet(transport_packet::connect_request(token));
    const std::vector<byte_list> datagrams = flush(link, 0, 0);
    ASSERT_EQ(datagrams.size(), 1u);
    // The length counts the header too: 0x16 is 22, the 14 header bytes plus the 8 of the token in
    // the payload. Channel 0xFF is the control channel.
    EXPECT_EQ(datagrams[0], join_bytes({byte_list(8, 0x00),
                                        {0x16, 0x00, 0x02, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,
                                         0x00, 0x00, 0x00},
                                        token_bytes(token)}));
    // Sent once, never resent.
    EXPECT_TRUE(link.control_channel().send_list().empty());

    // Reading the same bytes back ties the literal above to the reader, so both directions agree
    // on one layout.
    const std::vector<transport_packet> packets = read_packets(datagrams[0]);
    ASSERT_EQ(packets.size(), 1u);
    std::uint64_t read_token = 0;
    ASSERT_TRUE(packets[0].read_connect_request(read_token));
    EXPECT_EQ(read_token, token);
}

TEST(TransportWireBytes, AcceptEndsInTheChannelBase)
{
    constexpr std::uint64_t token = 0x0807060504030201;
    transport_link link;
    link.control_channel().queue_packet(transport_packet::accept(token, 8));
    const std::vector<byte_list> datagrams = flush(link, 0, 0x55);
    ASSERT_EQ(datagrams.size(), 1u);
    // Length 0x18 is 24: 14 of header, 8 of token and 2 for the channel base, which also goes low
    // byte first.
    EXPECT_EQ(datagrams[0], join_bytes({token_bytes(0x55),
                                        {0x18, 0x00, 0x03, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,
                                         0x00, 0x00, 0x00},
                                        token_bytes(token),
                                        {0x08, 0x00}}));

    const std::vector<transport_packet> packets = read_packets(datagrams[0]);
    ASSERT_EQ(packets.size(), 1u);
    std::uint64_t read_token = 0;
    std::uint16_t base = 0;
    ASSERT_TRUE(packets[0].read_accept(read_token, base));
    EXPECT_EQ(read_token, token);
    EXPECT_EQ(base, 8);
    // An accept starts with a token as a connect request does, so the kind has to tell them apart,
    // not the payload's first bytes.
    EXPECT_FALSE(packets[0].read_connect_request(read_token));
}

TEST(TransportWireBytes, FragmentsOfA257ByteBlock)
{
    // One byte more than a fragment carries, so the block splits into 256 bytes and 1 byte.
    const byte_list block = make_block(257, 1);
    transport_link link;
    link.queue_message(block, 0);
    const std::vector<byte_list> datagrams = flush(link, 0, 0);
    ASSERT_EQ(datagrams.size(), 1u);
    const byte_list& d = datagrams[0];
    // The token's 8 bytes, then 14 + 256 = 270 for the first fragment and 14 + 1 = 15 for the
    // second, both in one datagram.
    ASSERT_EQ(d.size(), 8u + 270u + 15u);
    // Length 270 is 0x010E, hence 0E 01. This is id 0, index 0 of 2.
    EXPECT_EQ(
        byte_list(d.begin() + 8, d.begin() + 22),
        (byte_list{0x0E, 0x01, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00}));
    EXPECT_EQ(byte_list(d.begin() + 22, d.begin() + 278), byte_list(block.begin(), block.begin() + 256));
    // The second fragment has an id of its own, 1, besides its index 1; the count of 2 is repeated
    // in each.
    EXPECT_EQ(byte_list(d.begin() + 278, d.end()),
              (byte_list{0x0F, 0x00, 0x06, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,
                         block[256]}));
}

TEST(TransportPacket, WriteLeavesRoomFor256SpareBytes)
{
    // 14 + 256 = 270 bytes on the wire. With 256 to spare the stream must have room for 526, so
    // 525 is the largest limit that fails, and a failed write leaves no partial packet behind.
    const transport_packet packet = make_fragment(0, 0, 0, 1, 256);
    for (const std::uint32_t limit : {525u, 526u})
    {
        std::vector<std::uint8_t> bytes;
        vx_binary_stream stream(vx_binary_output{bytes, limit});
        EXPECT_EQ(packet.write(stream), limit == 526u) << limit;
        EXPECT_EQ(bytes.size(), limit == 526u ? 270u : 0u);
    }
}

TEST(TransportPacket, ReadStartsFromANewPacket)
{
    // Each field starts with a value the bytes below do not carry, so anything left over from the
    // old packet shows up. send_count and last_send_time are not in the header at all and must
    // still return to zero.
    transport_packet packet = make_fragment(4, 77, 3, 9, 100);
    packet.send_count = 5;
    packet.last_send_time = 1234;
    const byte_list bytes{0x0E, 0x00, 0x04, 0xFF, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00};
    vx_binary_stream stream(bytes);
    ASSERT_TRUE(packet.read(stream));
    EXPECT_TRUE(packet.is(e_transport_packet_kind::ping));
    EXPECT_EQ(packet.channel, transport_control_channel);
    EXPECT_EQ(packet.id, 7);
    EXPECT_EQ(packet.fragment_count, 1u);
    EXPECT_EQ(packet.send_count, 0u);
    EXPECT_EQ(packet.last_send_time, 0u);
    EXPECT_TRUE(packet.payload.empty());
}

// Hostile or damaged datagrams: what survives of each, as (kind, id) pairs.
struct datagram_case
{
    const char* name;
    byte_list body; // after the token
    std::vector<std::pair<std::uint8_t, std::uint16_t>> packets;
};

// Writes the length as given, even when it does not fit what follows; the damaged cases below
// depend on that.
byte_list header(std::uint16_t length, std::uint8_t kind, std::uint8_t channel, std::uint16_t id,
                 std::uint32_t index = 0, std::uint32_t count = 1)
{
    byte_list bytes;
    // Appends the n low bytes of value, lowest first.
    auto put = [&](std::uint64_t value, int n)
    {
        for (int i = 0; i < n; ++i)
        {
            bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        }
    };
    put(length, 2);
    put(kind, 1);
    put(channel, 1);
    put(id, 2);
    put(index, 4);
    put(count, 4);
    return bytes;
}

TEST(TransportPacket, DatagramReadingSkipsBadPacketsAndStopsAtACut)
{
    const byte_list ping = header(14, 4, 255, 1);
    // The limit between the second and third case is 1192: with the 8-byte token that fills a
    // 1200-byte datagram. In the cut case the header promises 100 - 14 = 86 payload bytes and only
    // 50 follow. Packets read before a cut are kept.
    const datagram_case cases[] = {
        {"two packets back to back", join_bytes({ping, header(16, 6, 0, 2), {0xAA, 0xBB}}), {{4, 1}, {6, 2}}},
        {"a length of 1193 skips only the header", join_bytes({header(1193, 6, 0, 5), ping}), {{4, 1}}},
        {"a length of 1192 with its payload",
         join_bytes({header(1192, 6, 0, 5), byte_list(1178, 0x11)}),
         {{6, 5}}},
        {"a length below 14 reads as no payload", join_bytes({header(3, 5, 255, 9), ping}), {{5, 9}, {4, 1}}},
        {"a payload cut by the end drops it",
         join_bytes({ping, header(100, 6, 0, 3), byte_list(50, 0)}),
         {{4, 1}}},
        {"a header cut by the end drops it",
         join_bytes({ping, byte_list{0x0E, 0x00, 0x04, 0xFF, 0x02}}),
         {{4, 1}}},
        {"a single stray byte", byte_list{0x0E}, {}},
    };
    for (const datagram_case& c : cases)
    {
        // The token is zero here because reading packets does not depend on it in these cases.
        const std::vector<transport_packet> packets = read_packets(join_bytes({byte_list(8, 0), c.body}));
        std::vector<std::pair<std::uint8_t, std::uint16_t>> seen;
        for (const transport_packet& packet : packets)
        {
            seen.emplace_back(packet.kind, packet.id);
        }
        EXPECT_EQ(seen, c.packets) << c.name;
    }
}

TEST(TransportPacket, DatagramsWithoutPacketsOrLongerThanABuffer)
{
    const byte_list ping = header(14, 4, 255, 1);
    EXPECT_TRUE(read_packets(byte_list(8, 0)).empty());
    EXPECT_TRUE(read_packets(byte_list(5, 0)).empty());
    byte_list too_long = join_bytes({byte_list(8, 0), ping});
    // The ping at the front stays whole; only the total length changes. At 1201 bytes the datagram
    // is refused outright, at 1200 it is read.
    too_long.resize(1201, 0);
    EXPECT_TRUE(read_packets(too_long).empty());
    too_long.resize(1200);
    EXPECT_FALSE(read_packets(too_long).empty());

    // Fewer than 8 bytes give token 0, and bytes past the eighth do not count.
    EXPECT_EQ(transport_datagram_token(byte_list{1, 2, 3}), 0u);
    EXPECT_EQ(transport_datagram_token(byte_list{1, 2, 3, 4, 5, 6, 7, 8, 9}), 0x0807060504030201u);
}

} // namespace
