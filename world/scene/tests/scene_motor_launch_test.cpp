// The motor launch of our own and its dry twin, loaded from their rom files and run through the
// scene's own vehicle steps on the flat sea with fuel and batteries spent for real: the launch's
// battery starts its engine, which burns the diesel in its tank with air drawn down its intake
// pipe and exhaust sent up its stack, charges the battery through the generator on its shaft and
// drives the boat under its propeller; the dry twin turns only on its starter and stays behind.
#include "effects_audio/effects/sound_source.h"
#include "vehicle/components/c_scene_vehicle_component_electric.h"
#include "vehicle/components/c_scene_vehicle_component_engine.h"
#include "vehicle/components/c_scene_vehicle_component_water.h"
#include "world/scene/first_spawn_fill.h"
#include "world/scene/tests/scene_vehicle_pipeline_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

std::string launch_file_text(const char* name)
{
    std::ifstream in(std::filesystem::path(MV_SOURCE_DIR) / "rom/data/debris" / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct launch_parts
{
    c_scene_vehicle* vehicle = nullptr;
    c_scene_vehicle_component_engine* engine = nullptr;
    c_scene_vehicle_component_electric* battery = nullptr;
    c_scene_vehicle_component_electric* generator = nullptr;
    c_scene_vehicle_component_water* tank = nullptr;
    c_scene_vehicle_component_water* intake = nullptr;
};

launch_parts launch_parts_of(c_scene_vehicle& vehicle)
{
    launch_parts parts;
    parts.vehicle = &vehicle;
    parts.engine = pipeline_find_component<c_scene_vehicle_component_engine>(vehicle);
    for (const auto& owned : vehicle.bodies.at(0)->components)
    {
        if (auto* electric = owned->as_electric())
            (electric->is_kind(e_electric_kind::battery) ? parts.battery : parts.generator) = electric;
        if (auto* water = dynamic_cast<c_scene_vehicle_component_water*>(owned.get()))
        {
            if (water->sub_type() == static_cast<std::int32_t>(e_water_component_type::tank))
                parts.tank = water;
            else if (water->custom_name.view() == "Air Intake")
                parts.intake = water;
        }
    }
    return parts;
}

double diesel_of(const launch_parts& parts)
{
    return parts.tank->contained_volume.vol(e_fluid_type::diesel);
}

class SceneMotorLaunch : public scene_spent_supplies_fixture
{
};

TEST_F(SceneMotorLaunch, RunsOnItsDieselChargesItsBatteryAndLeavesTheDryTwinBehind)
{
    const launch_parts launch =
        launch_parts_of(add(1, launch_file_text("motor_launch.xml"), {30.0, 0.0, 0.0}, false, true));
    const launch_parts dry =
        launch_parts_of(add(2, launch_file_text("motor_launch_dry.xml"), {80.0, 0.0, 0.0}, false, true));
    first_spawn_stock_list stock;
    for (const launch_parts* parts : {&launch, &dry})
    {
        // The spawn's fill, as the server gives it: its tanks to their set levels.
        (void)first_spawn_fill_vehicle(*parts->vehicle, {}, stock);
        ASSERT_NE(parts->engine, nullptr);
        ASSERT_NE(parts->battery, nullptr);
        ASSERT_NE(parts->generator, nullptr);
        ASSERT_NE(parts->tank, nullptr);
        ASSERT_NE(parts->intake, nullptr);
        // The generator shares the engine's shaft; the intake reaches the engine through its pipe.
        ASSERT_NE(parts->engine->torque.network, nullptr);
        EXPECT_EQ(parts->generator->torque.network, parts->engine->torque.network);
        EXPECT_NE(parts->engine->air_port.network, nullptr);
        EXPECT_EQ(parts->engine->air_port.network, parts->intake->fluid_1.network);
        EXPECT_NE(parts->engine->fuel_port.network, nullptr);
        EXPECT_EQ(parts->battery->electric_a.network, parts->engine->electric.network);
        // Its spawn charge, less what the starter drew while the other launch loaded.
        EXPECT_LE(parts->battery->battery_level(), 0.5f);
        EXPECT_GT(parts->battery->battery_level(), 0.4f);
    }
    const double spawn_diesel = diesel_of(launch);
    EXPECT_GT(spawn_diesel, 0.0);
    EXPECT_EQ(diesel_of(dry), 0.0);

    bool finite = true;
    float dry_fastest = 0.0f;
    for (int t = 0; t < 1800; ++t)
    {
        tick();
        dry_fastest = std::max(dry_fastest, dry.engine->rps);
        finite = finite && std::isfinite(launch.engine->rps) &&
                 std::isfinite(launch.battery->battery_level()) && std::isfinite(diesel_of(launch));
    }
    EXPECT_TRUE(finite);

    EXPECT_GT(launch.engine->rps, 5.0f) << "runs on its diesel, past what the starter reaches";
    EXPECT_LT(diesel_of(launch), spawn_diesel);
    EXPECT_GT(launch.battery->battery_level(), 0.5f);
    EXPECT_LE(dry_fastest, 5.0f) << "the starter alone";

    const vx_vec3d at = launch.vehicle->transform.translation() - vx_vec3d{30.0, 0.0, 0.0};
    const vx_vec3d dry_at = dry.vehicle->transform.translation() - vx_vec3d{80.0, 0.0, 0.0};
    EXPECT_GT(std::hypot(at.x, at.z), std::hypot(dry_at.x, dry_at.z) + 10.0);
    EXPECT_GT(at.z, 10.0) << "bow first";
    EXPECT_LT(std::fabs(at.y), 1.0) << "afloat";
}

// The engine's layered source through the real load: silent at rest, looping while the engine
// runs, then its end part and idle once the diesel is gone; the world layers hear it exactly
// while it sounds, at its outer range times its volume.
TEST_F(SceneMotorLaunch, TheEnginesSoundLoopsWhileItRunsAndEndsWithItsFuel)
{
    const launch_parts launch =
        launch_parts_of(add(1, launch_file_text("motor_launch.xml"), {30.0, 0.0, 0.0}, false, true));
    first_spawn_stock_list stock;
    (void)first_spawn_fill_vehicle(*launch.vehicle, {}, stock);
    ASSERT_NE(launch.engine, nullptr);
    const sound_source& sound = launch.engine->running_sound;
    ASSERT_TRUE(sound.is_bound());
    ASSERT_EQ(sound.layer_count(), 3u);

    // Noise points the engine's source left this tick, near the launch.
    const auto engine_points = [&]
    {
        std::uint32_t n = 0;
        for (const world_noise_point& point : scene.layers.noise_points)
            n += std::fabs(point.reach - 60.0f * sound.volume) < 1e-4f && sound.volume > 0.0f ? 1u : 0u;
        return n;
    };
    bool looped = false;
    bool heard_while_looping = false;
    for (int t = 0; t < 600; ++t)
    {
        scene.layers.noise_points.clear_keeping_storage();
        tick();
        if (sound.state == e_sound_source_state::loop)
        {
            looped = true;
            heard_while_looping = heard_while_looping || engine_points() > 0;
        }
        // A started source is stepped in the same tick: the owner never leaves it at start.
        EXPECT_NE(sound.state, e_sound_source_state::start) << t;
    }
    ASSERT_TRUE(looped);
    EXPECT_TRUE(heard_while_looping);
    EXPECT_GT(launch.engine->rps, 5.0f);
    EXPECT_FLOAT_EQ(sound.level_fader().get(), 1.0f);
    EXPECT_GT(sound.intensity, 0.0f);

    // The fuel ends, and the battery with it (else the starter keeps turning the engine): the
    // engine slows, its sound ends and goes idle, and the layers stop hearing it.
    // The tank, the diesel already in its pipes, and the battery.
    const auto drain = [&]
    {
        launch.battery->set_battery_level(0.0f);
        for (c_fluid_contents* contents :
             {&launch.tank->contained_volume, &launch.engine->fuel_port.network->contents})
        {
            contents->vol(e_fluid_type::diesel) = 0.0f;
            contents->recompute_total();
        }
    };
    int idle_at = -1;
    for (int t = 0; t < 3000 && idle_at < 0; ++t)
    {
        drain();
        tick();
        if (sound.state == e_sound_source_state::idle)
            idle_at = t;
    }
    ASSERT_GE(idle_at, 0) << "rps " << launch.engine->rps;
    EXPECT_FLOAT_EQ(sound.level_fader().target, 0.0f);
    EXPECT_FLOAT_EQ(sound.loop_fader().target, 0.0f);
    for (int t = 0; t < 30; ++t)
    {
        scene.layers.noise_points.clear_keeping_storage();
        tick();
        EXPECT_EQ(sound.state, e_sound_source_state::idle);
        EXPECT_EQ(engine_points(), 0u);
    }
    EXPECT_FLOAT_EQ(sound.level_fader().get(), 0.0f);
}

} // namespace
