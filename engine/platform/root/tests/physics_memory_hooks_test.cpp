/*
 * Tests the physics allocator on its own, then as the allocator behind Bullet, then under ray
 * casts. Two counters carry the proof: the live count falls when a block is freed, while the
 * allocated count only rises. Tests compare them with values read beforehand, because the counters
 * are shared and need not start at zero.
 */
#include "engine/platform/root/physics_memory_hooks.h"

#include "engine/physics/vx_bullet.h"
#include "engine/physics/vx_physics_scene.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace
{

// The alignment must not be zero, as it is the divisor.
bool aligned_to(const void* block, std::size_t alignment)
{
    return reinterpret_cast<std::uintptr_t>(block) % alignment == 0;
}

} // namespace

TEST(PhysicsMemoryHooks, BlocksHonourTheAskedAlignmentAndAtLeast16)
{
    struct alignment_case
    {
        int asked;
        std::size_t expected;
    };
    // The expected alignment is the asked one raised to a power of two and to no less than 16: 4
    // becomes 16 and 24 becomes 32.
    const alignment_case cases[] = {{0, 16},  {1, 16},  {4, 16},  {16, 16},
                                    {24, 32}, {32, 32}, {64, 64}, {128, 128}};
    const std::int64_t live = physics_blocks_live();
    const std::uint64_t allocated = physics_blocks_allocated();
    // Ends at 32, from eight alignments times four sizes.
    std::uint64_t handed_out = 0;
    for (const alignment_case& c : cases)
    {
        // Size 0 is included because a request for no bytes must still return a real block that
        // can be freed.
        for (const std::size_t bytes : {std::size_t{0}, std::size_t{1}, std::size_t{100}, std::size_t{4096}})
        {
            void* block = physics_block_alloc_aligned(bytes, c.asked);
            ASSERT_NE(block, nullptr);
            EXPECT_TRUE(aligned_to(block, c.expected)) << c.asked << " " << bytes;
            // Writes all the bytes asked for, so a block that is too short has a chance to show
            // itself as heap damage.
            std::memset(block, 0xAB, bytes);
            EXPECT_EQ(physics_blocks_live(), live + 1);
            physics_block_free(block);
            ++handed_out;
        }
    }
    // Freeing never lowers the count of blocks handed out.
    EXPECT_EQ(physics_blocks_allocated(), allocated + handed_out);
    void* plain = physics_block_alloc(40);
    EXPECT_TRUE(aligned_to(plain, 16));
    physics_block_free(plain);
    // Freeing null must leave the live count alone, which the next check confirms.
    physics_block_free(nullptr);
    EXPECT_EQ(physics_blocks_live(), live);
}

TEST(PhysicsMemoryHooks, BulletAllocatesThroughTheHooks)
{
    install_physics_memory_hooks();
    // The second call shows that installing again is harmless; the hooks must still work
    // afterwards.
    install_physics_memory_hooks();
    ASSERT_TRUE(physics_memory_hooks_installed());
    const std::int64_t live = physics_blocks_live();

    for (const int alignment : {16, 32, 64})
    {
        void* block = btAlignedAlloc(100, alignment);
        EXPECT_TRUE(aligned_to(block, static_cast<std::size_t>(alignment))) << alignment;
        EXPECT_EQ(physics_blocks_live(), live + 1);
        btAlignedFree(block);
    }
    EXPECT_EQ(physics_blocks_live(), live);

    {
        // Each object is used by ones declared after it, so reverse destruction takes the world
        // down first and the configuration last.
        auto configuration = std::make_unique<btDefaultCollisionConfiguration>();
        auto dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
        auto broadphase = std::make_unique<btDbvtBroadphase>();
        auto solver = std::make_unique<btSequentialImpulseConstraintSolver>();
        auto world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(),
                                                               solver.get(), configuration.get());
        btSphereShape sphere(1.0);
        btRigidBody body(btRigidBody::btRigidBodyConstructionInfo(1.0, nullptr, &sphere));
        world->addRigidBody(&body);
        world->stepSimulation(1.0 / 60.0, 1);
        // Only a rise is asked for, as the number of blocks is Bullet's own affair.
        EXPECT_GT(physics_blocks_live(), live);
        // The world keeps a raw pointer to the body, and the body is destroyed before the world,
        // so it has to be taken out first.
        world->removeRigidBody(&body);
    }
    // Compared after the scope has closed, when the world and its helpers have returned their
    // blocks.
    EXPECT_EQ(physics_blocks_live(), live);
}

// Casting into a hit list the caller keeps takes no block from the physics allocator: a wheel
// casting every tick allocates nothing once its list has grown.
TEST(PhysicsMemoryHooks, RayCastsIntoAReusedListTakeNoBlock)
{
    install_physics_memory_hooks();
    vx_physics_scene scene;
    scene.init_world();
    // Boxes stand at x = 2, 4 and 6, all on the segment from 0 to 10, which is where the three
    // hits per cast come from.
    for (int i = 0; i < 3; ++i)
        (void)scene.create_box({2.0 + 2.0 * i, 0.0, 0.0}, {0.5f, 0.5f, 0.5f}, 0.0f, 0, 0, false, false);
    scene.execute_events();
    const vx_physics_segment segment{{0.0, 0.0, 0.0}, {10.0, 0.0, 0.0}};
    vx_ring_array<vx_physics_ray_hit> hits;
    // The first casts grow the list and the broadphase's own stack.
    for (int i = 0; i < 2; ++i)
    {
        hits.clear_keeping_storage();
        ASSERT_TRUE(scene.ray_cast_all(segment, hits, 127, 255));
        ASSERT_TRUE(scene.ray_cast_all_solid(segment, hits, 127, 255));
    }
    // Uses the total handed out rather than the live count, since a block taken and freed within
    // one cast would leave the live count unchanged.
    const std::uint64_t before = physics_blocks_allocated();
    for (int i = 0; i < 10; ++i)
    {
        hits.clear_keeping_storage();
        ASSERT_TRUE(scene.ray_cast_all(segment, hits, 127, 255));
        ASSERT_EQ(hits.size(), 3u);
        hits.clear_keeping_storage();
        ASSERT_TRUE(scene.ray_cast_all_solid(segment, hits, 127, 255));
        ASSERT_EQ(hits.size(), 3u);
    }
    EXPECT_EQ(physics_blocks_allocated(), before);
}
