// The radio buoys and the sounding rocket of our own data through the real load and the scene's
// vehicle steps: two buoys 1000 m apart pair on channel 3 at the strength the ranges give, the
// transmitter's no-sleep part reaches its vehicle, and the rocket ignites the tick after its gate,
// pushes flatly until its one shared charge is spent and climbs on it.
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/bodies/c_vehicle_machine_islands.h"
#include "vehicle/components/c_scene_vehicle_component_rx.h"
#include "vehicle/components/c_scene_vehicle_component_solid_rocket.h"
#include "world/scene/tests/debris_text.h"
#include "world/scene/tests/fake_scene_session.h"
#include "world/scene/tests/scene_vehicle_pipeline_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

c_scene_vehicle_component_solid_rocket* rocket_part(c_scene_vehicle& vehicle, const char* definition_name)
{
    for (const auto& owned : vehicle.bodies.at(0)->components)
    {
        auto* part = owned->as_solid_rocket();
        if (part != nullptr && part->definition != nullptr &&
            part->definition->file_name.view() == definition_name)
            return part;
    }
    return nullptr;
}

double vehicle_height(const c_scene_vehicle& vehicle)
{
    return vehicle.bodies.at(0)->physics_object->get_transform().translation().y;
}

using SceneRadioRocket = scene_vehicle_pipeline_fixture;

TEST_F(SceneRadioRocket, BuoysAThousandMetresApartPairOnTheirChannel)
{
    c_scene_vehicle& listener = add(1, debris_text("radio_buoy_rx.xml"), {0.0, 0.0, 0.0}, false, 1);
    c_scene_vehicle& sender = add(2, debris_text("radio_buoy_tx.xml"), {0.0, 0.0, 1000.0}, false, 1);
    auto* heard = pipeline_find_component<c_scene_vehicle_component_rx>(listener);
    auto* sending = pipeline_find_component<c_scene_vehicle_component_rx>(sender);
    ASSERT_NE(heard, nullptr);
    ASSERT_NE(sending, nullptr);
    EXPECT_EQ(scene.radios.size(), 2u);
    EXPECT_FALSE(listener.has_no_sleep_component);
    EXPECT_TRUE(sender.has_no_sleep_component);
    // The rod stands on each antenna.
    EXPECT_NE(heard->antenna_body, nullptr);
    EXPECT_NE(heard->antenna_joint, nullptr);

    for (int t = 0; t < 60; ++t)
        tick();
    EXPECT_EQ(sending->radio_record.channel, 3);
    EXPECT_EQ(heard->radio_record.channel, 3);
    EXPECT_EQ(sending->radio_record.transmitting, 1);
    EXPECT_EQ(heard->radio_record.transmitting, 0);
    // 1 - 1000 / (1000 + 1000) with full power; the buoys ride the sea a little.
    EXPECT_NEAR(heard->signal_strength.value, 0.5f, 0.01f);
    EXPECT_EQ(sending->signal_strength.value, 0.0f);

    // Detached, the sender leaves the list and the listener hears nothing the next tick.
    scene.vehicles.remove_vehicle(2, scene.physics);
    scene.physics.execute_events();
    EXPECT_EQ(scene.radios.size(), 1u);
    tick();
    EXPECT_EQ(heard->signal_strength.value, 0.0f);
}

// With no player on, a ready no-sleep vehicle keeps the tiles within two of its own awake (its
// first sight places it, wherever it is in its tile); a vehicle that may sleep keeps none.
TEST_F(SceneRadioRocket, ANoSleepBuoyKeepsTheTilesAroundItAwakeWithNobodyOn)
{
    (void)add(1, debris_text("radio_buoy_rx.xml"), {0.0, 0.0, 0.0}, false, 1);
    (void)add(2, debris_text("radio_buoy_tx.xml"), {230.0, 0.0, 1440.0}, false, 1);
    tick();
    fake_session session;
    session.add(0, "server");
    scene.tile_activity_step(session);
    EXPECT_EQ(scene.tiles.active_tiles.size(), 0u);

    // The server tick copies the registry record's flag into the entry.
    vehicle_local_entry* sender = scene.vehicles.get_entry(2);
    ASSERT_NE(sender, nullptr);
    sender->no_sleep = 1;
    scene.tile_activity_step(session);
    EXPECT_EQ(sender->tile_x, 0);
    EXPECT_EQ(sender->tile_z, 1);
    EXPECT_EQ(scene.tiles.active_tiles.size(), 25u);
    for (const c_pseudo_data_tile* tile : scene.tiles.active_tiles)
    {
        EXPECT_LE(std::abs(tile->x), 2);
        EXPECT_LE(std::abs(tile->z - 1), 2);
    }
    scene.tile_activity_step(session);
    EXPECT_EQ(scene.tiles.active_tiles.size(), 25u);

    sender->no_sleep = 0;
    scene.tile_activity_step(session);
    EXPECT_EQ(scene.tiles.active_tiles.size(), 0u);
}

TEST_F(SceneRadioRocket, TheRocketIgnitesAfterItsGateAndBurnsFlatlyUntilSpent)
{
    c_scene_vehicle& rocket = add(1, debris_text("sounding_rocket.xml"), {0.0, 20.0, 0.0}, false, 1);
    c_scene_vehicle_component_solid_rocket* motor = rocket_part(rocket, "solid_rocket_nozzle_small");
    c_scene_vehicle_component_solid_rocket* fins = rocket_part(rocket, "solid_rocket_small_fins");
    c_scene_vehicle_component_solid_rocket* booster = rocket_part(rocket, "solid_rocket_small");
    ASSERT_NE(motor, nullptr);
    ASSERT_NE(fins, nullptr);
    ASSERT_NE(booster, nullptr);
    // One network over the three coupled parts, rooted at the motor, with its factor.
    ASSERT_EQ(rocket.rocket_fuel_islands.size(), 1u);
    c_vehicle_rocket_fuel_island& network = *rocket.rocket_fuel_islands.at(0);
    EXPECT_EQ(motor->fuel_network, &network);
    EXPECT_EQ(fins->fuel_network, &network);
    EXPECT_EQ(booster->fuel_network, &network);
    EXPECT_TRUE(motor->island_root);
    EXPECT_FLOAT_EQ(network.fuel_factor, 0.035f);
    // (10000 + 20000 + 40000) x 0.035; 0.015 x 400 + 1 units a tick.
    EXPECT_EQ(network.fuel_capacity, 2450u);
    EXPECT_EQ(motor->burn_per_tick(), 7u);
    ASSERT_NE(motor->wash_probe, nullptr);

    // The gate's output reaches the motor the tick after it is written.
    tick();
    EXPECT_FALSE(motor->triggered);
    EXPECT_EQ(network.fuel_burned, 0u);
    const double launch = vehicle_height(rocket);
    tick();
    EXPECT_TRUE(motor->triggered);
    EXPECT_EQ(network.fuel_burned, 7u);
    std::uint32_t ticks = 1;
    while (network.fuel_burned < network.fuel_capacity && ticks < 1000)
    {
        const std::uint32_t before = network.fuel_burned;
        tick();
        ++ticks;
        ASSERT_EQ(network.fuel_burned - before, 7u) << ticks;
        if (ticks == 120)
        {
            EXPECT_GE(vehicle_height(rocket) - launch, 10.0);
        }
    }
    EXPECT_EQ(ticks, 350u);
    tick();
    EXPECT_EQ(motor->output_float_1.value, 0.0f);
    EXPECT_TRUE(motor->triggered);
    EXPECT_GT(vehicle_height(rocket) - launch, 100.0);
}

} // namespace
