// A vehicle of our own with a battery, an engine whose starter it powers, a generator on the
// engine's shaft and a heater, loaded from its file text and run through the scene's own vehicle
// steps with the real container, its "vehicle_tick" workers and the physics scene (run under
// ThreadSanitizer): the generator charges the battery, the heater warms the world around it, and
// a twin whose battery starts flat never starts.
#include "vehicle/components/c_scene_vehicle_component_electric.h"
#include "vehicle/components/c_scene_vehicle_component_engine.h"
#include "vehicle/components/c_scene_vehicle_component_heater.h"
#include "world/scene/tests/scene_vehicle_pipeline_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

// Engine at the origin, shaft along +z into the generator (turned to face it); the battery and
// the heater beside it, joined to the starter's and the generator's electric nodes.
std::string electric_pipeline_vehicle(float spawn_charge)
{
    const std::string r = "r=\"1,0,0,0,1,0,0,0,1\"";
    const std::string back = "r=\"-1,0,0,0,1,0,0,0,-1\"";
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<vehicle data_version="3">
	<bodies>
		<body unique_id="1">
			<components>
				<c d="engine"><o )" +
           r + R"(><vp/></o></c>
				<c d="generator_small"><o )" +
           back + R"(><vp z="1"/></o></c>
				<c d="battery_small"><o )" +
           r + " spawn_charge=\"" + std::to_string(spawn_charge) + R"("><vp x="3"/></o></c>
				<c d="heater"><o )" +
           r + R"(><vp x="-3"/></o></c>
			</components>
		</body>
	</bodies>
	<logic_node_links>
		<logic_node_link type="4"><voxel_pos_0 x="3"/><voxel_pos_1 y="1"/></logic_node_link>
		<logic_node_link type="4"><voxel_pos_0 x="3"/><voxel_pos_1 z="1"/></logic_node_link>
		<logic_node_link type="4"><voxel_pos_0 x="3"/><voxel_pos_1 x="-3"/></logic_node_link>
	</logic_node_links>
</vehicle>
)";
}

class SceneElectricParts : public scene_vehicle_pipeline_fixture
{
protected:
    // Batteries run down here; fuel does not.
    void SetUp() override
    {
        scene_vehicle_pipeline_fixture::SetUp();
        game_settings_get().infinite_batteries = false;
        game_settings_get().infinite_fuel = true;
        game_settings_get().engine_overheating = false;
    }
};

struct electric_rig
{
    c_scene_vehicle* vehicle = nullptr;
    c_scene_vehicle_component_engine* engine = nullptr;
    c_scene_vehicle_component_electric* generator = nullptr;
    c_scene_vehicle_component_electric* battery = nullptr;
    c_scene_vehicle_component_heater* heater = nullptr;
};

electric_rig electric_rig_of(c_scene_vehicle& vehicle)
{
    electric_rig rig;
    rig.vehicle = &vehicle;
    rig.engine = pipeline_find_component<c_scene_vehicle_component_engine>(vehicle);
    rig.heater = pipeline_find_component<c_scene_vehicle_component_heater>(vehicle);
    for (const auto& owned : vehicle.bodies.at(0)->components)
    {
        if (auto* electric = owned->as_electric())
            (electric->is_kind(e_electric_kind::battery) ? rig.battery : rig.generator) = electric;
    }
    return rig;
}

TEST_F(SceneElectricParts, GeneratorChargesTheBatteryThatStartedItsEngineAndTheHeaterWarmsTheWorld)
{
    std::vector<electric_rig> rigs;
    std::uint32_t id = 1;
    for (const float spawn_charge : {0.5f, 0.0f})
    {
        electric_rig rig =
            electric_rig_of(add(id, electric_pipeline_vehicle(spawn_charge), {60.0 * id, 20.0, 0.0}));
        ++id;
        ASSERT_NE(rig.engine, nullptr);
        ASSERT_NE(rig.generator, nullptr);
        ASSERT_NE(rig.battery, nullptr);
        ASSERT_NE(rig.heater, nullptr);
        ASSERT_NE(rig.battery->electric_a.network, nullptr);
        EXPECT_EQ(rig.battery->electric_a.network, rig.generator->electric_a.network);
        EXPECT_EQ(rig.battery->electric_a.network, rig.engine->electric.network);
        EXPECT_EQ(rig.battery->electric_a.network, rig.heater->electric.network);
        ASSERT_NE(rig.generator->torque.network, nullptr);
        EXPECT_EQ(rig.generator->torque.network, rig.engine->torque.network) << "on the engine's shaft";
        EXPECT_FLOAT_EQ(rig.battery->battery_level(), spawn_charge);
        rig.engine->input_on_off.value = true;
        rig.engine->input_1_axis.value = 1.0f;
        rigs.push_back(rig);
    }
    const electric_rig& running = rigs[0];
    const electric_rig& flat = rigs[1];

    bool finite = true;
    float lowest = 1.0f;
    for (int t = 1; t <= 900; ++t)
    {
        if (t == 120)
        {
            for (const electric_rig& rig : rigs)
                rig.engine->input_on_off.value = false;
        }
        if (t == 300)
        {
            for (const electric_rig& rig : rigs)
                rig.heater->input_on_off.value = true;
        }
        tick();
        lowest = std::min(lowest, running.battery->battery_level());
        for (const electric_rig& rig : rigs)
            finite = finite && std::isfinite(rig.battery->electric_a.p_charge) &&
                     std::isfinite(rig.generator->rotations_per_second) &&
                     std::isfinite(rig.heater->heat_factor);
    }
    EXPECT_TRUE(finite);

    // The starter ran on the battery, the engine kept running and its generator put back more.
    EXPECT_LT(lowest, 0.5f) << "the starter drew from the battery";
    EXPECT_GT(running.engine->rps, 5.0f);
    EXPECT_GT(running.generator->rotations_per_second, 1.0f);
    EXPECT_GT(running.generator->output_value.value, 0.0f);
    EXPECT_GT(running.battery->battery_level(), 0.5f);
    EXPECT_LE(running.battery->battery_level(), 1.0f);
    EXPECT_GT(running.heater->heat_factor, 0.5f);
    EXPECT_TRUE(running.heater->holds_heat_source());

    // Nothing turned the flat twin's starter: no speed, no charge, no heat.
    EXPECT_LT(flat.engine->rps, 0.1f);
    EXPECT_EQ(flat.battery->battery_level(), 0.0f);
    EXPECT_EQ(flat.heater->heat_factor, 0.0f);
    EXPECT_FALSE(flat.heater->holds_heat_source());

    // The warm heater raises the temperature around it, and only around it.
    ASSERT_EQ(scene.layers.heat_sources.size(), 1u);
    const vx_vec3d warm = scene.layers.heat_sources.at(0)->position;
    // The rig sank: around it the sea's temperature, not the air's.
    const float air = ambient_temperature_at(warm, scene.climate, false);
    EXPECT_GT(scene.vehicle_services.temperature_at(warm), air + 0.5f * 40.0f);
    const vx_vec3d above = warm + vx_vec3d{0.0, 100.0, 0.0};
    EXPECT_FLOAT_EQ(scene.vehicle_services.temperature_at(above),
                    ambient_temperature_at(above, scene.climate, false));

    // Switched off it cools; its source leaves the layers at their next tick after it lets go.
    running.heater->input_on_off.value = false;
    int ticks = 0;
    while (running.heater->holds_heat_source() && ticks < 2000)
    {
        tick();
        ++ticks;
    }
    EXPECT_FALSE(running.heater->holds_heat_source());
    tick_world_layers();
    EXPECT_EQ(scene.layers.heat_sources.size(), 0u);
    EXPECT_FLOAT_EQ(scene.vehicle_services.temperature_at(warm), air);
}

} // namespace
