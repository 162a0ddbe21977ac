// Two links talking through a lossy line for longer than the 16-bit ids last: every message
// arrives whole and in order, and nothing stays waiting once the line is drained.

#include "net/tests/transport_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <random>
#include <vector>

namespace
{

constexpr std::uint64_t token = 0x1234'5678'9abc'def0ull;
constexpr std::uint32_t sub_channel = 1;

// One generator decides the losses in both directions, so a given seed and order of calls drops
// the same datagrams on every run. The member order matters because the test fills the struct by
// aggregate initialisation.
struct lossy_line
{
    std::mt19937 random;
    std::uint32_t loss_percent = 0;

    // Writes every datagram `from` has due and hands the ones that survive to `to`.
    void carry(transport_link& from, transport_link& to, std::uint32_t now)
    {
        transport_datagram buffer;
        for (bool control : {true, false})
        {
            // Each kind is drained until the link writes a zero length, so one call can carry many
            // datagrams, control ones first.
            for (;;)
            {
                const std::uint32_t length = control ? from.write_control_datagram(buffer, now, token)
                                                     : from.write_data_datagram(buffer, now, token);
                if (length == 0)
                {
                    break;
                }
                // At 10 percent, draws 0 to 9 drop the datagram. The sender has already written it
                // and gets no sign of the loss, and control datagrams are dropped at the same rate
                // as data.
                if (random() % 100 < loss_percent)
                {
                    continue;
                }
                transport_read_datagram_views(std::span<const std::uint8_t>(buffer.data(), length),
                                              [&](const transport_packet_view& packet)
                                              {
                                                  to.receive_packet(packet);
                                                  return true;
                                              });
            }
        }
    }
};

struct soak_case
{
    const char* name;
    std::uint32_t loss_percent;
    std::uint32_t largest_message;
};

class TransportLinkSoak : public testing::TestWithParam<soak_case>
{
};

TEST_P(TransportLinkSoak, MessagesArriveInOrderWhileIdsWrap)
{
    const soak_case& c = GetParam();
    transport_link sender;
    transport_link receiver;
    lossy_line line{std::mt19937(7), c.loss_percent};
    std::mt19937 sizes(11);

    std::deque<byte_list> in_flight;
    std::uint32_t sent = 0;
    std::uint32_t delivered = 0;
    // With 33 added per step, the clock passes zero after 1986 steps, early in the run.
    std::uint32_t now = 0xffff'0000u; // the clock wraps too
    vx_owned_ptr<transport_packet> holder;
    // Fragments of 256 bytes: about 80,000 ids, past the wrap of the 16-bit id.
    std::uint64_t queued_bytes = 0;
    constexpr std::uint64_t bytes_to_send = std::uint64_t{80'000} * 256;
    std::uint64_t fragments = 0;
    std::uint32_t step = 0;
    // The step limit turns a stalled link into a failed check below instead of an endless loop.
    // Once enough bytes are queued, the loop goes on only until the last message is delivered.
    for (; step < 200'000 && (queued_bytes < bytes_to_send || delivered < sent); ++step)
    {
        // A few messages a tick, as a server's updates, while the window has room.
        if (queued_bytes < bytes_to_send && sender.queued_bytes() < 256 * 1024)
        {
            for (int k = 0; k < 4; ++k)
            {
                // Sizes run from 1 to largest_message, so no message is empty.
                const std::uint32_t size = 1 + static_cast<std::uint32_t>(sizes() % c.largest_message);
                byte_list block = make_block(size, sent);
                sender.queue_message(block, sub_channel);
                // Moved only after queue_message has read the block; the deque keeps the expected
                // bytes in sending order.
                in_flight.push_back(std::move(block));
                queued_bytes += size;
                // Rounds up: 257 bytes count as 2 fragments, 200 bytes as 1.
                fragments += (size + 255) / 256;
                ++sent;
            }
        }
        line.carry(sender, receiver, now);
        line.carry(receiver, sender, now);
        while (receiver.sub_channel(sub_channel).take_message(holder))
        {
            // front() on an empty deque is undefined, so a surplus message, such as a duplicate of
            // the last one, must stop the test here.
            ASSERT_FALSE(in_flight.empty());
            ASSERT_EQ(to_bytes(holder->payload), in_flight.front()) << "message " << delivered;
            in_flight.pop_front();
            ++delivered;
        }
        now += 33;
    }
    EXPECT_GT(fragments, 65536u);
    EXPECT_EQ(delivered, sent) << "stalled after step " << step << ", next send id "
                               << sender.sub_channel(sub_channel).next_send_id() << ", next expected id "
                               << receiver.sub_channel(sub_channel).next_expected_id();
    // Drained: acknowledgements reach the sender too.
    for (int k = 0; k < 400 && sender.has_unacknowledged_data(); ++k)
    {
        line.carry(sender, receiver, now);
        line.carry(receiver, sender, now);
        now += 500;
    }
    EXPECT_FALSE(sender.has_unacknowledged_data());
}

// The name becomes part of the test name, so it must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Lines, TransportLinkSoak,
                         testing::Values(soak_case{"lossy", 10, 3000},
                                         soak_case{"lossy_small_messages", 10, 200}),
                         [](const testing::TestParamInfo<soak_case>& info) { return info.param.name; });

} // namespace
