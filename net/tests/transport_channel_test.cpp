/*
 * Drives transport links and their channels from both ends: when queued packets are written and
 * resent, and which received packets are stored, acknowledged and joined into messages. Time is a
 * number handed to each flush, so no test waits on a real clock. Packets enter through
 * receive_packet or take_received and leave as whole messages through take_message.
 * Acknowledgements for received packets wait on the same send list as outgoing data, so the long
 * loops empty that list now and then. The last test covers the link's record of which channels are
 * in use.
 */
#include "net/tests/transport_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace
{

// Takes until the channel has no complete message left. One holder serves every take, so the
// payload is copied out before the next one.
std::vector<byte_list> take_all(transport_channel& channel)
{
    std::vector<byte_list> messages;
    vx_owned_ptr<transport_packet> holder;
    while (channel.take_message(holder))
    {
        messages.push_back(to_bytes(holder->payload));
    }
    return messages;
}

std::vector<std::uint16_t> ids_of(const transport_packet_list& list)
{
    std::vector<std::uint16_t> ids;
    for (const auto& packet : list)
    {
        ids.push_back(packet->id);
    }
    return ids;
}

// Acknowledgements queued on a channel, by id.
std::vector<std::uint16_t> queued_acks(const transport_channel& channel)
{
    std::vector<std::uint16_t> ids;
    for (const auto& packet : channel.send_list())
    {
        // Ids come out in list order. A new acknowledgement goes in front, so receiving 0 and then
        // 1 gives 1, 0.
        if (packet->is(e_transport_packet_kind::acknowledgement))
        {
            ids.push_back(packet->id);
        }
    }
    return ids;
}

// A packet counts as written once it has been sent at least once; one that was only looked at
// keeps a send count of 0.
std::uint32_t count_written(const transport_channel& channel)
{
    std::uint32_t n = 0;
    for (const auto& packet : channel.send_list())
    {
        n += packet->send_count > 0 ? 1 : 0;
    }
    return n;
}

// Moves a channel's next send id on by n without keeping the packets.
void burn_send_ids(transport_link& link, std::uint32_t sub_channel, std::uint32_t n)
{
    const byte_list one{0};
    for (std::uint32_t i = 0; i < n; ++i)
    {
        link.queue_message(one, sub_channel);
        // Clearing after every 1024 messages keeps the list short. It drops the packets but leaves
        // the id counter where it is, which is the point of the helper.
        if (i % 1024 == 1023)
        {
            link.sub_channel(sub_channel).clear_send_list();
        }
    }
    link.sub_channel(sub_channel).clear_send_list();
}

// Receives and delivers n whole one-fragment messages on a sub-channel, so that its
// expected and delivery ids move on by n.
void burn_receive_ids(transport_link& link, std::uint8_t sub_channel, std::uint32_t n)
{
    transport_channel& channel = link.sub_channel(sub_channel);
    vx_owned_ptr<transport_packet> holder;
    for (std::uint32_t i = 0; i < n; ++i)
    {
        // The packet carries the id the channel expects next and is a whole message, so it can be
        // taken at once and both ids move on by one. A failed ASSERT here leaves this helper only,
        // not the test that called it.
        link.receive_packet(make_fragment(sub_channel, channel.next_expected_id()));
        ASSERT_TRUE(channel.take_message(holder));
        if (i % 1024 == 1023)
        {
            channel.clear_send_list();
        }
    }
    channel.clear_send_list();
}

TEST(TransportChannel, ResendsAfter500Then1000Then2000Then4000Ms)
{
    // Starts just before the 32-bit clock wraps: the schedule must not notice.
    for (const std::uint32_t start : {1000u, 0xFFFFF000u})
    {
        // The second start lies 4096 ms before the wrap. Resends fall 501, 1502, 3503 and 7504 ms
        // after it, so the clock passes 0 during the wait of 4000.
        transport_link link;
        link.queue_message(byte_list(10, 1), 2);
        const transport_packet& packet = *link.sub_channel(2).send_list().at(0);
        ASSERT_EQ(flush_packets(link, start).size(), 1u);
        std::uint32_t last = start;
        for (const std::uint32_t interval : {500u, 1000u, 2000u, 4000u, 8000u})
        {
            // The wait must be exceeded, not just reached: nothing leaves after exactly 500 ms,
            // one packet does after 501. Each wait counts from the latest send, which is why last
            // moves on by the interval plus one.
            EXPECT_TRUE(flush_packets(link, last + interval).empty()) << interval;
            EXPECT_EQ(flush_packets(link, last + interval + 1).size(), 1u) << interval;
            last += interval + 1;
            EXPECT_EQ(packet.last_send_time, last);
        }
        // One first send and five resends.
        EXPECT_EQ(packet.send_count, 6u);
    }
    // A packet with no sends is due at once. After 24 sends the wait is 500 * 2^23 = 4194304000
    // ms, which still fits in 32 bits. Doubled again it would not, so from 25 sends on a packet is
    // not due even at the largest clock value.
    EXPECT_TRUE(transport_resend_due(0, 0, 0));
    EXPECT_FALSE(transport_resend_due(24, 0, 500u << 23));
    EXPECT_TRUE(transport_resend_due(24, 0, (500u << 23) + 1));
    EXPECT_FALSE(transport_resend_due(25, 0, 0xFFFFFFFF));
    EXPECT_FALSE(transport_resend_due(1000, 0, 0xFFFFFFFF));
}

TEST(TransportChannel, AcknowledgementsLeaveFirstAndOnce)
{
    transport_link link;
    link.queue_message(byte_list(3, 9), 0);
    link.receive_packet(make_fragment(0, 0));
    link.receive_packet(make_fragment(0, 40000)); // outside the window: acknowledged only
    // The data was queued first, yet both acknowledgements go ahead of it, the newest in front.
    const std::vector<transport_packet> packets = flush_packets(link, 0);
    ASSERT_EQ(packets.size(), 3u);
    EXPECT_TRUE(packets[0].is(e_transport_packet_kind::acknowledgement));
    EXPECT_EQ(packets[0].id, 40000);
    EXPECT_TRUE(packets[1].is(e_transport_packet_kind::acknowledgement));
    EXPECT_EQ(packets[1].id, 0);
    EXPECT_TRUE(packets[2].is(e_transport_packet_kind::data_fragment));
    // An acknowledgement is dropped once written, while the fragment stays until its own
    // acknowledgement comes.
    EXPECT_EQ(ids_of(link.sub_channel(0).send_list()), (std::vector<std::uint16_t>{0}));
}

TEST(TransportChannel, IncomingAckRemovesOnlyAPacketAwaitingIt)
{
    transport_link link;
    link.queue_message(byte_list(3, 9), 1);   // fragment id 0
    link.receive_packet(make_fragment(1, 0)); // queues an ack carrying id 0
    transport_channel& channel = link.sub_channel(1);
    ASSERT_EQ(channel.send_list().size(), 2u);

    EXPECT_FALSE(channel.remove_acked(5));
    // Both packets in the list carry id 0. The incoming acknowledgement must take the data
    // fragment and leave the queued acknowledgement, which awaits nothing itself.
    link.receive_packet(make_ack(1, 0));
    EXPECT_EQ(queued_acks(channel), (std::vector<std::uint16_t>{0}));
    EXPECT_EQ(channel.send_list().size(), 1u);
    EXPECT_FALSE(channel.remove_acked(0));
}

TEST(TransportChannel, ControlChannelAcknowledgesButKeepsNothing)
{
    transport_link link;
    link.receive_packet(make_packet(e_transport_packet_kind::ping, transport_control_channel, 0));
    link.receive_packet(make_packet(e_transport_packet_kind::disconnect, transport_control_channel, 1));
    // The ping and the disconnect leave nothing in the receive list, but each still gets its
    // acknowledgement.
    EXPECT_TRUE(link.control_channel().receive_list().empty());
    EXPECT_EQ(queued_acks(link.control_channel()), (std::vector<std::uint16_t>{1, 0}));

    const std::uint16_t ping = link.queue_ping();
    link.queue_disconnect();
    ASSERT_NE(link.control_channel().find_awaiting(ping), nullptr);
    link.receive_packet(make_ack(transport_control_channel, ping));
    EXPECT_EQ(link.control_channel().find_awaiting(ping), nullptr);
    // The ping took 0 and the disconnect 1. The received ids 0 and 1 play no part in this
    // numbering.
    EXPECT_EQ(link.control_channel().next_send_id(), 2);
}

// The behaviours a channel must keep, one case each.
struct channel_case
{
    // Each case builds its own link, so no state passes from one to the next, and a failed ASSERT
    // ends just the lambda it stands in.
    const char* name;
    std::function<void()> run;
};

TEST(TransportChannel, EdgeCases)
{
    const channel_case cases[] = {
        {"a block of 256 bytes is one fragment, 257 are two, an empty one none",
         []
         {
             transport_link link;
             link.queue_message(byte_list(256, 1), 3);
             link.queue_message(byte_list(257, 2), 3);
             link.queue_message(byte_list{}, 3);
             const auto& list = link.sub_channel(3).send_list();
             ASSERT_EQ(list.size(), 3u);
             EXPECT_EQ(list.at(0)->fragment_count, 1u);
             EXPECT_EQ(list.at(0)->payload.size(), 256u);
             EXPECT_EQ(list.at(1)->fragment_count, 2u);
             EXPECT_EQ(list.at(1)->payload.size(), 256u);
             // The second block of 257 bytes splits into 256 + 1, so this packet holds its last
             // byte. The empty block adds no packet and uses no id.
             EXPECT_EQ(list.at(2)->fragment_index, 1u);
             EXPECT_EQ(list.at(2)->payload.size(), 1u);
             EXPECT_EQ(ids_of(list), (std::vector<std::uint16_t>{0, 1, 2}));
         }},
        {"a message for a channel above 7 queues nothing",
         []
         {
             transport_link link;
             link.queue_message(byte_list(10, 1), 8);
             // Valid numbers are 0 to 7; a message for 8 must not be turned to another channel, so
             // all eight lists are looked at.
             for (std::uint32_t s = 0; s < transport_sub_channel_count; ++s)
             {
                 EXPECT_TRUE(link.sub_channel(s).send_list().empty());
             }
         }},
        {"send ids wrap from 65535 to 0 and the window spans the wrap",
         []
         {
             transport_link link;
             burn_send_ids(link, 1, 65535 - 100);
             link.queue_message(byte_list(300 * 256, 3), 1); // ids 65435 .. 199
             const auto& list = link.sub_channel(1).send_list();
             EXPECT_EQ(list.at(100)->id, 65535);
             EXPECT_EQ(list.at(101)->id, 0);
             (void)flush(link, 0);
             // The window is a distance in ids that wraps with them: 65435 to 65535 are 101
             // packets and 0 to 154 the other 155. A plain comparison of ids would treat those
             // after the wrap as older.
             EXPECT_EQ(count_written(link.sub_channel(1)), 256u);
         }},
        {"received ids wrap: 65535 then 0 are consecutive, also out of order",
         []
         {
             transport_link link;
             burn_receive_ids(link, 2, 65534);
             transport_channel& channel = link.sub_channel(2);
             ASSERT_EQ(channel.next_expected_id(), 65534);
             // The last of three fragments comes first. It has id 0 but belongs behind 65535, so
             // the list has to be sorted by distance from the expected id 65534 and not by value.
             link.receive_packet(make_fragment(2, 0, 2, 3, 1));
             link.receive_packet(make_fragment(2, 65535, 1, 3, 1));
             EXPECT_EQ(ids_of(channel.receive_list()), (std::vector<std::uint16_t>{65535, 0}));
             EXPECT_TRUE(take_all(channel).empty());
             link.receive_packet(make_fragment(2, 65534, 0, 3, 1));
             EXPECT_EQ(ids_of(channel.receive_list()), (std::vector<std::uint16_t>{65534, 65535, 0}));
             // The first fragment closes the gap, and the expected id runs over both stored
             // followers at once, from 65534 to 1.
             EXPECT_EQ(channel.next_expected_id(), 1);
             const std::vector<byte_list> messages = take_all(channel);
             ASSERT_EQ(messages.size(), 1u);
             EXPECT_EQ(messages[0].size(), 3u);
             EXPECT_EQ(channel.next_delivery_id(), 1);
         }},
        {"a fragment that arrives twice is stored once and acknowledged both times",
         []
         {
             transport_link link;
             link.receive_packet(make_fragment(0, 1, 1, 2));
             link.receive_packet(make_fragment(0, 1, 1, 2));
             transport_channel& channel = link.sub_channel(0);
             EXPECT_EQ(ids_of(channel.receive_list()), (std::vector<std::uint16_t>{1}));
             // The first acknowledgement may have been lost on the way, and a sender that hears
             // nothing keeps resending; so the repeat is answered although it is not stored.
             EXPECT_EQ(queued_acks(channel), (std::vector<std::uint16_t>{1, 1}));
             link.receive_packet(make_fragment(0, 0, 0, 2));
             EXPECT_EQ(take_all(channel).size(), 1u);
             EXPECT_TRUE(channel.receive_list().empty());
         }},
        {"a missing first fragment holds back every later message until it arrives",
         []
         {
             transport_link link;
             transport_channel& channel = link.sub_channel(5);
             link.receive_packet(make_fragment(5, 1, 1, 2, 3));
             link.receive_packet(make_fragment(5, 2, 0, 1, 5));
             link.receive_packet(make_fragment(5, 3, 0, 1, 6));
             EXPECT_TRUE(take_all(channel).empty());
             // Ids 1 to 3 are stored, but the expected id stays at the gap. Messages are handed
             // out in id order, so even the two complete ones behind it must wait.
             EXPECT_EQ(channel.next_expected_id(), 0);
             link.receive_packet(make_fragment(5, 0, 0, 2, 2));
             EXPECT_EQ(channel.next_expected_id(), 4);
             const std::vector<byte_list> messages = take_all(channel);
             ASSERT_EQ(messages.size(), 3u);
             // The first message joins 2 bytes from id 0 with 3 from id 1; the two others arrived
             // whole with 5 and 6.
             EXPECT_EQ(messages[0].size(), 5u);
             EXPECT_EQ(messages[1].size(), 5u);
             EXPECT_EQ(messages[2].size(), 6u);
             EXPECT_EQ(channel.next_delivery_id(), 4);
         }},
        {"an old duplicate is not stored but acknowledged again",
         []
         {
             transport_link link;
             transport_channel& channel = link.sub_channel(0);
             link.receive_packet(make_fragment(0, 0));
             EXPECT_EQ(take_all(channel).size(), 1u);
             // Id 0 now lies behind the expected id 1. Storing it again would deliver the message
             // twice.
             link.receive_packet(make_fragment(0, 0));
             EXPECT_TRUE(channel.receive_list().empty());
             EXPECT_TRUE(take_all(channel).empty());
             EXPECT_EQ(queued_acks(channel), (std::vector<std::uint16_t>{0, 0}));
         }},
        {"packets 256 or more ahead of the expected id are not stored",
         []
         {
             transport_link link;
             transport_channel& channel = link.sub_channel(0);
             // With 0 expected, 255 is the last id inside the window and 256 the first beyond it.
             // Both are acknowledged, but only the first is kept.
             link.receive_packet(make_fragment(0, 255));
             link.receive_packet(make_fragment(0, 256));
             EXPECT_EQ(ids_of(channel.receive_list()), (std::vector<std::uint16_t>{255}));
             EXPECT_EQ(queued_acks(channel).size(), 2u);
         }},
        {"the 257th unacknowledged packet waits until the oldest is acknowledged",
         []
         {
             transport_link link;
             link.queue_message(byte_list(257 * 256, 1), 1);
             transport_channel& channel = link.sub_channel(1);
             (void)flush(link, 0);
             EXPECT_EQ(count_written(channel), 256u);
             EXPECT_EQ(channel.send_list().at(256)->send_count, 0u);
             // This leaves 255 packets awaiting, but the window is measured from the oldest, still
             // 0, and 256 stays one step out of reach.
             link.receive_packet(make_ack(1, 1)); // not the oldest
             EXPECT_TRUE(flush(link, 10).empty());
             link.receive_packet(make_ack(1, 0));
             const std::vector<transport_packet> packets = flush_packets(link, 20);
             // With 0 and 1 both gone, id 2 is the oldest and 256 falls within reach. At time 20
             // no resend is due, so it travels alone.
             ASSERT_EQ(packets.size(), 1u);
             EXPECT_EQ(packets[0].id, 256);
         }},
        {"a datagram from full send lists holds at most three 256-byte fragments",
         []
         {
             transport_link link;
             for (std::uint32_t s = 0; s < transport_sub_channel_count; ++s)
             {
                 // Twenty full fragments on each of the eight channels, so no datagram is small
                 // merely for lack of data.
                 link.queue_message(byte_list(20 * 256, 1), s);
             }
             for (const byte_list& datagram : flush(link, 0))
             {
                 EXPECT_LE(read_packets(datagram).size(), 3u);
                 EXPECT_LE(datagram.size(), transport_datagram_size);
             }
         }},
        {"one control datagram round looks at 32768 bytes of packets",
         []
         {
             transport_link link;
             link.queue_message(byte_list(200 * 256, 1), 0);
             (void)flush(link, 0);
             // A full fragment counts as 270 bytes, and 32768 / 270 rounds down to 121. Neither
             // the 200 queued packets nor the window of 256 is reached first, so the budget is
             // what stops the round.
             EXPECT_EQ(count_written(link.sub_channel(0)), 32768u / 270u);
         }},
        {"one data datagram round looks at 131072 bytes across sub-channels 1 to 7",
         []
         {
             transport_link link;
             link.queue_message(byte_list(300 * 256, 1), 1);
             link.queue_message(byte_list(300 * 256, 2), 2);
             link.queue_message(byte_list(300 * 256, 3), 3);
             (void)flush(link, 0);
             // 256 written and the 257th looked at on sub-channel 1, the rest of the
             // budget on sub-channel 2, nothing left for sub-channel 3.
             EXPECT_EQ(count_written(link.sub_channel(1)), 256u);
             // The budget covers 131072 / 270 = 485 packets. Sub-channel 1 uses up 257 of them, as
             // a packet that is looked at but not written costs its share too, and 228 remain
             // here.
             EXPECT_EQ(count_written(link.sub_channel(2)), 131072u / 270u - 257u);
             EXPECT_EQ(count_written(link.sub_channel(3)), 0u);
         }},
    };
    for (const channel_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.run();
    }
}

// Packets a hostile peer may send: none may be stored or crash; each listed number of
// acknowledgements is queued.
struct hostile_packet_case
{
    const char* name;
    transport_packet packet;
    std::size_t acks;
};

TEST(TransportChannel, HostilePacketsAreIgnored)
{
    const std::uint8_t control = transport_control_channel;
    // The rows fall into two groups. A channel that does not exist, or a kind that has no place on
    // a channel, is dropped without an answer. A data fragment on a real channel is acknowledged
    // by its id even if its index, count or length is refused. The limits are tried one step
    // beyond: 40961 fragments and 257 bytes.
    hostile_packet_case cases[] = {
        {"channel 8", make_fragment(8, 0), 0},
        {"channel 254", make_fragment(254, 0), 0},
        {"kind 0", make_packet(e_transport_packet_kind{0}, 0, 0), 0},
        {"kind 7", make_packet(e_transport_packet_kind{7}, 0, 0), 0},
        {"kind 255", make_packet(e_transport_packet_kind{255}, control, 0), 0},
        {"a connect request", make_packet(e_transport_packet_kind::connect_request, 0, 0, 0, 1, 8), 0},
        {"an accept", make_packet(e_transport_packet_kind::accept, 0, 0, 0, 1, 10), 0},
        {"index equal to the count", make_fragment(0, 0, 2, 2), 1},
        {"index above the count", make_fragment(0, 0, 7, 2), 1},
        {"count 0", make_fragment(0, 0, 0, 0), 1},
        {"count 2^32 - 1", make_fragment(0, 0, 0, 0xFFFFFFFF), 1},
        {"count above 40960", make_fragment(0, 0, 0, 40961), 1},
        {"a fragment longer than 256 bytes", make_fragment(0, 0, 0, 1, 257), 1},
    };
    for (hostile_packet_case& c : cases)
    {
        transport_link link;
        // The packet is moved out of its row, which is why the cases are not const and each row is
        // used once.
        link.receive_packet(std::move(c.packet));
        std::size_t acks = 0;
        for (std::uint8_t number : {std::uint8_t{255}, std::uint8_t{0}})
        {
            const transport_channel& channel = *link.channel(number);
            EXPECT_TRUE(channel.receive_list().empty()) << c.name;
            // On a fresh link nothing else is queued, so the length of the send lists is the
            // number of acknowledgements.
            acks += channel.send_list().size();
        }
        EXPECT_EQ(acks, c.acks) << c.name;
        // A refused fragment must not use up its id, or the real packet with id 0 would later
        // count as old.
        EXPECT_EQ(link.sub_channel(0).next_expected_id(), 0) << c.name;
    }
}

TEST(TransportChannel, LargestMessageIsTakenWhole)
{
    transport_link link;
    transport_channel& channel = link.sub_channel(4);
    const std::uint32_t count = transport_max_fragment_count;
    std::uint32_t delivered = 0;
    vx_owned_ptr<transport_packet> holder;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        link.receive_packet(make_fragment(4, static_cast<std::uint16_t>(i), i, count, 256));
        // Each fragment queues an acknowledgement, so without this the send list would grow by one
        // for every fragment of the message.
        if (i % 1024 == 1023)
        {
            channel.clear_send_list();
        }
        // Taking after every packet also catches a message handed out too early, which would raise
        // the count above one. The last call returns false and must leave the holder as it is,
        // because its payload is read below.
        while (channel.take_message(holder))
        {
            ++delivered;
        }
    }
    ASSERT_EQ(delivered, 1u);
    EXPECT_EQ(holder->payload.size(), transport_max_message_size);
    EXPECT_EQ(channel.next_delivery_id(), static_cast<std::uint16_t>(count));
    EXPECT_TRUE(channel.receive_list().empty());
}

TEST(TransportChannel, StalledReceiveListStopsGrowing)
{
    // A first fragment whose follower never comes: a peer that keeps sending must not
    // grow the list past one largest message and a window.
    transport_link link;
    transport_channel& channel = link.sub_channel(0);
    link.receive_packet(make_fragment(0, 0, 0, 2));
    for (std::uint32_t i = 1; i < transport_receive_list_max + 300; ++i)
    {
        // Each packet claims to be the first of two fragments, so none completes the message in
        // front of it. The ids are consecutive, which keeps every packet inside the window and
        // leaves the cap as the only limit.
        link.receive_packet(make_fragment(0, static_cast<std::uint16_t>(i), 0, 2, 0));
        if (i % 1024 == 0)
        {
            channel.clear_send_list();
        }
    }
    // The loop offers 300 packets more than the cap allows, so the size must stop at the cap and
    // not merely come near it.
    EXPECT_EQ(channel.receive_list().size(), transport_receive_list_max);
    vx_owned_ptr<transport_packet> holder;
    EXPECT_FALSE(channel.take_message(holder));
}

// The order packets arrive in changes nothing delivered: a window of one-fragment messages and a
// message of a window of fragments, in order, descending and interleaved, across the wrap of the
// ids too; each order spans the same slots.
TEST(TransportChannel, ArrivalOrderChangesNothingDelivered)
{
    // The function returns the offsets 0 to n - 1 in the order they are to arrive; the loop adds
    // the first id.
    struct order_case
    {
        const char* name;
        std::function<std::vector<std::uint32_t>(std::uint32_t)> order;
    };
    const std::vector<order_case> orders = {
        {"in order",
         [](std::uint32_t n)
         {
             std::vector<std::uint32_t> o(n);
             for (std::uint32_t i = 0; i < n; ++i)
                 o[i] = i;
             return o;
         }},
        {"descending",
         [](std::uint32_t n)
         {
             std::vector<std::uint32_t> o(n);
             for (std::uint32_t i = 0; i < n; ++i)
                 o[i] = n - 1 - i;
             return o;
         }},
        {"odd ones descending, then even ones ascending",
         [](std::uint32_t n)
         {
             std::vector<std::uint32_t> o;
             // The condition tests before it decrements, so the unsigned counter runs from n - 1
             // down to 0 and stops without wrapping. For n = 6 the result is 5, 3, 1, 0, 2, 4.
             for (std::uint32_t i = n; i-- > 0;)
                 if (i % 2 == 1)
                     o.push_back(i);
             for (std::uint32_t i = 0; i < n; i += 2)
                 o.push_back(i);
             return o;
         }},
    };
    const std::uint32_t n = transport_window;
    // The second start is 65436, so the first 100 offsets lie before the wrap and offset 100 gets
    // id 0.
    for (const std::uint32_t first_id : {0u, 65536u - 100u})
    {
        for (const bool one_message : {false, true})
        {
            for (const order_case& c : orders)
            {
                SCOPED_TRACE(testing::Message()
                             << c.name << ", first id " << first_id
                             << (one_message ? ", one message" : ", one-fragment messages"));
                transport_link link;
                transport_channel& channel = link.sub_channel(3);
                // Brings the expected id up to the first id of the run. A fresh channel expects 0,
                // and 65436 would lie outside its window.
                burn_receive_ids(link, 3, first_id);
                const std::vector<std::uint32_t> order = c.order(n);
                ASSERT_EQ(order.size(), n);
                for (const std::uint32_t k : order)
                {
                    const auto id = static_cast<std::uint16_t>(first_id + k);
                    // The result tells whether the packet was stored. As one message, the packet's
                    // index is its offset k and not its place in the arrival order, so the parts
                    // must still join by id.
                    EXPECT_TRUE(channel.take_received(one_message ? make_fragment(3, id, k, n, 2)
                                                                  : make_fragment(3, id, 0, 1, 2)));
                    // A repeat is not stored again.
                    EXPECT_FALSE(channel.take_received(make_fragment(3, id, 0, 1, 2)));
                }
                EXPECT_EQ(channel.next_expected_id(), static_cast<std::uint16_t>(first_id + n));
                EXPECT_EQ(channel.receive_count(), n);
                // A window of packets may cost no more than one block of slots and one pointer,
                // whatever the order; arriving from the far end must not reserve more.
                EXPECT_LE(channel.received_bytes(),
                          std::uint64_t{transport_packet_ring::block_slots} * sizeof(transport_packet) +
                              sizeof(void*));
                std::vector<byte_list> expected;
                for (std::uint32_t k = 0; k < n; ++k)
                {
                    const byte_list payload =
                        to_bytes(make_fragment(3, static_cast<std::uint16_t>(first_id + k), 0, 1, 2).payload);
                    // The reference is built in id order: one message grows by each payload, while
                    // separate messages get an entry each.
                    if (!one_message || expected.empty())
                        expected.push_back(payload);
                    else
                        expected.back().insert(expected.back().end(), payload.begin(), payload.end());
                }
                EXPECT_EQ(take_all(channel), expected);
                EXPECT_EQ(channel.receive_count(), 0u);
            }
        }
    }
}

// What a receive list counts against the caps is the memory its slots take, whatever the
// payloads hold: it grows with the slots, and an emptied list keeps no more than its floor.
TEST(TransportChannel, ReceivedBytesAreTheSlotsHeld)
{
    // Empty, one-byte and full payloads must all give the same figures, since only slots are
    // counted.
    for (const std::uint32_t payload : {0u, 1u, transport_fragment_size})
    {
        SCOPED_TRACE(payload);
        transport_link link;
        transport_channel& channel = link.sub_channel(1);
        const std::uint32_t count = 1000;
        for (std::uint32_t i = 0; i < count; ++i)
        {
            // Of a message twice as long, so that it stays.
            ASSERT_TRUE(channel.take_received(
                make_fragment(1, static_cast<std::uint16_t>(i), i, 2 * count, payload)));
            if (i % 200 == 199)
                channel.clear_send_list();
        }
        const std::uint64_t slot = sizeof(transport_packet);
        const std::uint64_t block = transport_packet_ring::block_slots * slot;
        EXPECT_GE(channel.received_bytes(), count * slot);
        // The count may exceed the 1000 slots in use by at most one block, the part-filled last
        // one, and 64 bytes.
        EXPECT_LE(channel.received_bytes(), count * slot + block + 64);
        // Only this channel holds anything, so the link's total must equal its figure.
        EXPECT_EQ(link.received_bytes(), channel.received_bytes());
        // The second thousand completes the message of 2000 fragments, so the whole list can be
        // emptied by one take.
        for (std::uint32_t i = count; i < 2 * count; ++i)
        {
            ASSERT_TRUE(channel.take_received(
                make_fragment(1, static_cast<std::uint16_t>(i), i, 2 * count, payload)));
            if (i % 200 == 199)
                channel.clear_send_list();
        }
        ASSERT_EQ(take_all(channel).size(), 1u);
        // Emptying by delivery keeps a small reserve of slots and one pointer; only the explicit
        // clear below gives back everything.
        EXPECT_EQ(channel.received_bytes(), transport_packet_ring::kept_slots * slot + sizeof(void*));
        channel.clear_receive_list();
        EXPECT_EQ(channel.received_bytes(), 0u);
    }
}

} // namespace

namespace
{

// The link walks only channels it saw used; every way of reaching a channel must count as use.
TEST(TransportLink, PacketsReachingAChannelAnyWayAreCountedAndWritten)
{
    // put brings one packet to the given sub-channel, and written is the kind that must then
    // leave: data for the three sending ways, an acknowledgement for the received one.
    struct way
    {
        const char* name;
        std::function<void(transport_link&, std::uint8_t)> put;
        e_transport_packet_kind written;
    };
    const byte_list bytes(20, 4);
    const std::vector<way> ways = {
        {"queue_message", [&](transport_link& l, std::uint8_t s) { l.queue_message(bytes, s); },
         e_transport_packet_kind::data_fragment},
        {"sub_channel",
         [&](transport_link& l, std::uint8_t s) { l.sub_channel(s).queue_fragment(s, 0, 1, bytes); },
         e_transport_packet_kind::data_fragment},
        {"channel", [&](transport_link& l, std::uint8_t s) { l.channel(s)->queue_fragment(s, 0, 1, bytes); },
         e_transport_packet_kind::data_fragment},
        {"received", [&](transport_link& l, std::uint8_t s) { l.receive_packet(make_fragment(s, 0)); },
         e_transport_packet_kind::acknowledgement},
    };
    for (const way& w : ways)
    {
        for (std::uint8_t s = 0; s < transport_sub_channel_count; ++s)
        {
            // A new link for every pair, so that a channel can be marked as used only by the way
            // under test.
            transport_link link;
            w.put(link, s);
            EXPECT_GT(link.queued_bytes(), 0u) << w.name << " " << int{s};
            // Bit s stands for sub-channel s. If a way failed to set it, the flush below would
            // pass the channel by and its packet would stay behind.
            EXPECT_NE(link.used_sub_channels() & (1u << s), 0u) << w.name << " " << int{s};
            const std::vector<transport_packet> packets = flush_packets(link, 100);
            ASSERT_EQ(packets.size(), 1u) << w.name << " " << int{s};
            EXPECT_TRUE(packets[0].is(w.written)) << w.name << " " << int{s};
            EXPECT_EQ(packets[0].channel, s) << w.name << " " << int{s};
            const bool sent_data = w.written == e_transport_packet_kind::data_fragment;
            EXPECT_EQ(link.has_unacknowledged_data(), sent_data) << w.name << " " << int{s};
            // Data written by the flush at 100 is the oldest still unacknowledged. An
            // acknowledgement awaits nothing, so the link gives back the time passed in, 500.
            EXPECT_EQ(link.oldest_unacknowledged_time(500), sent_data ? 100u : 500u)
                << w.name << " " << int{s};
            // The received fragment has not been taken and still holds its slot; the sending ways
            // put nothing in a receive list.
            EXPECT_EQ(link.received_bytes() > 0, !sent_data) << w.name << " " << int{s};
        }
    }
}

} // namespace
