// Contact read-back of rigid bodies: the points a body asked for, in its own frame, with the
// impulse the solver applied, kept up to the body's cap.
#include "engine/physics/tests/physics_test_util.h"
#include "engine/physics/vx_physics_commands_state.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using BodyContactReadBack = PhysicsSceneFixture;

// A static 20 m slab whose top is at y = 0, centred on x = 30, clear of the default box.
vx_physics_scene_object_box* add_floor(vx_physics_scene& scene)
{
    return scene.create_box({30, -0.5, 0}, {10.0f, 0.5f, 10.0f}, 0.0f, 0, 0, false, false);
}

float impulse_sum(const vx_physics_scene_object& object)
{
    float sum = 0.0f;
    for (const vx_physics_body_contact& contact : object.body_contacts)
        sum += contact.impulse;
    return sum;
}

TEST_F(BodyContactReadBack, ALandingBoxReportsItsBottomPointsWithTheImpulseThatStoppedIt)
{
    add_floor(scene);
    const float mass = 2.0f;
    // Released with its bottom 5 m above the floor, and a second box that does not ask.
    auto* box = scene.create_box({30, 5.5, 0}, {0.5f, 0.5f, 0.5f}, mass, 0, 0, false, true);
    auto* quiet = scene.create_box({34, 5.5, 0}, {0.5f, 0.5f, 0.5f}, mass, 0, 0, false, true);
    scene.set_contact_read_back(box, 8);
    scene.execute_events();

    float landing_speed = 0.0f;
    int landing_tick = -1;
    for (int t = 0; t < 120 && landing_tick < 0; ++t)
    {
        landing_speed = std::fabs(box->linear_velocity.y);
        run_ticks(1);
        EXPECT_TRUE(quiet->body_contacts.empty());
        if (!box->body_contacts.empty())
            landing_tick = t;
    }
    ASSERT_GE(landing_tick, 0) << "the box never touched the floor";
    // About one second of fall.
    EXPECT_GT(landing_tick, 45);
    EXPECT_GT(landing_speed, 8.0f);

    for (const vx_physics_body_contact& contact : box->body_contacts)
    {
        // The bottom face in the box's frame, the floor pushing up, a static other side.
        EXPECT_NEAR(contact.local_point.y, -0.5f, 0.1f);
        EXPECT_LE(std::fabs(contact.local_point.x), 0.51f);
        EXPECT_LE(std::fabs(contact.local_point.z), 0.51f);
        EXPECT_NEAR(contact.point.y, 0.0, 0.1);
        EXPECT_NEAR(contact.normal.y, 1.0f, 1e-3f);
        EXPECT_GE(contact.impulse, 0.0f);
        EXPECT_EQ(contact.other_mass, 0.0f);
    }
    // The floor takes the box's momentum in the landing substep (no bounce).
    const float momentum = mass * landing_speed;
    EXPECT_GT(impulse_sum(*box), 0.5f * momentum);
    EXPECT_LT(impulse_sum(*box), 1.5f * momentum);

    // At rest the floor carries only the weight: m g / 60 a step.
    run_ticks(120);
    ASSERT_FALSE(box->body_contacts.empty());
    EXPECT_NEAR(impulse_sum(*box), mass * 10.0f / 60.0f, 0.1f);
    EXPECT_TRUE(quiet->body_contacts.empty());
}

TEST_F(BodyContactReadBack, TheOtherSideIsSeenFromTheAskingBodyWhicheverEndOfThePairItIs)
{
    struct pair_case
    {
        const char* what;
        float upper_mass;
        bool lower_asks;
    };
    const pair_case cases[] = {
        {"lower box asks", 3.0f, true},
        {"upper box asks", 3.0f, false},
    };
    for (const pair_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        vx_physics_scene local;
        local.init_world();
        add_floor(local);
        auto* lower = local.create_box({30, 0.5, 0}, {0.5f, 0.5f, 0.5f}, 1.0f, 0, 0, false, true);
        auto* upper = local.create_box({30, 1.5, 0}, {0.5f, 0.5f, 0.5f}, c.upper_mass, 0, 0, false, true);
        vx_physics_scene_object* asking = c.lower_asks ? lower : static_cast<vx_physics_scene_object*>(upper);
        local.set_contact_read_back(asking, 16);
        for (int t = 0; t < 60; ++t)
            local.tick_synchronous(nullptr, 60, true);
        ASSERT_FALSE(asking->body_contacts.empty());
        bool saw_other_box = false;
        for (const vx_physics_body_contact& contact : asking->body_contacts)
        {
            if (c.lower_asks && contact.other_mass == 0.0f)
                continue; // the floor under the lower box
            saw_other_box = true;
            // The face between the two boxes, pushed from the other box toward the asking one.
            EXPECT_NEAR(contact.point.y, 1.0, 0.15);
            EXPECT_NEAR(contact.local_point.y, c.lower_asks ? 0.5f : -0.5f, 0.15f);
            EXPECT_NEAR(contact.normal.y, c.lower_asks ? -1.0f : 1.0f, 1e-3f);
            EXPECT_FLOAT_EQ(contact.other_mass, c.lower_asks ? c.upper_mass : 1.0f);
        }
        EXPECT_TRUE(saw_other_box);
    }
}

TEST_F(BodyContactReadBack, PointsOverTheCapAreDroppedAndToldOnceAnInterval)
{
    physics_log_capture log;
    add_floor(scene);
    // A wide plank on the floor: four corner points, more at rest than its cap of 2.
    auto* plank = scene.create_box({30, 0.25, 0}, {2.0f, 0.25f, 0.5f}, 4.0f, 0, 0, false, true);
    scene.set_contact_read_back(plank, 2);
    auto* wide = scene.create_box({36, 0.25, 0}, {2.0f, 0.25f, 0.5f}, 4.0f, 0, 0, false, true);
    scene.set_contact_read_back(wide, 16);
    scene.execute_events();
    run_ticks(60);

    ASSERT_GT(wide->body_contacts.size(), 2u);
    EXPECT_EQ(plank->body_contacts.size(), 2u);
    EXPECT_GT(scene.registry().body_contacts_dropped(), 0u);
    // The storage is the cap's, reserved once.
    EXPECT_EQ(plank->body_contacts.capacity(), 2u);
    // The plank rests on two of its points: together they carry about its weight, 4 g / 60.
    EXPECT_GT(impulse_sum(*plank), 0.25f * 4.0f * 10.0f / 60.0f);

    // Sixty read-backs over the cap, one line.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("over their body's cap were dropped"), std::string::npos);
    run_ticks(static_cast<int>(physics_contact_cap_log_interval));
    EXPECT_EQ(log.lines.size(), 2u);

    // 0 stops the read-back and empties the list.
    scene.set_contact_read_back(plank, 0);
    run_ticks(1);
    EXPECT_TRUE(plank->body_contacts.empty());
    EXPECT_EQ(plank->contact_capacity, 0u);
}

TEST_F(BodyContactReadBack, CapacityIsBoundedAndAGoneBodyIsNeverRead)
{
    add_floor(scene);
    auto* box = scene.create_box({30, 0.5, 0}, {0.5f, 0.5f, 0.5f}, 1.0f, 0, 0, false, true);
    scene.set_contact_read_back(box, 100000);
    scene.execute_events();
    EXPECT_EQ(box->contact_capacity, physics_body_contact_limit);
    run_ticks(10);
    EXPECT_FALSE(box->body_contacts.empty());

    // Taken down while it reads: the next read-backs pass it by (ASan sees any stale read).
    scene.destroy_box(box);
    run_ticks(3);

    // Asked for after its destroy was queued: left alone.
    auto* late = scene.create_box({33, 0.5, 0}, {0.5f, 0.5f, 0.5f}, 1.0f, 0, 0, false, true);
    scene.execute_events();
    scene.destroy_box(late);
    scene.set_contact_read_back(late, 4);
    run_ticks(3);

    // Another body asking afterwards is read as before.
    auto* other = scene.create_box({27, 0.5, 0}, {0.5f, 0.5f, 0.5f}, 1.0f, 0, 0, false, true);
    scene.set_contact_read_back(other, 4);
    run_ticks(5);
    EXPECT_FALSE(other->body_contacts.empty());
}

} // namespace
