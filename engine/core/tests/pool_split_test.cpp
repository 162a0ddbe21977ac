// The pool split: every index of a loop runs exactly once, in ranges within the loop, whether the
// pool's threads help or are all busy with other tasks (then the caller does the whole loop).

#include "engine/core/tests/counting_task.h"
#include "engine/core/tests/gate_task.h"
#include "engine/core/vx_pool_split.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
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

TEST(VxPoolSplit, ItsHelpersRunAheadOfTasksAlreadyQueued)
{
    vx_worker_pool pool("vehicle_tick", 1);
    gate_task gate;
    ASSERT_TRUE(pool.post(&gate));
    gate.wait_running();
    counting_task queued;
    ASSERT_TRUE(pool.post(&queued));
    // The caller takes chunk 0, frees the pool's thread and waits for a helper to take chunk 1.
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<bool> helped{false};
    int queued_runs_when_helped = -1;
    auto body = [&](std::uint32_t begin, std::uint32_t)
    {
        if (std::this_thread::get_id() != caller)
        {
            queued_runs_when_helped = queued.runs.load();
            helped = true;
            return;
        }
        if (begin != 0)
            return;
        gate.open();
        for (int i = 0; i < 5000 && !helped; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    vx_pool_split split;
    split.run(&pool, 2, 1, body);
    ASSERT_TRUE(helped.load());
    EXPECT_EQ(queued_runs_when_helped, 0) << "the helper waited behind the queued task";
    queued.wait_while_in_flight();
    EXPECT_EQ(queued.runs.load(), 1);
}

// A helper still on its chunk when the caller runs out of chunks, far longer than the caller
// waits without sleeping, is waited for all the same, over rounds of the same split.
TEST(VxPoolSplit, ItWaitsForAHelperStillOnItsLastChunk)
{
    vx_worker_pool pool("physics_solve", 2, false, 100);
    vx_pool_split split;
    const std::thread::id caller = std::this_thread::get_id();
    for (int round = 0; round < 3; ++round)
    {
        std::array<std::atomic<int>, 6> runs{};
        std::atomic<bool> slowed{false};
        auto body = [&](std::uint32_t begin, std::uint32_t end)
        {
            // The caller is slow enough for the helpers to take chunks, one of them far slower.
            if (std::this_thread::get_id() == caller)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            else if (!slowed.exchange(true))
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            for (std::uint32_t i = begin; i < end; ++i)
                ++runs[i];
        };
        split.run(&pool, static_cast<std::uint32_t>(runs.size()), 1, body);
        EXPECT_TRUE(slowed.load()) << "a helper took a chunk in round " << round;
        for (std::size_t i = 0; i < runs.size(); ++i)
            ASSERT_EQ(runs[i].load(), 1) << "index " << i << " in round " << round;
    }
}

// The caller's own work beside a split runs once, on the caller, before it takes a chunk, while
// the helpers already take chunks; with no pool or nothing to share it still runs, once.
TEST(VxPoolSplit, TheWorkBesideRunsOnceOnTheCallerWhileTheHelpersTakeChunks)
{
    vx_worker_pool pool("physics_solve", 2);
    vx_pool_split split;
    const std::thread::id caller = std::this_thread::get_id();
    for (const std::uint32_t count : {0u, 1u, 64u})
    {
        for (vx_worker_pool* used : {&pool, static_cast<vx_worker_pool*>(nullptr)})
        {
            std::vector<std::atomic<int>> runs(count);
            std::atomic<int> done_by_helpers{0};
            std::atomic<int> done_by_caller_before{0};
            int beside_runs = 0;
            bool beside_on_caller = false;
            auto body = [&](std::uint32_t begin, std::uint32_t end)
            {
                if (std::this_thread::get_id() != caller)
                    done_by_helpers += static_cast<int>(end - begin);
                else if (beside_runs == 0)
                    ++done_by_caller_before;
                for (std::uint32_t i = begin; i < end; ++i)
                    ++runs[i];
            };
            auto beside = [&]
            {
                ++beside_runs;
                beside_on_caller = std::this_thread::get_id() == caller;
                // Long enough for a woken helper to take chunks meanwhile.
                if (used != nullptr && count > 1)
                {
                    for (int i = 0; i < 5000 && done_by_helpers.load() == 0; ++i)
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            };
            split.run_beside(used, count, 1, body, beside);
            EXPECT_EQ(beside_runs, 1) << count;
            EXPECT_TRUE(beside_on_caller) << count;
            EXPECT_EQ(done_by_caller_before.load(), 0) << count;
            for (std::uint32_t i = 0; i < count; ++i)
                ASSERT_EQ(runs[i].load(), 1) << "index " << i << " of " << count;
            if (used != nullptr && count > 1)
            {
                EXPECT_GT(done_by_helpers.load(), 0) << "no helper took a chunk beside the work";
            }
        }
    }
}

} // namespace
