// The scene's fixed world object as the other side of the bogie sliders: a bogie put on the
// scene's rails by the scene's own vehicle step stays on its rail under a sideways push and
// gravity, across a segment change, and the object leaves with the physics world after the
// sliders that name it.
#include "engine/physics/vx_physics_constraint.h"
#include "engine/physics/vx_physics_registry.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "net/messages/network_roles.h"
#include "vehicle/components/c_scene_vehicle_component_train.h"
#include "vehicle/scene/tests/train_component_fixture.h"
#include "world/scene/c_scene.h"
#include "world/scene/tests/vehicle_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace
{

// The bogie's height above the rails: the default "wheel_suspension_height".
constexpr double bogie_height = 1.0;

class SceneTrainAnchor : public testing::Test
{
protected:
    void SetUp() override
    {
        network_roles_reset_for_tests();
        set_network_roles(true, true);
        scene = std::make_unique<c_scene>();
        scene->physics.init_world();
        // Straight rails along x: 0 -- 1 -- 2, 10 m each.
        for (const double x : {0.0, 10.0, 20.0})
            scene->paths.add_node({x, 0.0, 0.0});
        scene->paths.add_edge(0, 1);
        scene->paths.add_edge(1, 2);
        scene->paths.update_edges();

        vehicle_local_entry* entry = add_ready_vehicle(scene->vehicles, 7, {0.0, 0.0, 0.0});
        ASSERT_NE(entry, nullptr);
        vehicle = entry->vehicle.get();
        c_scene_vehicle_body& body = *vehicle->bodies.at(0);
        // A static hull well above the rails: only its rotation matters to the re-rail probe.
        body.physics_object = scene->physics.create_box({10.0, 8.0, 0.0}, vx_vec3(0.125f, 0.125f, 0.125f),
                                                        0.0f, 0, 0, false, false);
        train = add_train_component(*vehicle, body);
        ASSERT_NE(train, nullptr);
    }

    void TearDown() override
    {
        if (scene != nullptr)
            forget_physics();
        scene.reset();
        network_roles_reset_for_tests();
    }

    // The physics scene owns the boxes and sliders; the vehicle only points at them.
    void forget_physics()
    {
        vehicle->wait_body_tasks();
        for (const vx_owned_ptr<c_scene_vehicle_body>& body : vehicle->bodies)
            body->physics_object = nullptr;
        train->bogie = nullptr;
        train->track_slider = nullptr;
    }

    // A bogie box turned over (its local -y axis up, as the re-rail probe wants) with its
    // wheels on the rail at x.
    void place_bogie(double x)
    {
        train->bogie = scene->physics.create_box({x, bogie_height, 0.0}, vx_vec3(0.5f, 0.25f, 0.5f), 10.0f, 0,
                                                 0, false, true);
        vx_mat4d turned;
        turned.set_rotation_x(std::acos(-1.0));
        turned.set_translation({x, bogie_height, 0.0});
        scene->physics.set_transform(train->bogie, turned);
        scene->physics.execute_events();
    }

    // World-tick steps 1 and 33 (the vehicles), then the queued commands.
    void tick_vehicles()
    {
        c_scene_tick_arguments arguments;
        arguments.network_tick = ++network_tick;
        c_scene_tick_state state{arguments, {}, 1, true, true};
        scene->run_tick_step(1, state);
        scene->run_tick_step(33, state);
        vehicle->wait_body_tasks();
        scene->physics.execute_events();
    }

    // One physics tick with a sideways force on the bogie.
    void step_pushed(float sideways)
    {
        scene->physics.apply_impulse(train->bogie, vx_vec3(0.0f, 0.0f, sideways), vx_vec3(), true);
        scene->physics.execute_events();
        scene->physics.step(0, 1, true);
        scene->physics.read_back();
    }

    [[nodiscard]] vx_vec3d bogie_position() const { return train->bogie->get_transform().translation(); }

    std::unique_ptr<c_scene> scene;
    c_scene_vehicle* vehicle = nullptr;
    c_scene_vehicle_component_train* train = nullptr;
    std::uint64_t network_tick = 0;
};

struct hold_case
{
    const char* name;
    // True: the scene's vehicle step re-rails the bogie; false: the slider is made against no
    // object, as the step did while the scene passed none.
    bool through_scene;
    bool held;
};

class SceneTrainAnchorHold : public SceneTrainAnchor, public testing::WithParamInterface<hold_case>
{
};

TEST_P(SceneTrainAnchorHold, ASliderAgainstTheFixedObjectKeepsTheBogieOnItsRail)
{
    const hold_case& test = GetParam();
    place_bogie(5.0);
    if (test.through_scene)
        tick_vehicles();
    else
        vehicle->set_train_connector(&scene->physics, nullptr, true, train->voxel_position, {0.0, 0.0, 0.0},
                                     vx_vec3(1.0f, 0.0f, 0.0f), 1);
    scene->physics.execute_events();
    ASSERT_NE(train->track_slider, nullptr);
    EXPECT_EQ(train->track_slider->object_a, train->bogie);
    EXPECT_EQ(train->track_slider->object_b, test.held ? scene->physics.default_box() : nullptr);
    EXPECT_EQ(train->track_slider->constraint != nullptr, test.held);
    EXPECT_EQ(train->track_from, test.through_scene ? 0 : -1);

    // Half a second of 200 N sideways on 10 kg, with gravity.
    for (int i = 0; i < 30; ++i)
        step_pushed(200.0f);
    const vx_vec3d at = bogie_position();
    if (test.held)
    {
        EXPECT_NEAR(at.x, 5.0, 0.01);
        EXPECT_NEAR(at.y, bogie_height, 0.01);
        EXPECT_NEAR(at.z, 0.0, 0.01);
        // Still turned over: its local y axis points down.
        EXPECT_NEAR(train->bogie->get_transform().m[5], -1.0, 1e-3);
    }
    else
    {
        EXPECT_GT(at.z, 1.0);
        EXPECT_LT(at.y, bogie_height - 0.5);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SceneTrainAnchorHold,
                         testing::Values(hold_case{"ReRailedByTheScene", true, true},
                                         hold_case{"WithoutAnObjectItDrifts", false, false}),
                         [](const testing::TestParamInfo<hold_case>& info)
                         { return std::string(info.param.name); });

TEST_F(SceneTrainAnchor, TheBogieRunsOntoTheNextSegmentAndStaysHeld)
{
    place_bogie(8.0);
    tick_vehicles();
    ASSERT_NE(train->track_slider, nullptr);
    vx_physics_constraint* first = train->track_slider;
    scene->physics.set_linear_velocity(train->bogie, vx_vec3(6.0f, 0.0f, 0.0f));
    // A second at 6 m/s along the rail, pushed sideways, the scene's vehicle step every tick.
    for (int i = 0; i < 60; ++i)
    {
        step_pushed(200.0f);
        tick_vehicles();
    }
    const vx_vec3d at = bogie_position();
    EXPECT_GT(at.x, 12.0);
    EXPECT_NEAR(at.y, bogie_height, 0.01);
    EXPECT_NEAR(at.z, 0.0, 0.01);
    EXPECT_EQ(train->track_from, 1);
    EXPECT_EQ(train->track_to, 2);
    ASSERT_NE(train->track_slider, nullptr);
    EXPECT_NE(train->track_slider, first);
    EXPECT_EQ(train->track_slider->object_b, scene->physics.default_box());
    EXPECT_NE(train->track_slider->constraint, nullptr);
    // The first slider went before the second was made: one left.
    EXPECT_EQ(scene->physics.registry().list<e_physics_list::slider_constraints>().size(), 1u);
}

// Notes whether the sliders were gone when the fixed object went.
struct anchor_watch
{
    bool destroyed = false;
    std::size_t sliders_left = 0;
};

void on_anchor_destroyed(void* user, vx_physics_scene& physics, vx_physics_scene_object&)
{
    auto& watch = *static_cast<anchor_watch*>(user);
    watch.destroyed = true;
    watch.sliders_left = physics.registry().list<e_physics_list::slider_constraints>().size();
}

TEST_F(SceneTrainAnchor, TheFixedObjectLeavesWithThePhysicsWorldAfterItsSliders)
{
    place_bogie(5.0);
    tick_vehicles();
    ASSERT_NE(train->track_slider, nullptr);
    ASSERT_NE(train->track_slider->constraint, nullptr);
    step_pushed(200.0f);
    anchor_watch watch;
    scene->physics.default_box()->add_destroy_callback(&watch, &on_anchor_destroyed);

    // Ticks and steps keep it.
    tick_vehicles();
    step_pushed(200.0f);
    EXPECT_FALSE(watch.destroyed);

    forget_physics();
    scene.reset();
    EXPECT_TRUE(watch.destroyed);
    EXPECT_EQ(watch.sliders_left, 0u);
}

} // namespace
