#include "net/testing/transport_test_peer.h"
#include "net/tests/transport_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace
{

// Block sizes sent on every sub-channel, in this order; the empty block queues nothing and
// so is never delivered.
constexpr std::array<std::uint32_t, 9> block_sizes{0, 1, 255, 256, 257, 1000, 4096, 20000, 70 * 1024};

struct transfer_case
{
    std::uint64_t seed;
    std::uint32_t start_ms;
};

class LossyTransfer : public ::testing::TestWithParam<transfer_case>
{
};

using expected_lists = std::array<std::vector<byte_list>, transport_sub_channel_count>;

expected_lists queue_blocks(transport_test_peer& peer, std::uint32_t salt)
{
    expected_lists expected;
    std::uint32_t number = 0;
    for (const std::uint32_t size : block_sizes)
    {
        for (std::uint32_t s = 0; s < transport_sub_channel_count; ++s)
        {
            const byte_list block = make_block(size, number++, salt + s);
            peer.send(block, s);
            if (!block.empty())
            {
                expected[s].push_back(block);
            }
        }
    }
    return expected;
}

bool all_delivered(const transport_test_peer& peer, const expected_lists& expected)
{
    for (std::uint32_t s = 0; s < transport_sub_channel_count; ++s)
    {
        if (peer.delivered()[s].size() < expected[s].size())
        {
            return false;
        }
    }
    return true;
}

TEST_P(LossyTransfer, EveryBlockArrivesOnceIntactAndInOrder)
{
    const transfer_case& c = GetParam();
    lossy_pipe_settings settings;
    settings.drop = 0.20;
    settings.duplicate = 0.05;
    settings.reorder = 0.10;
    settings.delay_ms = 5;
    settings.jitter_ms = 20;
    settings.reorder_delay_ms = 40;
    lossy_datagram_pipe pipe(c.seed, settings, c.start_ms);

    transport_test_peer a(pipe, e_pipe_end::a, 0xAAAA0001, 0xBBBB0002);
    transport_test_peer b(pipe, e_pipe_end::b, 0xBBBB0002, 0xAAAA0001);
    const expected_lists to_b = queue_blocks(a, 1);
    const expected_lists to_a = queue_blocks(b, 2);

    // Pump both sides every 5 virtual ms until everything is delivered and acknowledged.
    constexpr std::uint32_t step_ms = 5;
    constexpr std::uint32_t limit_ms = 300000;
    std::uint32_t elapsed = 0;
    auto settled = [&]
    {
        if (!all_delivered(a, to_a) || !all_delivered(b, to_b))
        {
            return false;
        }
        for (transport_test_peer* peer : {&a, &b})
        {
            for (std::uint32_t s = 0; s < transport_sub_channel_count; ++s)
            {
                if (!peer->link().sub_channel(s).send_list().empty())
                {
                    return false;
                }
            }
        }
        return true;
    };
    while (!settled() && elapsed < limit_ms)
    {
        a.pump();
        b.pump();
        pipe.advance(step_ms);
        elapsed += step_ms;
    }
    ASSERT_LT(elapsed, limit_ms);
    EXPECT_GT(pipe.statistics().dropped, 0u);
    EXPECT_GT(pipe.statistics().duplicated, 0u);

    // Late duplicates still in flight must not deliver anything twice.
    for (int i = 0; i < 100; ++i)
    {
        a.pump();
        b.pump();
        pipe.advance(step_ms);
    }
    for (std::uint32_t s = 0; s < transport_sub_channel_count; ++s)
    {
        EXPECT_TRUE(b.delivered()[s] == to_b[s]) << "a to b, sub-channel " << s;
        EXPECT_TRUE(a.delivered()[s] == to_a[s]) << "b to a, sub-channel " << s;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, LossyTransfer,
                         ::testing::Values(transfer_case{1, 0}, transfer_case{2, 1000},
                                           transfer_case{0x5EED, 0xFFFFFFFFu - 3000u}),
                         [](const ::testing::TestParamInfo<transfer_case>& info) {
                             return "seed_" + std::to_string(info.param.seed) + "_from_" +
                                    std::to_string(info.param.start_ms);
                         });

TEST(LossyTransferClean, AClearPipeDeliversWithoutResends)
{
    lossy_datagram_pipe pipe(7, lossy_pipe_settings{});
    transport_test_peer a(pipe, e_pipe_end::a, 1, 2);
    transport_test_peer b(pipe, e_pipe_end::b, 2, 1);
    const expected_lists to_b = queue_blocks(a, 3);
    std::uint32_t rounds = 0;
    while (!all_delivered(b, to_b) && rounds < 1000)
    {
        a.pump();
        b.pump();
        pipe.advance(1);
        ++rounds;
    }
    for (std::uint32_t s = 0; s < transport_sub_channel_count; ++s)
    {
        EXPECT_TRUE(b.delivered()[s] == to_b[s]) << s;
    }
    // Everything was delivered before the first resend could be due.
    EXPECT_LT(rounds, 500u);
}

TEST(LossyTransferClean, DatagramsWithAnotherTokenAreDropped)
{
    lossy_datagram_pipe pipe(7, lossy_pipe_settings{});
    transport_test_peer a(pipe, e_pipe_end::a, 1, 99);
    transport_test_peer b(pipe, e_pipe_end::b, 2, 1);
    a.send(make_block(600, 1), 0);
    for (int i = 0; i < 50; ++i)
    {
        a.pump();
        b.pump();
        pipe.advance(1);
    }
    EXPECT_TRUE(b.delivered()[0].empty());
}

} // namespace
