// A long run of commands that each change one body is shared out by body on a pool: every body
// must end as the commands run one by one in push order leave it, whatever lane it ran in.

#include "engine/core/vx_worker_pool.h"
#include "engine/physics/tests/physics_test_util.h"
#include "engine/physics/vx_physics_commands_state.h"
#include "engine/physics/vx_physics_event_queue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

using scene_t = vx_physics_scene;

// A world of boxes, some asleep and some without forces, and a queue of commands for them.
struct lane_world
{
    static constexpr int boxes = 400;

    lane_world()
    {
        scene.init_world();
        for (int i = 0; i < boxes; ++i)
        {
            const bool no_forces = i % 17 == 0;
            auto* box = scene.create_box({i * 3.0, 50.0, 0.0}, {0.5f, 0.5f, 0.5f},
                                         1.0f + static_cast<float>(i % 5), 0, 0, no_forces, false);
            objects.push_back(box);
            records.push_back(shared_vec3_create());
        }
        scene.execute_events();
        for (int i = 0; i < boxes; ++i)
        {
            if (i % 3 == 0)
                objects[i]->body->setActivationState(ISLAND_SLEEPING);
            *records[i] = vx_vec3{static_cast<float>(i % 7), 1.0f, 0.0f};
        }
    }

    // Three rounds over every box (a damping, a threshold force, a torque and a force each),
    // with a command of no lone target every 300 boxes and commands of no object among them.
    void queue_rounds(vx_physics_event_queue& queue)
    {
        for (int round = 0; round < 3; ++round)
        {
            for (int i = 0; i < boxes; ++i)
            {
                vx_physics_scene_object* object = objects[i];
                const float f = static_cast<float>((i * 7 + round * 13) % 23) - 11.0f;
                object->linear_damping = 0.01f * static_cast<float>(round + i % 4);
                object->angular_damping = 0.02f * static_cast<float>(round + 1);
                queue.push_event(vx_make_owned<scene_t::event_set_damping>(object));
                queue.push_event(vx_make_owned<scene_t::event_set_impulse_threshold>(
                    object, vx_vec3{f, 9.81f * object->mass, 0.5f * f}, records[i], vx_vec3{0.1f, 0, 0},
                    0.005f));
                queue.push_event(vx_make_owned<scene_t::event_set_torque>(object, vx_vec3{0.0f, f, 1.0f}));
                queue.push_event(vx_make_owned<scene_t::event_set_impulse>(
                    object, vx_vec3{f, 0, 1.0f / (1.0f + f * f)}, vx_vec3{0, 0.25f, 0}, round == 2));
                if ((round * boxes + i) % 300 == 0)
                    queue.push_event(
                        vx_make_owned<scene_t::event_set_gravity>(object, 9.0f + static_cast<float>(round)));
                if (i % 50 == 0)
                    queue.push_event(vx_make_owned<scene_t::event_set_torque>(nullptr, vx_vec3{1, 1, 1}));
            }
        }
    }

    scene_t scene;
    std::vector<vx_physics_scene_object*> objects;
    std::vector<vx_shared_ptr<vx_vec3>> records;
};

bool same_bits(const btVector3& a, const btVector3& b)
{
    return std::memcmp(&a, &b, sizeof(btScalar) * 3) == 0;
}

TEST(PhysicsEventLanes, ALongRunSharedOutByBodyEndsAsThePushOrderDoes)
{
    lane_world one_by_one;
    lane_world side_by_side;
    vx_physics_event_queue serial_queue;
    vx_physics_event_queue lane_queue;
    one_by_one.queue_rounds(serial_queue);
    side_by_side.queue_rounds(lane_queue);
    ASSERT_GT(lane_queue.size(), 2 * vx_physics_event_queue::lone_run_least);

    vx_worker_pool pool("event_lanes", 3);
    serial_queue.execute_events(one_by_one.scene);
    lane_queue.execute_events(side_by_side.scene, &pool);
    // The gravity commands cut the runs; the long ones between them ran side by side.
    EXPECT_EQ(serial_queue.last_side_by_side(), 0u);
    EXPECT_GT(lane_queue.last_side_by_side(), 2 * vx_physics_event_queue::lone_run_least);
    EXPECT_TRUE(lane_queue.empty());

    int woken = 0;
    for (int i = 0; i < lane_world::boxes; ++i)
    {
        SCOPED_TRACE(i);
        const btRigidBody& a = *one_by_one.objects[i]->body;
        const btRigidBody& b = *side_by_side.objects[i]->body;
        EXPECT_TRUE(same_bits(a.getTotalForce(), b.getTotalForce()));
        EXPECT_TRUE(same_bits(a.getTotalTorque(), b.getTotalTorque()));
        EXPECT_TRUE(same_bits(a.getGravity(), b.getGravity()));
        EXPECT_EQ(a.getLinearDamping(), b.getLinearDamping());
        EXPECT_EQ(a.getAngularDamping(), b.getAngularDamping());
        EXPECT_EQ(a.getActivationState(), b.getActivationState());
        EXPECT_EQ(std::memcmp(one_by_one.records[i].get(), side_by_side.records[i].get(), sizeof(vx_vec3)),
                  0);
        woken += i % 3 == 0 && a.getActivationState() != ISLAND_SLEEPING ? 1 : 0;
    }
    // The threshold forces woke sleeping boxes.
    EXPECT_GT(woken, 0);
}

TEST(PhysicsEventLanes, AShortRunOrNoPoolRunsOneByOne)
{
    lane_world world;
    vx_physics_event_queue queue;
    for (int i = 0; i < 100; ++i)
        queue.push_event(vx_make_owned<scene_t::event_set_torque>(world.objects[i], vx_vec3{1, 0, 0}));
    vx_worker_pool pool("event_lanes", 2);
    queue.execute_events(world.scene, &pool);
    EXPECT_EQ(queue.last_side_by_side(), 0u);

    world.queue_rounds(queue);
    queue.execute_events(world.scene);
    EXPECT_EQ(queue.last_side_by_side(), 0u);
}

} // namespace
