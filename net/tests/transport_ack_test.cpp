// Acknowledgements against the send list: whatever their order, repeats and strays, each removes
// exactly the first packet awaiting its id, and what stays is resent in list order.

#include "net/tests/transport_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace
{

// The fragments take ids from ids_burnt upwards modulo 65536: with 65530 burnt and 12 fragments
// they are 65530 to 65535, then 0 to 5.
struct ack_case
{
    std::string name;
    // Ids the channel hands out before the fragments are queued (to place the wrap).
    std::uint32_t ids_burnt = 0;
    std::uint32_t fragments = 0;
    // Acknowledged ids, in arrival order.
    std::vector<std::uint16_t> acks;
};

// The send list's ids, in order.
std::vector<std::uint16_t> ids_in(const transport_channel& channel)
{
    std::vector<std::uint16_t> ids;
    for (const transport_packet* packet : channel.send_list())
    {
        ids.push_back(packet->id);
    }
    return ids;
}

// The cast wraps past 65535 to 0 as the channel's own ids do, so the same helper serves the cases
// that cross the wrap.
std::vector<std::uint16_t> range_of(std::uint16_t first, std::uint32_t n)
{
    std::vector<std::uint16_t> ids;
    for (std::uint32_t i = 0; i < n; ++i)
    {
        ids.push_back(static_cast<std::uint16_t>(first + i));
    }
    return ids;
}

TEST(TransportChannelAcks, RemoveExactlyTheFirstPacketAwaitingEachId)
{
    const std::vector<std::uint16_t> reversed = []
    {
        std::vector<std::uint16_t> ids = range_of(0, 300);
        std::reverse(ids.begin(), ids.end());
        return ids;
    }();
    // Among the harder rows: the fourth removes only 3, 0, 9 and 5, as the repeats find nothing.
    // In the sixth, 299 and 256 have not been sent yet, but they await an acknowledgement and must
    // go. In the last, 65539 fragments give the ids 0, 1 and 2 to two packets each, so the second
    // 0 and the second 1 remove the later copies.
    const ack_case cases[] = {
        {"in order", 0, 40, range_of(0, 40)},
        {"newest first", 0, 300, reversed},
        {"every other, then the rest backwards", 0, 12, {0, 2, 4, 6, 8, 10, 11, 9, 7, 5, 3, 1}},
        {"duplicates and repeats of removed ids", 0, 10, {3, 3, 0, 3, 0, 9, 9, 5}},
        {"ids never sent and far outside the window", 0, 10, {10, 200, 40000, 65535, 4}},
        {"a packet not yet written (outside the window)", 0, 300, {299, 256, 0}},
        {"across the wrap of the ids", 65530, 12, {65535, 0, 65530, 5, 65534, 1, 0}},
        {"ids that repeat in a list of more than 65536", 0, 65536 + 3, {1, 0, 0, 1, 2, 65535}},
    };
    for (const ack_case& c : cases)
    {
        transport_link link;
        transport_channel& channel = link.sub_channel(1);
        // Each packet is acknowledged as soon as it is queued, so the list stays empty and only
        // the id counter moves on. The loop index equals the id just handed out.
        for (std::uint32_t i = 0; i < c.ids_burnt; ++i)
        {
            channel.queue_numbered(make_fragment(1, 0));
            channel.remove_acked(static_cast<std::uint16_t>(i));
        }
        ASSERT_EQ(channel.next_send_id(), static_cast<std::uint16_t>(c.ids_burnt)) << c.name;
        // An exact multiple of the fragment size gives exactly c.fragments packets, all full,
        // which the byte count further down relies on.
        std::vector<std::uint8_t> block(std::size_t{c.fragments} * transport_fragment_size, 7);
        link.queue_message(block, 1);
        (void)flush(link, 1000);

        // What each ack must do: remove the first remaining packet with its id, or nothing.
        std::vector<std::uint16_t> expected = range_of(static_cast<std::uint16_t>(c.ids_burnt), c.fragments);
        for (const std::uint16_t id : c.acks)
        {
            // A plain search over a vector serves as the reference. The channel is asked with
            // find_awaiting before remove_acked, because the removal changes the answer.
            const auto it = std::find(expected.begin(), expected.end(), id);
            const bool present = it != expected.end();
            if (present)
            {
                expected.erase(it);
            }
            EXPECT_EQ(channel.find_awaiting(id) != nullptr, present) << c.name << ", id " << id;
            EXPECT_EQ(channel.remove_acked(id), present) << c.name << ", id " << id;
        }
        // Short lists are compared id by id, the long one only by length and front. Its six
        // acknowledgements leave 65533 of 65539 packets, with id 3 in front.
        if (c.fragments <= 1000)
        {
            EXPECT_EQ(ids_in(channel), expected) << c.name;
        }
        else
        {
            EXPECT_EQ(channel.send_list().size(), expected.size()) << c.name;
            EXPECT_EQ(channel.send_list().front()->id, expected.front()) << c.name;
        }
        // A removed packet must give back its payload and its overhead in the count of queued
        // bytes.
        EXPECT_EQ(channel.queued_bytes(),
                  expected.size() * (transport_fragment_size + transport_packet_overhead))
            << c.name;
        EXPECT_EQ(channel.has_awaiting(), !expected.empty()) << c.name;
    }
}

TEST(TransportChannelAcks, WhatStaysIsResentInListOrderWithinTheWindow)
{
    transport_link link;
    link.queue_message(std::vector<std::uint8_t>(300 * transport_fragment_size, 1), 1);
    transport_channel& channel = link.sub_channel(1);
    (void)flush(link, 0);
    // Acks for the middle and the end of the window, out of order: the oldest stays and holds
    // the window at 256.
    for (const std::uint16_t id : {200, 5, 255, 6, 100, 5, 7})
    {
        channel.remove_acked(id);
    }
    std::vector<std::uint16_t> resent;
    // All 256 written packets left at time 0, so at 501 their first wait of 500 has just passed.
    // Of the seven acknowledgements one is a repeat, so 250 packets are resent. A packet numbered
    // 256 or higher among them would mean that the gaps had moved the window.
    for (const transport_packet& packet : flush_packets(link, 501))
    {
        resent.push_back(packet.id);
    }
    std::vector<std::uint16_t> expected;
    for (std::uint16_t id = 0; id < 256; ++id)
    {
        if (id != 5 && id != 6 && id != 7 && id != 100 && id != 200 && id != 255)
        {
            expected.push_back(id);
        }
    }
    EXPECT_EQ(resent, expected);

    // Once the oldest is acknowledged, the window moves on and the next new packet leaves.
    channel.remove_acked(0);
    const std::vector<transport_packet> next = flush_packets(link, 502);
    // With 0 gone the oldest is 1, and the window reaches exactly to 256. The others were resent
    // one millisecond ago and are not due.
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].id, 256);
}

TEST(TransportChannelAcks, PacketsQueuedWithTheirOwnIdsAreFoundToo)
{
    // A ping queued with an id of its own, among numbered packets carrying the same ids.
    transport_channel channel;
    // queue_numbered replaces the id it is given with the channel's next one, while queue_packet
    // keeps the packet's own. The two numbered pings therefore get 0 and 1, and the list reads 0,
    // 1, 1, 0.
    channel.queue_numbered(make_packet(e_transport_packet_kind::ping, transport_control_channel, 0));
    channel.queue_packet(make_packet(e_transport_packet_kind::ping, transport_control_channel, 1));
    channel.queue_numbered(make_packet(e_transport_packet_kind::ping, transport_control_channel, 0));
    channel.queue_packet(make_packet(e_transport_packet_kind::connect_request, transport_control_channel, 0));
    EXPECT_EQ(ids_in(channel), (std::vector<std::uint16_t>{0, 1, 1, 0}));
    EXPECT_TRUE(channel.remove_acked(1));
    EXPECT_EQ(ids_in(channel), (std::vector<std::uint16_t>{0, 1, 0}));
    // The ping with its own id stood first and is gone; the 1 that is left is the numbered ping.
    EXPECT_EQ(channel.send_list().at(1)->id, 1);
    EXPECT_TRUE(channel.remove_acked(1));
    EXPECT_FALSE(channel.remove_acked(1));
    EXPECT_TRUE(channel.remove_acked(0));
    // The connect request awaits nothing.
    EXPECT_FALSE(channel.remove_acked(0));
    EXPECT_EQ(channel.send_list().size(), 1u);
}

TEST(TransportChannelAcks, NumberedPacketsAroundOthersAndOverLongRuns)
{
    // Steps run in order on one channel, so the acknowledgements of a later step may name packets
    // queued by an earlier one.
    struct step
    {
        // Queue this many numbered pings, or (0) one connect request, which awaits nothing.
        std::uint32_t queue = 0;
        // Then acknowledge these ids.
        std::vector<std::uint16_t> acks;
    };
    struct numbered_case
    {
        std::string name;
        std::vector<step> steps;
    };
    std::vector<std::uint16_t> first_4500 = range_of(0, 4500);
    // In the first row pings 0 to 2, a request and pings 3 to 5 stand in the list; after 4, 0, 5
    // and 1 are acknowledged, 2, the request and 3 remain. The long rows drop 4500 packets from
    // the front and then remove from both ends and the middle of what is left.
    const numbered_case cases[] = {
        {"a request between two runs", {{3, {}}, {0, {}}, {3, {4, 0, 5, 1}}}},
        {"a request first", {{0, {}}, {4, {3, 1}}, {2, {5, 0, 2}}}},
        {"the front acknowledged past a request", {{2, {}}, {0, {}}, {2, {0, 1}}, {3, {2, 6, 4}}}},
        {"a long run acknowledged from the front, then more", {{5000, first_4500}, {10, {5009, 4500, 4999}}}},
        {"a long listed run acknowledged from the front",
         {{1, {}}, {0, {}}, {5000, first_4500}, {10, {5009, 4500, 4999}}}},
    };
    for (const numbered_case& c : cases)
    {
        transport_channel channel;
        std::vector<std::uint16_t> expected;
        // Runs parallel to expected: both grow and shrink at the same positions. It tells a
        // request's id 0 from that of the first ping, which the ids alone cannot.
        std::vector<bool> is_request;
        std::uint16_t next = 0;
        for (const step& st : c.steps)
        {
            if (st.queue == 0)
            {
                channel.queue_packet(transport_packet::connect_request(7));
                expected.push_back(0);
                is_request.push_back(true);
            }
            for (std::uint32_t i = 0; i < st.queue; ++i)
            {
                EXPECT_EQ(channel.queue_numbered(
                              make_packet(e_transport_packet_kind::ping, transport_control_channel, 0)),
                          next)
                    << c.name;
                // A request uses up no number, so next moves only with the pings.
                expected.push_back(next++);
                is_request.push_back(false);
            }
            for (const std::uint16_t id : st.acks)
            {
                // The first ping with the id (a request's 0 awaits nothing).
                std::size_t at = 0;
                while (at < expected.size() && (expected[at] != id || is_request[at]))
                {
                    ++at;
                }
                // An acknowledged id must still be waiting in the reference list; otherwise the
                // erase below would be given the end position.
                ASSERT_LT(at, expected.size()) << c.name << ", id " << id;
                EXPECT_TRUE(channel.remove_acked(id)) << c.name << ", id " << id;
                // No ping id occurs twice within a case, so the second acknowledgement must find
                // nothing, even with a request of id 0 still in the list.
                EXPECT_FALSE(channel.remove_acked(id)) << c.name << ", id " << id;
                expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(at));
                is_request.erase(is_request.begin() + static_cast<std::ptrdiff_t>(at));
            }
        }
        EXPECT_EQ(ids_in(channel), expected) << c.name;
    }
}

} // namespace
