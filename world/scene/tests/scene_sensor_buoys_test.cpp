// The sensor buoy and the locator buoy of our own data through the real load and the scene's
// vehicle steps, 100 m apart: the locator pulses every 10 ticks on the buoy's transponder, the
// radar finds the buoy and the laser range finder its mast, and the buoy's own sensors read where it floats.
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/components/c_scene_vehicle_component_logic_gate.h"
#include "world/scene/tests/debris_text.h"
#include "world/scene/tests/scene_vehicle_pipeline_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

c_scene_vehicle_component_logic_gate* sensor_block(c_scene_vehicle& vehicle, const char* definition_name)
{
    for (const auto& owned : vehicle.bodies.at(0)->components)
    {
        auto* block = owned->as_logic_gate();
        if (block != nullptr && block->definition != nullptr &&
            block->definition->file_name.view() == definition_name)
            return block;
    }
    return nullptr;
}

using SceneSensorBuoys = scene_vehicle_pipeline_fixture;

TEST_F(SceneSensorBuoys, TheLocatorHearsTheBuoyAndTheRadarSeesIt)
{
    c_scene_vehicle& buoy = add(1, debris_text("sensor_buoy.xml"), {300.0, 0.0, 100.0}, false, 1);
    c_scene_vehicle& locator_buoy = add(2, debris_text("locator_buoy.xml"), {300.0, 0.0, 0.0}, false, 1);
    c_scene_vehicle_component_logic_gate* locator = sensor_block(locator_buoy, "sensor_transponder_locator");
    c_scene_vehicle_component_logic_gate* radar = sensor_block(locator_buoy, "sensor_radar");
    c_scene_vehicle_component_logic_gate* laser = sensor_block(locator_buoy, "sensor_laser_distance");
    c_scene_vehicle_component_logic_gate* altimeter = sensor_block(buoy, "sensor_altimeter");
    c_scene_vehicle_component_logic_gate* gps = sensor_block(buoy, "sensor_gps");
    c_scene_vehicle_component_logic_gate* physics = sensor_block(buoy, "sensor_physics");
    ASSERT_NE(locator, nullptr);
    ASSERT_NE(radar, nullptr);
    ASSERT_NE(laser, nullptr);
    ASSERT_NE(altimeter, nullptr);
    ASSERT_NE(gps, nullptr);
    ASSERT_NE(physics, nullptr);

    std::vector<int> pulses;
    int radar_ticks = 0;
    // The range finder's beam is a line and the buoys rock: it finds the mast on some ticks.
    std::vector<float> laser_hits;
    for (int t = 0; t < 300; ++t)
    {
        tick();
        tick_world_layers();
        if (locator->output_bool.value)
            pulses.push_back(t);
        radar_ticks += radar->output_bool.value ? 1 : 0;
        if (laser->output_float_1.value < 500.0f)
            laser_hits.push_back(laser->output_float_1.value);
    }
    ASSERT_GE(pulses.size(), 25u);
    for (std::size_t i = 1; i < pulses.size(); ++i)
        EXPECT_EQ(pulses.at(i) - pulses.at(i - 1), 10) << i;
    EXPECT_GT(radar_ticks, 250);
    const vx_vec3d buoy_at = buoy.bodies.at(0)->physics_object->get_transform().translation();
    const vx_vec3d locator_at = locator_buoy.bodies.at(0)->physics_object->get_transform().translation();
    EXPECT_NEAR(radar->output_float_1.value, (buoy_at - locator_at).length(), 3.0);
    ASSERT_FALSE(laser_hits.empty());
    for (float distance : laser_hits)
        EXPECT_NEAR(distance, 100.0f, 3.0f);
    EXPECT_NEAR(altimeter->output_float_1.value, 0.0f, 1.5f);
    EXPECT_NEAR(gps->output_float_1.value, buoy_at.x, 2.0);
    EXPECT_NEAR(gps->output_float_2.value, buoy_at.z, 2.0);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(physics->output_composite.value.channels[i],
                    buoy_at.x * (i == 0) + buoy_at.y * (i == 1) + buoy_at.z * (i == 2), 3.0)
            << i;
}

} // namespace
