// The ocean in the world tick: its time follows the network tick wherever there is a session (so a
// received event is as old on a client as on the server), counts on its own without one, stops
// while paused, and the floor under an event in open sea follows the wave map.

#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "world/scene/c_scene.h"
#include "world/scene/tests/fake_scene_session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{

class SceneOceanTick : public ::testing::Test
{
protected:
    SceneOceanTick() { scene->ocean.start(12345, &scene->tiles.island_mask); }

    void tick(std::uint64_t network_tick, bool with_session, bool paused = false)
    {
        c_scene_tick_arguments arguments;
        arguments.network_tick = network_tick;
        arguments.session = with_session ? &session : nullptr;
        arguments.paused = paused;
        scene->tick(arguments);
    }

    std::unique_ptr<c_scene> scene = std::make_unique<c_scene>(c_scene::without_workers);
    fake_session session;
};

TEST_F(SceneOceanTick, TheTimeFollowsTheNetworkTickWithASessionAndCountsWithoutOne)
{
    tick(5000, true);
    EXPECT_EQ(scene->ocean.ocean_time, 5000u);
    // A received event stamped by the server at 4000 is 1000 ticks old here too.
    ocean_event wave;
    start_event(wave, {0.0f, 0.0f}, e_ocean_event_type::rogue_wave, 1.0f, 0.5f, 4000);
    scene->ocean.event = wave;
    tick(5001, true);
    EXPECT_EQ(scene->ocean.ocean_time - scene->ocean.event.base_time, 1001u);
    tick(9, false);
    EXPECT_EQ(scene->ocean.ocean_time, 5002u) << "no session: one more than before";
    tick(77, true, true);
    EXPECT_EQ(scene->ocean.ocean_time, 5002u) << "paused";
    EXPECT_NEAR(scene->ocean.event.magnitude, 0.5f + 2.0f / 1800.0f, 1e-6f);
}

TEST_F(SceneOceanTick, TheFloorUnderAnEventInOpenSeaFollowsTheWaveMap)
{
    // Open sea far from islands: the map byte 255, scale 1, a floor of -50 / 0.3 m.
    scene->ocean.event.origin = {90000.0f, -90000.0f};
    tick(1, false);
    EXPECT_NEAR(scene->ocean.floor_height, -50.0f / 0.3f, 1e-3f);
    // A non-finite origin is not looked up in the tiles.
    scene->ocean.event.origin = {std::numeric_limits<float>::quiet_NaN(), 0.0f};
    tick(2, false);
    EXPECT_TRUE(std::isfinite(scene->ocean.floor_height));
}

TEST_F(SceneOceanTick, ReleaseStopsTheWaveThread)
{
    ASSERT_EQ(scene->ocean.thread_running, 1);
    c_resource_manager_deferred resources;
    scene->release(resources, c_scene_build_settings{});
    EXPECT_EQ(scene->ocean.thread_running, 0);
    EXPECT_EQ(scene->ocean.wave_thread, nullptr);
}

} // namespace
