// The rudder launch of our own and its straight twin, loaded from their rom files and run through
// the scene's own vehicle steps on the flat sea with fuel and batteries spent for real: behind the
// propeller a rudder fed a constant 1 turns the launch while the twin's, fed 0, holds its course.
// On the deck a gyro reads the turn and a small wheel, driven by an electric motor, spins in the air.
#include "vehicle/components/c_scene_vehicle_component_gyro.h"
#include "vehicle/components/c_scene_vehicle_component_rudder.h"
#include "vehicle/components/c_scene_vehicle_component_wheel.h"
#include "vehicle/geometry/voxel_orientation_table.h"
#include "world/scene/first_spawn_fill.h"
#include "world/scene/tests/scene_vehicle_pipeline_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>

namespace
{

std::string rudder_launch_text(const char* name)
{
    std::ifstream in(std::filesystem::path(MV_SOURCE_DIR) / "rom/data/debris" / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct rudder_launch_parts
{
    c_scene_vehicle* vehicle = nullptr;
    c_scene_vehicle_component_rudder* rudder = nullptr;
    c_scene_vehicle_component_gyro* gyro = nullptr;
    c_scene_vehicle_component_wheel* wheel = nullptr;
};

rudder_launch_parts rudder_launch_parts_of(c_scene_vehicle& vehicle)
{
    return {&vehicle, pipeline_find_component<c_scene_vehicle_component_rudder>(vehicle),
            pipeline_find_component<c_scene_vehicle_component_gyro>(vehicle),
            pipeline_find_component<c_scene_vehicle_component_wheel>(vehicle)};
}

// The heading of the launch's forward (z) axis about the up axis, in degrees.
double heading_of(const c_scene_vehicle& vehicle)
{
    const vx_vec3d forward = vehicle.transform.column3(2);
    return std::atan2(forward.x, forward.z) * 180.0 / std::numbers::pi;
}

// How far the launch's starboard (x) axis is tipped out of level, in degrees.
double heel_of(const c_scene_vehicle& vehicle)
{
    return std::asin(std::clamp(vehicle.transform.column3(0).y, -1.0, 1.0)) * 180.0 / std::numbers::pi;
}

// The hull's face areas summed along the body's x axis: zero for a hull that is its own mirror
// image, as the water presses both sides alike.
double hull_sideways_area(const c_scene_vehicle& vehicle)
{
    double sum = 0.0;
    for (const hull_flat_face& face : vehicle.bodies.at(0)->compartments.sample_cache.faces)
        sum += static_cast<double>(face.area) * voxel_entry_unit_normal(face.entry).x;
    return sum;
}

double heading_change(double from, double to)
{
    double change = to - from;
    while (change > 180.0)
        change -= 360.0;
    while (change < -180.0)
        change += 360.0;
    return change;
}

class SceneRudderLaunch : public scene_spent_supplies_fixture
{
};

TEST_F(SceneRudderLaunch, TheRudderTurnsTheLaunchWhileTheStraightTwinHoldsItsCourse)
{
    const rudder_launch_parts turning = rudder_launch_parts_of(
        add(1, rudder_launch_text("rudder_launch.xml"), {30.0, 0.0, 0.0}, false, true));
    const rudder_launch_parts straight = rudder_launch_parts_of(
        add(2, rudder_launch_text("rudder_launch_straight.xml"), {90.0, 0.0, 0.0}, false, true));
    first_spawn_stock_list stock;
    for (const rudder_launch_parts* parts : {&turning, &straight})
    {
        (void)first_spawn_fill_vehicle(*parts->vehicle, {}, stock);
        ASSERT_NE(parts->rudder, nullptr);
        ASSERT_NE(parts->gyro, nullptr);
        ASSERT_NE(parts->wheel, nullptr);
        EXPECT_NE(parts->rudder->input_electric.network, nullptr);
        EXPECT_NE(parts->gyro->electric.network, nullptr);
        ASSERT_NE(parts->wheel->input_torque.network, nullptr);
        ASSERT_NE(parts->wheel->body, nullptr);
        EXPECT_NEAR(hull_sideways_area(*parts->vehicle), 0.0, 1e-3);
    }

    for (int t = 0; t < 300; ++t)
    {
        tick();
    }
    // Headings summed tick by tick, so that whole turns count.
    double last_turning = heading_of(*turning.vehicle);
    double last_straight = heading_of(*straight.vehicle);
    double turned = 0.0;
    double held = 0.0;
    const float first_angle = turning.wheel->prev_rotation;
    bool finite = true;
    for (int t = 0; t < 1800; ++t)
    {
        tick();
        const double now_turning = heading_of(*turning.vehicle);
        const double now_straight = heading_of(*straight.vehicle);
        turned += heading_change(last_turning, now_turning);
        held += heading_change(last_straight, now_straight);
        last_turning = now_turning;
        last_straight = now_straight;
        for (const rudder_launch_parts* parts : {&turning, &straight})
        {
            finite = finite && std::isfinite(parts->rudder->rotation) &&
                     std::isfinite(parts->gyro->outputs[2].value) &&
                     std::isfinite(parts->wheel->rotation_speed) &&
                     transform_is_finite(parts->vehicle->transform);
        }
    }
    EXPECT_TRUE(finite);

    // The launch pitches bow up under way, which leaves it little to right itself with: a hull
    // that is not its own mirror image, or weight off the centre line, heels it and the heeled
    // hull steers. The engine and its stacks sit to port and are balanced by ballast to starboard:
    // the straight twin runs level (a few degrees of list shows the ballast missing or misplaced)
    // and holds its course.
    EXPECT_GT(std::fabs(turned), 90.0);
    EXPECT_LT(std::fabs(held), 5.0);
    EXPECT_LT(std::fabs(heel_of(*straight.vehicle)), 0.5);

    EXPECT_FLOAT_EQ(turning.rudder->input_rotation, 1.0f);
    EXPECT_FLOAT_EQ(turning.rudder->rotation, 0.7f);
    EXPECT_FLOAT_EQ(straight.rudder->input_rotation, 0.0f);
    EXPECT_FLOAT_EQ(straight.rudder->rotation, 0.0f);

    // The gyro's yaw output opposes the turn about the up axis and outweighs the twin's.
    const double spin_up = turning.vehicle->bodies.at(0)->physics_object->angular_velocity.y;
    const float yaw = turning.gyro->outputs[2].value;
    EXPECT_LT(yaw * spin_up, 0.0);
    EXPECT_GT(std::fabs(yaw), std::fabs(straight.gyro->outputs[2].value));

    // The deck wheel turns with its shaft.
    const float speed = turning.wheel->rotation_speed;
    EXPECT_GT(std::fabs(speed), 1.0f);
    EXPECT_NEAR(speed, turning.wheel->input_torque.flow, std::fabs(speed) * 0.01f);
    EXPECT_NE(turning.wheel->prev_rotation, first_angle);
}

// The launches and the skiff are built as their own mirror image across the centre line: a corner
// block on one side that is not the mirror of its partner leaves the water pressing one side
// harder, and the boat heels and steers off its course.
TEST_F(SceneRudderLaunch, TheLaunchHullsAreTheirOwnMirrorImage)
{
    std::uint32_t id = 1;
    for (const char* name : {"rudder_launch.xml", "rudder_launch_straight.xml", "motor_launch.xml",
                             "motor_launch_dry.xml", "skiff.xml"})
    {
        c_scene_vehicle& vehicle = add(id, rudder_launch_text(name), {40.0 * id, 0.0, 0.0}, false, true);
        ++id;
        EXPECT_NEAR(hull_sideways_area(vehicle), 0.0, 1e-3) << name;
    }
}

} // namespace
