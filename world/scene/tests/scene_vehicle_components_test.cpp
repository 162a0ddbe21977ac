// Vehicles of our own with an engine, a gearbox, a torque meter and a clutch, run through the
// scene's own vehicle steps with the real container, its "vehicle_tick" workers and the physics
// scene (run under ThreadSanitizer).
#include "definitions/definition_folder.h"
#include "definitions/text_table.h"
#include "effects_audio/sound_bank/c_sound_bank.h"
#include "engine/core/vx_log_output.h"
#include "engine/physics/vx_physics_scene.h"
#include "net/messages/byte_array_compression.h"
#include "net/messages/network_roles.h"
#include "settings/c_game_settings.h"
#include "vehicle/components/c_scene_vehicle_component_engine.h"
#include "vehicle/components/c_scene_vehicle_component_torque.h"
#include "world/scene/c_scene.h"
#include "world/scene/tests/scene_vehicle_pipeline_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Engine, gearbox, meter and clutch in a row along +z; the meter's speed drives the clutch.
std::string component_pipeline_vehicle(int gear_ratio)
{
    // An identity rotation shared by all four parts, so that their shafts line up along the row.
    const char* r = "r=\"1,0,0,0,1,0,0,0,1\"";
    return std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<vehicle data_version="3">
	<bodies>
		<body unique_id="1">
			<components>
				<c d="engine"><o )") +
           r + R"(><vp/></o></c>
				<c d="torque_gearbox"><o )" +
           r + " gear_ratio_1=\"" + std::to_string(gear_ratio) + R"("><vp z="1"/></o></c>
				<c d="torque_meter"><o )" +
           r + R"(><vp z="2"/></o></c>
				<c d="torque_clutch"><o )" +
           r + R"(><vp z="3"/></o></c>
			</components>
		</body>
	</bodies>
	<logic_node_links>
		<logic_node_link type="1"><voxel_pos_0 z="2"/><voxel_pos_1 z="3"/></logic_node_link>
	</logic_node_links>
</vehicle>
)";
}

class SceneVehicleComponents : public scene_vehicle_pipeline_fixture
{
protected:
    void SetUp() override
    {
        scene_vehicle_pipeline_fixture::SetUp();
        // The vehicle has no fuel tank, so the engine could not keep running without this.
        game_settings_get().infinite_fuel = true;
        // Off, so that a long run cannot start a fire; the test turns it on at its end.
        game_settings_get().engine_overheating = false;
    }

    // The drive vehicle with that gear ratio on its gearbox.
    c_scene_vehicle& add(std::uint32_t id, int gear_ratio, const vx_vec3d& at)
    {
        // The base's name is needed because this add hides the one that takes the text.
        return scene_vehicle_pipeline_fixture::add(id, component_pipeline_vehicle(gear_ratio), at);
    }
};

// Runs two vehicles that differ only in gear setting for 600 ticks, then checks speeds, saved text
// and fire on the same engines.
TEST_F(SceneVehicleComponents, EnginesStartRunAndTurnTheirShaftsThroughGears)
{
    c_scene_vehicle& halved = add(1, 5, {0.0, 20.0, 0.0});
    c_scene_vehicle& reversed = add(2, 0, {40.0, 20.0, 0.0});
    struct parts
    {
        c_scene_vehicle_component_engine* engine;
        c_scene_vehicle_component_torque* gearbox;
        c_scene_vehicle_component_torque* meter;
        c_scene_vehicle_component_torque* clutch;
    };
    std::vector<parts> vehicles;
    for (c_scene_vehicle* vehicle : {&halved, &reversed})
    {
        parts p{pipeline_find_component<c_scene_vehicle_component_engine>(*vehicle), nullptr, nullptr,
                nullptr};
        // Sorts the torque parts by kind; whatever is neither gearbox nor meter is taken for the
        // clutch, which fits this vehicle's three.
        for (const auto& owned : vehicle->bodies.at(0)->components)
        {
            if (auto* torque = owned->as_torque())
            {
                (torque->kind() == c_scene_vehicle_component_torque::e_kind::gearbox ? p.gearbox
                 : torque->kind() == c_scene_vehicle_component_torque::e_kind::meter ? p.meter
                                                                                     : p.clutch) = torque;
            }
        }
        ASSERT_NE(p.engine, nullptr);
        ASSERT_NE(p.gearbox, nullptr);
        ASSERT_NE(p.meter, nullptr);
        ASSERT_NE(p.clutch, nullptr);
        ASSERT_NE(p.engine->torque.network, nullptr) << "the engine's shaft meets the gearbox";
        ASSERT_NE(p.meter->torque_1.network, nullptr);
        // The gearbox divides the row into two networks. If both sides were one network, they
        // could not turn at different speeds.
        EXPECT_NE(p.engine->torque.network, p.meter->torque_1.network);
        p.engine->input_on_off.value = true;
        p.engine->input_1_axis.value = 1.0f;
        vehicles.push_back(p);
    }

    // The three flags gather the result over all ticks, so a failure is reported once and not
    // hundreds of times.
    bool sonar_every_tick = true;
    bool sound_points_on_sampling_ticks = true;
    bool clutch_follows_the_meter = true;
    for (int t = 1; t <= 600; ++t)
    {
        // The on/off input is held for the first 59 ticks and released here, so the speeds checked
        // at the end are those of engines that kept running without it.
        if (t == 60)
        {
            for (const parts& p : vehicles)
                p.engine->input_on_off.value = false;
        }
        tick();
        // The layer-list step of this tick moved the counter before the vehicles ran.
        const bool sampling = scene.layers.noise_counter == 0;
        // Two entries are expected after every tick, matching the two vehicles, whether or not the
        // tick is a sampling one.
        sonar_every_tick = sonar_every_tick && scene.layers.tick_list.size() == 2;
        // Points age in the world layers' step, so this tick's are those of age 0.
        std::uint32_t fresh = 0;
        for (const world_noise_point& point : scene.layers.noise_points)
            fresh += point.age == 0 ? 1u : 0u;
        // Works in both directions: a sampling tick needs at least two new points, and any other
        // tick must have fewer. The ticks up to 60 are left out.
        if (t > 60)
            sound_points_on_sampling_ticks = sound_points_on_sampling_ticks && (fresh >= 2) == sampling;
        // The meter of the reversed vehicle reads below zero, so its clutch stays at 0. A reading
        // of 0.4 would pass unchanged and one of 3 would give 1.
        for (const parts& p : vehicles)
            // The clutch holds its engagement in its range, 0 to 1.
            clutch_follows_the_meter =
                clutch_follows_the_meter &&
                p.clutch->input_float_1.value == std::clamp(p.meter->output_float_1.value, 0.0f, 1.0f);
    }
    EXPECT_TRUE(sonar_every_tick);
    EXPECT_TRUE(sound_points_on_sampling_ticks);
    EXPECT_TRUE(clutch_follows_the_meter);

    for (std::size_t i = 0; i < vehicles.size(); ++i)
    {
        const parts& p = vehicles[i];
        SCOPED_TRACE(i);
        EXPECT_GT(p.engine->rps, 0.8f * p.engine->rps_limit);
        EXPECT_LT(p.engine->rps, 1.3f * p.engine->rps_limit);
        const float engine_speed = p.gearbox->torque_1.flow;
        // With the gearbox's first side at 10, the halved vehicle's meter should read 5 and the
        // reversed one's -10.
        const float expected = i == 0 ? 0.5f * engine_speed : -engine_speed;
        // The tolerance is 5 percent of the expected value. It uses the absolute value, since a
        // negative tolerance could not be met by the reversed vehicle.
        EXPECT_NEAR(p.meter->output_float_1.value, expected, 0.05f * std::fabs(expected));
    }

    // The hover text lists the engine's ports; its record holds numbers only.
    const vx_string hover =
        vehicles[0].engine->format_value(0.0f, 2, vehicle_settings_of(game_settings_get()));
    EXPECT_NE(hover.view().find("###0Shaft###1"), std::string_view::npos);
    EXPECT_NE(hover.view().find("###0RPS###1"), std::string_view::npos);
    // Writes the running engine to XML, so the saved numbers come from a simulated state and not
    // from starting values.
    vx_archive archive(e_archive_mode::xml, true);
    archive.serialise_child(
        archive.root(), "c",
        [&](vx_xml_node* element) { vehicles[0].engine->serialise(5, archive, element); }, false);
    vx_array<std::uint8_t> bytes;
    ASSERT_TRUE(archive.copy_output(bytes));
    const std::string record(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    EXPECT_NE(record.find(" rps=\""), std::string::npos) << record;
    EXPECT_NE(record.find(" temp=\""), std::string::npos) << record;
    // Looks through the whole text, so a bad number in any field of the record is caught.
    EXPECT_EQ(record.find("nan"), std::string::npos) << record;
    EXPECT_EQ(record.find("inf"), std::string::npos) << record;

    // A damaged engine with both settings on sets its body on fire.
    game_settings_get().engine_overheating = true;
    game_settings_get().difficulty.vehicle_damage = true;
    EXPECT_TRUE(halved.bodies.at(0)->fires.empty());
    // The damage comes after the overheating and damage settings are on, and one tick must be
    // enough for the fire.
    vehicles[0].engine->set_damage(1);
    tick();
    EXPECT_FALSE(halved.bodies.at(0)->fires.empty());
    // The fire has moved from the scene's pending list to the body within the same tick.
    EXPECT_TRUE(scene.vehicles.pending_component_fires.empty());
    // The other engine runs under the same settings but is undamaged, so its body must not burn.
    EXPECT_TRUE(reversed.bodies.at(0)->fires.empty());
}

} // namespace
