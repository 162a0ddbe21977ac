// Long runs of commands that each change one object run side by side, each object's in order:
// the bodies end bit for bit as the queue run in order leaves them.

#include "engine/physics/tests/physics_test_util.h"
#include "engine/physics/vx_physics_commands_state.h"
#include "engine/physics/vx_physics_ghost.h"

#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace
{

constexpr int lane_bodies = 240;
constexpr int lane_ghosts = 60;

// A scene of boxes and ghosts fed the same commands as another, one batch or many small ones.
struct lane_scene
{
    lane_scene()
    {
        scene.init_world();
        for (int i = 0; i < lane_bodies; ++i)
            boxes.push_back(scene.create_box({i * 3.0, 20.0, 0.0}, {0.5f, 0.5f, 0.5f}, 1.0f + i % 5, 1, -1,
                                             false, false));
        for (int i = 0; i < lane_ghosts; ++i)
            ghosts.push_back(scene.create_ghost(vx_make_owned<btSphereShape>(0.5), 2, -1));
        scene.execute_events();
        // Every fourth box asleep: its threshold forces compare with the last one recorded.
        for (int i = 0; i < lane_bodies; ++i)
        {
            last_forces.push_back(shared_vec3_create());
            if (i % 4 == 0)
                boxes[static_cast<std::size_t>(i)]->body->setActivationState(ISLAND_SLEEPING);
        }
    }

    vx_physics_scene scene;
    std::vector<vx_physics_scene_object_box*> boxes;
    std::vector<vx_physics_ghost_object*> ghosts;
    std::vector<vx_shared_ptr<vx_vec3>> last_forces;
};

vx_mat4d placed_at(const vx_vec3d& at)
{
    vx_mat4d m;
    m.set_translation(at);
    return m;
}

// Queues round after round of one-object commands on every box and ghost, with a command of the
// world (a teleport) every `split` commands; `flush` runs after each command pushed.
void queue_rounds(lane_scene& s, int rounds, int split, const std::function<void()>& flush)
{
    int pushed = 0;
    auto pushed_one = [&]
    {
        if (++pushed % split == 0)
            s.scene.set_transform(s.boxes[static_cast<std::size_t>(pushed / split) % s.boxes.size()],
                                  placed_at({pushed * 0.01, 30.0, 5.0}));
        flush();
    };
    for (int r = 0; r < rounds; ++r)
    {
        for (int i = 0; i < lane_bodies; ++i)
        {
            auto* box = s.boxes[static_cast<std::size_t>(i)];
            const float f = 0.1f * static_cast<float>(r + 1) + 0.37f * static_cast<float>(i);
            // Small forces leave a sleeping box asleep, larger ones wake it.
            s.scene.apply_impulse_threshold(box, {0.02f * f, 0.0f, (r % 3) * 0.5f * f},
                                            s.last_forces[static_cast<std::size_t>(i)], {0.0f, 0.1f, 0.0f},
                                            1000.0f, 1.0f);
            pushed_one();
            // Sums of forces round in their order: a lane that reorders shows.
            s.scene.apply_impulse(box, {f, 1.0f / f, -f * 0.3f}, {0.1f * f, 0.0f, 0.2f}, r % 2 == 0);
            pushed_one();
            s.scene.set_angular_velocity(box, {f, -0.5f * f, 0.25f});
            pushed_one();
            s.scene.set_angular_factor_axes(box, {r % 3 == 0 ? 1.0f : 0.5f, 1.0f, f});
            pushed_one();
            s.scene.set_linear_velocity(box, {0.0f, f, 0.1f * static_cast<float>(r)});
            pushed_one();
            if (i % 7 == r % 7)
            {
                s.scene.set_activate(box);
                pushed_one();
            }
        }
        for (int g = 0; g < lane_ghosts; ++g)
        {
            s.scene.set_transform_ghost(s.ghosts[static_cast<std::size_t>(g)],
                                        placed_at({g * 2.0, 10.0 + r, 0.0}));
            pushed_one();
        }
    }
}

template <typename T>
bool same_bits(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

void expect_same_bodies(lane_scene& a, lane_scene& b)
{
    for (std::size_t i = 0; i < a.boxes.size(); ++i)
    {
        const btRigidBody& x = *a.boxes[i]->body;
        const btRigidBody& y = *b.boxes[i]->body;
        EXPECT_TRUE(same_bits(x.getTotalForce(), y.getTotalForce())) << "box " << i;
        EXPECT_TRUE(same_bits(x.getTotalTorque(), y.getTotalTorque())) << "box " << i;
        EXPECT_TRUE(same_bits(x.getLinearVelocity(), y.getLinearVelocity())) << "box " << i;
        EXPECT_TRUE(same_bits(x.getAngularVelocity(), y.getAngularVelocity())) << "box " << i;
        EXPECT_TRUE(same_bits(x.getAngularFactor(), y.getAngularFactor())) << "box " << i;
        EXPECT_TRUE(same_bits(x.getWorldTransform(), y.getWorldTransform())) << "box " << i;
        EXPECT_EQ(x.getActivationState(), y.getActivationState()) << "box " << i;
        EXPECT_TRUE(same_bits(*a.last_forces[i], *b.last_forces[i])) << "box " << i;
    }
    for (std::size_t g = 0; g < a.ghosts.size(); ++g)
        EXPECT_TRUE(
            same_bits(a.ghosts[g]->ghost->getWorldTransform(), b.ghosts[g]->ghost->getWorldTransform()))
            << "ghost " << g;
}

} // namespace

TEST(PhysicsEventLanes, RunsSharedOutLeaveEveryBodyAsTheQueueInOrder)
{
    struct split_case
    {
        const char* name;
        int split;
    };
    // Teleports far apart (long runs shared out) and close together (every run short).
    for (const split_case& c : {split_case{"long runs", 1500}, split_case{"short runs", 300}})
    {
        SCOPED_TRACE(c.name);
        lane_scene together;
        lane_scene in_order;
        queue_rounds(together, 6, c.split, [] {});
        const std::uint32_t queued = together.scene.events().size();
        together.scene.execute_events();
        // Batches of fewer commands than a shared run: every one runs in order.
        int held = 0;
        queue_rounds(in_order, 6, c.split,
                     [&]
                     {
                         if (++held % 100 == 0)
                             in_order.scene.execute_events();
                     });
        in_order.scene.execute_events();
        const bool long_runs = c.split > static_cast<int>(vx_physics_event_lanes::least_run);
        if (!long_runs)
        {
            EXPECT_EQ(together.scene.events().last_shared(), 0u);
        }
        else if (together.scene.idle_threads() != nullptr)
        {
            EXPECT_GT(together.scene.events().last_shared(), queued / 2)
                << "most of the batch went side by side";
        }
        expect_same_bodies(together, in_order);

        // And a step later too.
        together.scene.tick_synchronous(nullptr, 60, true);
        in_order.scene.tick_synchronous(nullptr, 60, true);
        expect_same_bodies(together, in_order);
    }
}
