#include "engine/physics/vx_physics_scene_object.h"
#include "net/messages/network_roles.h"
#include "world/scene/c_scene.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace
{

// Holds the "physics" worker until it is opened, so that the step posted behind it is still
// running when the next server tick begins.
class physics_gate_task final : public vx_thread_task
{
public:
    ~physics_gate_task() override { wait_while_in_flight(); }
    void run() override
    {
        while (!open.load())
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    std::atomic<bool> open = false;
};

class ScenePhysicsStepTest : public testing::Test
{
protected:
    ScenePhysicsStepTest()
    {
        network_roles_reset_for_tests();
        set_network_roles(true, true);
        scene.physics.init_world();
        box = scene.physics.create_box({0, 20, 0}, {1, 1, 1}, 1.0f, 0, 0, false, true);
    }
    ~ScenePhysicsStepTest() override
    {
        scene.wait_physics_step();
        network_roles_reset_for_tests();
    }

    c_scene scene;
    vx_physics_scene_object_box* box = nullptr;
};

TEST_F(ScenePhysicsStepTest, RequestsAfterTheEarlyWaitNeverMeetARunningStep)
{
    constexpr int ticks = 6;
    int posted = 0;
    int read_back = 0;
    physics_gate_task gates[ticks];
    for (int i = 0; i < ticks; ++i)
    {
        // Server tick: the step of the last logic tick is still held on "physics".
        if (posted > 0)
        {
            EXPECT_TRUE(scene.physics.step_pending());
            gates[i - 1].open = true;
        }
        const std::optional<std::uint64_t> sample = scene.wait_physics_step();
        EXPECT_EQ(sample.has_value(), posted > 0);

        // Requests: a ray cast (which asserts that no step runs) and a command.
        vx_vec3d point;
        vx_physics_scene_object* hit = nullptr;
        scene.physics.ray_cast_closest({{0, 100, 0}, {0, -100, 0}}, point, hit, 127, 255);
        vx_mat4d moved;
        moved.set_translation({5.0, 30.0 + i, 0.0});
        scene.physics.set_transform(box, moved);

        // Logic tick: the finished step is read back once, the command queued after the early
        // wait already run, so the read-back shows it.
        if (scene.read_back_physics_step())
        {
            ++read_back;
            EXPECT_EQ(box->transform.translation(), (vx_vec3d{5.0, 30.0 + i, 0.0}));
        }
        EXPECT_FALSE(scene.read_back_physics_step());
        scene.apply_physics_results();
        scene.prepare_physics_step(static_cast<std::uint64_t>(i));

        ASSERT_TRUE(scene.physics_worker->post(&gates[i]));
        ASSERT_TRUE(scene.post_physics_step(120));
        ++posted;
    }
    gates[ticks - 1].open = true;
    EXPECT_EQ(read_back, posted - 1);
    scene.wait_physics_step();
    EXPECT_TRUE(scene.read_back_physics_step());
    // The rate travelled with the step: two substeps of 1/120 s.
    EXPECT_EQ(scene.physics.last_substeps(), 2);
}

TEST_F(ScenePhysicsStepTest, ALogicTickWithoutTheEarlyWaitStillWaitsAndReadsBack)
{
    scene.physics.execute_events();
    ASSERT_TRUE(scene.post_physics_step(180));
    // A second post before the read-back is refused.
    EXPECT_FALSE(scene.post_physics_step(180));
    EXPECT_TRUE(scene.read_back_physics_step());
    EXPECT_FALSE(scene.physics.step_pending());
    EXPECT_EQ(scene.physics.last_substeps(), 3);
    // Nothing posted: nothing to wait for or read back.
    EXPECT_FALSE(scene.wait_physics_step().has_value());
    EXPECT_FALSE(scene.read_back_physics_step());
}

TEST(ScenePhysicsStep, AWorldWithoutWorkersPostsNothing)
{
    c_scene scene{c_scene::without_workers};
    scene.physics.init_world();
    EXPECT_FALSE(scene.post_physics_step(60));
    EXPECT_FALSE(scene.wait_physics_step().has_value());
}

// One tick of the logic's physics protocol: wait, read back, post at `rate`.
void tick_physics(c_scene& scene, std::uint32_t rate)
{
    scene.wait_physics_step();
    scene.read_back_physics_step();
    ASSERT_TRUE(scene.post_physics_step(rate));
}

// The steps of a world at rest run on the tick thread; a step with something to move goes to
// "physics" again.
TEST(ScenePhysicsStep, AWorldAtRestStepsOnTheTickThreadUntilABodyCanMove)
{
    network_roles_reset_for_tests();
    set_network_roles(true, true);
    c_scene scene;
    scene.physics.init_world();
    scene.physics.create_box({0, 0, 0}, {10, 1, 10}, 0.0f, 0, 0, false, false);
    for (int i = 0; i < 3; ++i)
    {
        tick_physics(scene, 120);
        EXPECT_TRUE(scene.physics.simulation().at_rest());
        EXPECT_FALSE(scene.physics.step_pending()) << "tick " << i;
        EXPECT_EQ(scene.physics.last_substeps(), 2);
    }
    vx_physics_scene_object_box* falling =
        scene.physics.create_box({0, 5, 0}, {1, 1, 1}, 1.0f, 0, 0, false, true);
    tick_physics(scene, 120);
    EXPECT_TRUE(scene.physics.step_pending());
    scene.wait_physics_step();
    EXPECT_FALSE(scene.physics.simulation().at_rest());
    EXPECT_TRUE(scene.read_back_physics_step());
    EXPECT_LT(falling->get_transform().translation().y, 5.0);
    network_roles_reset_for_tests();
}

// A world that idled with its steps on the tick thread moves a body dropped into it bit for bit
// as one whose every step ran on "physics".
TEST(ScenePhysicsStep, StepsAtRestOnTheTickThreadLeaveTheLaterMotionUnchanged)
{
    network_roles_reset_for_tests();
    set_network_roles(true, true);
    const auto run = [](bool inline_at_rest)
    {
        c_scene scene;
        scene.step_rest_inline = inline_at_rest;
        scene.physics.init_world();
        scene.physics.create_box({0, 0, 0}, {10, 1, 10}, 0.0f, 0, 0, false, false);
        scene.physics.create_box({3, 0.5, 0}, {1, 1, 1}, 0.0f, 0, 0, false, false);
        for (int i = 0; i < 47; ++i)
            tick_physics(scene, 90);
        vx_physics_scene_object_box* body =
            scene.physics.create_box({2, 4, 0.5}, {0.5, 0.5, 0.5}, 2.0f, 0, 0, false, false);
        for (int i = 0; i < 240; ++i)
            tick_physics(scene, 90);
        scene.wait_physics_step();
        scene.read_back_physics_step();
        return body->get_transform();
    };
    const vx_mat4d with = run(true);
    const vx_mat4d without = run(false);
    // The body landed on the ground and stays within the floor's reach.
    EXPECT_LT(with.translation().y, 3.0);
    EXPECT_EQ(std::memcmp(&with, &without, sizeof(vx_mat4d)), 0)
        << with.translation().x << " " << with.translation().y << " against " << without.translation().x
        << " " << without.translation().y;
    network_roles_reset_for_tests();
}

} // namespace
