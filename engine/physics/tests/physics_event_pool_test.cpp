// Storage of queued commands: blocks come back to their size class and are handed out again, the
// kept count is bounded, and a tick's commands reuse the blocks of the last tick's.

#include "engine/physics/tests/physics_test_util.h"
#include "engine/physics/vx_physics_commands_constraints.h"
#include "engine/physics/vx_physics_commands_state.h"
#include "engine/physics/vx_physics_event_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace
{

struct event_pool_case
{
    const char* name;
    std::size_t size;
    bool pooled;
};

TEST(PhysicsEventPool, BlocksReturnToTheirSizeClassAndAreHandedOutAgain)
{
    const event_pool_case cases[] = {
        {"smallest", 1, true},
        {"one step", 16, true},
        {"just above a step", 17, true},
        {"impulse sized", 48, true},
        {"two double matrices", 272, true},
        {"largest pooled", 512, true},
        {"just too large", 513, false},
        {"large", 4096, false},
    };
    for (const event_pool_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        void* block = vx_physics_event_pool::allocate(c.size);
        ASSERT_NE(block, nullptr);
        const std::uint32_t kept = vx_physics_event_pool::kept_blocks(c.size);
        // The whole block is usable.
        std::memset(block, 0xA5, c.size);
        vx_physics_event_pool::release(block, c.size);
        if (!c.pooled)
        {
            EXPECT_EQ(vx_physics_event_pool::kept_blocks(c.size), 0u);
            continue;
        }
        EXPECT_EQ(vx_physics_event_pool::kept_blocks(c.size), kept + 1);
        void* again = vx_physics_event_pool::allocate(c.size);
        EXPECT_EQ(again, block);
        EXPECT_EQ(vx_physics_event_pool::kept_blocks(c.size), kept);
        vx_physics_event_pool::release(again, c.size);
    }
    // A null block is ignored.
    vx_physics_event_pool::release(nullptr, 48);
}

TEST(PhysicsEventPool, KeptBlocksAreBoundedPerClass)
{
    // A class no command of these tests uses.
    constexpr std::size_t size = 232;
    std::vector<void*> blocks;
    const std::uint32_t extra = 100;
    for (std::uint32_t i = 0; i < vx_physics_event_pool::kept_per_class + extra; ++i)
        blocks.push_back(vx_physics_event_pool::allocate(size));
    for (void* block : blocks)
        vx_physics_event_pool::release(block, size);
    EXPECT_EQ(vx_physics_event_pool::kept_blocks(size), vx_physics_event_pool::kept_per_class);
}

TEST(PhysicsEventPool, AddedBlocksServeThatManyCommandsAndCanBeGivenBack)
{
    // A class no command of these tests uses.
    constexpr std::size_t size = 216;
    const std::uint32_t kept = vx_physics_event_pool::kept_blocks(size);
    vx_physics_event_pool::add_blocks(size, 5);
    EXPECT_EQ(vx_physics_event_pool::kept_blocks(size), kept + 5);
    // Sizes not pooled keep nothing.
    vx_physics_event_pool::add_blocks(4096, 5);
    EXPECT_EQ(vx_physics_event_pool::kept_blocks(4096), 0u);

    // Five commands at once take the added blocks; the sixth finds the list as it was before.
    std::vector<void*> taken;
    for (int i = 0; i < 5; ++i)
        taken.push_back(vx_physics_event_pool::allocate(size));
    EXPECT_EQ(vx_physics_event_pool::kept_blocks(size), kept);
    for (void* block : taken)
        vx_physics_event_pool::release(block, size);

    // Giving back never takes more than is free.
    vx_physics_event_pool::remove_blocks(size, 3);
    EXPECT_EQ(vx_physics_event_pool::kept_blocks(size), kept + 2);
    vx_physics_event_pool::remove_blocks(size, kept + 100);
    EXPECT_EQ(vx_physics_event_pool::kept_blocks(size), 0u);

    // Adding stops at the bound.
    vx_physics_event_pool::add_blocks(size, vx_physics_event_pool::kept_per_class + 10);
    EXPECT_EQ(vx_physics_event_pool::kept_blocks(size), vx_physics_event_pool::kept_per_class);
    vx_physics_event_pool::remove_blocks(size, vx_physics_event_pool::kept_per_class);
}

TEST(PhysicsEventPool, AThreadsOwnFreeBlocksAreSharedWhenItEnds)
{
    // A class no command of these tests uses.
    constexpr std::size_t size = 200;
    const std::uint32_t kept = vx_physics_event_pool::kept_blocks(size);
    // Freed on a thread that then ends, with more than it keeps for itself.
    const std::uint32_t freed = vx_physics_event_pool::cached_per_thread + 30;
    std::uint32_t seen_by_thread = 0;
    std::thread worker(
        [&]
        {
            std::vector<void*> blocks;
            for (std::uint32_t i = 0; i < freed; ++i)
                blocks.push_back(vx_physics_event_pool::allocate(size));
            for (void* block : blocks)
                vx_physics_event_pool::release(block, size);
            seen_by_thread = vx_physics_event_pool::kept_blocks(size);
        });
    worker.join();
    EXPECT_GE(seen_by_thread, freed);
    // None was lost: this thread sees them all free, and takes them.
    EXPECT_EQ(vx_physics_event_pool::kept_blocks(size), kept + freed);
    std::vector<void*> again;
    for (std::uint32_t i = 0; i < freed; ++i)
        again.push_back(vx_physics_event_pool::allocate(size));
    EXPECT_EQ(vx_physics_event_pool::kept_blocks(size), kept);
    for (void* block : again)
        vx_physics_event_pool::release(block, size);
}

TEST(PhysicsEventPool, ThreadsTakingAndGivingAtOnceNeverShareABlock)
{
    // Each thread fills its blocks with its own mark and finds it unchanged before freeing them.
    constexpr std::size_t size = 48;
    constexpr int threads = 4;
    constexpr int rounds = 300;
    constexpr int burst = 150;
    std::vector<int> faults(threads, 0);
    auto work = [&](int t)
    {
        for (int r = 0; r < rounds; ++r)
        {
            std::vector<void*> mine;
            for (int i = 0; i < burst; ++i)
            {
                void* block = vx_physics_event_pool::allocate(size);
                std::memset(block, t + 1, size);
                mine.push_back(block);
            }
            for (void* block : mine)
            {
                const auto* bytes = static_cast<const unsigned char*>(block);
                faults[t] += std::count(bytes, bytes + size, static_cast<unsigned char>(t + 1)) != size;
                vx_physics_event_pool::release(block, size);
            }
        }
    };
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t)
        running.emplace_back(work, t);
    for (std::thread& each : running)
        each.join();
    for (int t = 0; t < threads; ++t)
        EXPECT_EQ(faults[t], 0) << "thread " << t;
    EXPECT_LE(vx_physics_event_pool::kept_blocks(size), vx_physics_event_pool::kept_per_class);
}

TEST(PhysicsEventPool, TickCommandsReservedForABodyAreGivenBackWithIt)
{
    const std::size_t frames = sizeof(vx_physics_scene::event_set_constraint_fixed_set_frames);
    const std::size_t impulse = sizeof(vx_physics_scene::event_set_impulse);
    const std::uint32_t frames_kept = vx_physics_event_pool::kept_blocks(frames);
    const std::uint32_t impulse_kept = vx_physics_event_pool::kept_blocks(impulse);
    vx_physics_scene::reserve_tick_commands(3);
    EXPECT_GE(vx_physics_event_pool::kept_blocks(frames), frames_kept + 3);
    EXPECT_GE(vx_physics_event_pool::kept_blocks(impulse), impulse_kept + 3);
    vx_physics_scene::release_tick_commands(3);
    EXPECT_EQ(vx_physics_event_pool::kept_blocks(frames), frames_kept);
    EXPECT_EQ(vx_physics_event_pool::kept_blocks(impulse), impulse_kept);
}

TEST_F(PhysicsSceneFixture, ATicksCommandsReuseTheBlocksOfTheLastTick)
{
    scene.execute_events();
    const auto queue_impulses = [&]
    {
        std::vector<const void*> blocks;
        for (int i = 0; i < 8; ++i)
        {
            scene.apply_impulse(default_box, {1.0f, 0.0f, 0.0f}, {}, false);
            blocks.push_back(scene.events().back());
        }
        return blocks;
    };
    std::vector<const void*> first = queue_impulses();
    scene.execute_events();
    std::vector<const void*> second = queue_impulses();
    // Freed last-in first-out: the same eight blocks in reverse order.
    std::reverse(second.begin(), second.end());
    EXPECT_EQ(first, second);
    scene.execute_events();

    // Commands deleted without running give their blocks back too.
    const void* unrun = nullptr;
    {
        vx_physics_scene other;
        other.apply_impulse(default_box, {1.0f, 0.0f, 0.0f}, {}, false);
        unrun = other.events().back();
    }
    scene.apply_impulse(default_box, {1.0f, 0.0f, 0.0f}, {}, false);
    EXPECT_EQ(scene.events().back(), unrun);
}

} // namespace
