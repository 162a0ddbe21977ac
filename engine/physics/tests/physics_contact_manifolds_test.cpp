// The contact manifolds of a substep read as views: in the dispatcher's order and to the bit the
// same whether read on one thread or shared out on a pool.

#include "engine/core/vx_worker_pool.h"
#include "engine/physics/tests/physics_test_util.h"
#include "engine/physics/vx_physics_contact_manifolds.h"
#include "engine/physics/vx_physics_world.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

void expect_same_views(const vx_physics_contact_manifolds& serial, const vx_physics_contact_manifolds& shared)
{
    ASSERT_EQ(serial.manifolds().size(), shared.manifolds().size());
    for (std::size_t m = 0; m < serial.manifolds().size(); ++m)
    {
        const vx_physics_contact_manifold_view& a = serial.manifolds()[m];
        const vx_physics_contact_manifold_view& b = shared.manifolds()[m];
        SCOPED_TRACE(m);
        EXPECT_EQ(a.manifold, b.manifold);
        EXPECT_EQ(a.object_a, b.object_a);
        EXPECT_EQ(a.object_b, b.object_b);
        EXPECT_EQ(a.ignored, b.ignored);
        EXPECT_EQ(a.awake, b.awake);
        ASSERT_EQ(a.points.size(), b.points.size());
        for (std::size_t p = 0; p < a.points.size(); ++p)
        {
            const vx_physics_contact_point_view& x = a.points[p];
            const vx_physics_contact_point_view& y = b.points[p];
            EXPECT_EQ(x.impulse, y.impulse);
            EXPECT_EQ(std::memcmp(&x.world_a, &y.world_a, sizeof(x.world_a)), 0);
            EXPECT_EQ(std::memcmp(&x.world_b, &y.world_b, sizeof(x.world_b)), 0);
            EXPECT_EQ(std::memcmp(&x.local_a, &y.local_a, sizeof(x.local_a)), 0);
            EXPECT_EQ(std::memcmp(&x.local_b, &y.local_b, sizeof(x.local_b)), 0);
            EXPECT_EQ(std::memcmp(&x.normal, &y.normal, sizeof(x.normal)), 0);
        }
    }
}

TEST_F(PhysicsSceneFixture, ContactManifoldsReadSideBySideAreTheViewsReadInOrder)
{
    // A crowd of boxes on a floor (resting, touching their neighbours), some far above it with no
    // contact, and one pair that ignores each other.
    scene.create_box({0.0, -5.0, 0.0}, {200.0f, 5.0f, 200.0f}, 0.0f, 1, 0xffff, false, false);
    std::vector<vx_physics_scene_object_box*> boxes;
    for (int i = 0; i < 1600; ++i)
    {
        const double y = i % 9 == 0 ? 40.0 + i : 0.5;
        boxes.push_back(scene.create_box({-100.0 + 1.02 * (i % 150), y, -40.0 + 1.02 * (i / 150)},
                                         {0.5f, 0.5f, 0.5f}, 1.0f, 1, 0xffff, false, false));
    }
    scene.execute_events();
    boxes[1]->body->setIgnoreCollisionCheck(boxes[2]->body.get(), true);
    boxes[2]->body->setIgnoreCollisionCheck(boxes[1]->body.get(), true);
    run_ticks(5);

    vx_physics_world& world = scene.simulation().world();
    ASSERT_GE(static_cast<std::uint32_t>(world.getDispatcher()->getNumManifolds()),
              vx_physics_contact_manifolds::read_side_by_side_from);
    vx_worker_pool pool("manifolds", 3);
    vx_physics_contact_manifolds serial;
    vx_physics_contact_manifolds shared;
    // Read twice: the second read reuses the stores of the first.
    for (int round = 0; round < 2; ++round)
    {
        serial.read(world);
        shared.read(world, &pool);
        expect_same_views(serial, shared);
        EXPECT_GT(serial.manifolds().size(), 1000u);
        run_ticks(1);
    }
}

} // namespace
