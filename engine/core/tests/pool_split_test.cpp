// The pool split: every index of a loop runs exactly once, in ranges within the loop, whether the
// pool's threads help or are all busy with other tasks (then the caller does the whole loop).

#include "engine/core/tests/gate_task.h"
#include "engine/core/vx_pool_split.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace
{

struct split_case
{
    std::uint32_t count;
    std::uint32_t chunk;
    std::uint32_t threads; // 0: no pool
};

TEST(VxPoolSplit, EveryIndexRunsOnceInRangesWithinTheLoop)
{
    const std::array<split_case, 9> cases{{
        {0, 16, 3},
        {1, 16, 3},
        {16, 16, 3},
        {17, 16, 3},
        {1000, 16, 3},
        {1000, 1, 6},
        {1000, 0, 2},
        {333, 7, 0},
        {5, 1, 8},
    }};
    vx_pool_split split;
    for (const split_case& c : cases)
    {
        std::unique_ptr<vx_worker_pool> pool;
        if (c.threads != 0)
            pool = std::make_unique<vx_worker_pool>("vehicle_tick", c.threads);
        // Several rounds over the same split: its helpers are posted again each time.
        for (int round = 0; round < 3; ++round)
        {
            std::vector<std::atomic<int>> runs(c.count);
            std::atomic<int> bad_ranges{0};
            auto body = [&](std::uint32_t begin, std::uint32_t end)
            {
                if (begin >= end || end > c.count || end - begin > std::max(c.chunk, 1u))
                    ++bad_ranges;
                for (std::uint32_t i = begin; i < end && i < c.count; ++i)
                    ++runs[i];
            };
            split.run(pool.get(), c.count, c.chunk, body);
            EXPECT_EQ(bad_ranges.load(), 0) << c.count << " by " << c.chunk;
            for (std::uint32_t i = 0; i < c.count; ++i)
                ASSERT_EQ(runs[i].load(), 1) << "index " << i << " of " << c.count << " by " << c.chunk;
        }
    }
}

TEST(VxPoolSplit, TheCallerDoesTheWholeLoopWhileThePoolIsBusy)
{
    vx_worker_pool pool("vehicle_tick", 2);
    std::array<gate_task, 2> gates;
    for (gate_task& gate : gates)
        ASSERT_TRUE(pool.post(&gate));
    for (gate_task& gate : gates)
        gate.wait_running();
    // The helpers queue behind the gates; the split must not wait for them to run.
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> elsewhere{0};
    std::atomic<int> done{0};
    auto body = [&](std::uint32_t begin, std::uint32_t end)
    {
        if (std::this_thread::get_id() != caller)
            ++elsewhere;
        done += static_cast<int>(end - begin);
    };
    vx_pool_split split;
    split.run(&pool, 200, 4, body);
    EXPECT_EQ(done.load(), 200);
    EXPECT_EQ(elsewhere.load(), 0);
    EXPECT_EQ(pool.queued(), 0u) << "the helpers were withdrawn";
    for (gate_task& gate : gates)
        gate.open();
}

} // namespace
