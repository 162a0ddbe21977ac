// World appliers on the authority's real world container: a tornado waits for the posted physics
// step before its downward ray, and the assigning appliers applied a second time (as the server's
// own client does) leave the saved world as the first application left it.

#include "game/logic/c_game_logic.h"
#include "game/logic/c_logic_scene_world.h"
#include "game/logic/tests/logic_test_fakes.h"

#include "definitions/c_component_definition.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "engine/serialise/vx_archive.h"
#include "engine/serialise/vx_serialise_context.h"
#include "net/messages/network_roles.h"
#include "settings/c_game_settings.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "world/scene/c_scene.h"
#include "world/scene/scene_elements.h"
#include "world/tiles/tile_cell.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Holds the "physics" worker until it is opened, so that the step posted behind it is still
// running when the applier starts.
class tornado_gate_task final : public vx_thread_task
{
public:
    // The wait belongs in this destructor because run() reads `open`, a member of this class that
    // is gone by the time a base destructor runs.
    ~tornado_gate_task() override { wait_while_in_flight(); }
    void run() override
    {
        while (!open.load())
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    std::atomic<bool> open = false;
};

// The scene is a real one with its physics worker. settings is declared before scene because the
// scene keeps a pointer to it, and scene before world and logic, which are built on it;
// destruction then runs in the reverse order.
class WorldAppliersOnTheWorldContainer : public ::testing::Test
{
protected:
    WorldAppliersOnTheWorldContainer()
    {
        // The roles live outside the fixture, so they are cleared before being set, and again in
        // the destructor, lest one test's roles reach the next.
        network_roles_reset_for_tests();
        set_network_roles(true, true);
        scene.physics.init_world();
        scene.physics.execute_events();
        scene.game_data.settings = &settings;
    }
    ~WorldAppliersOnTheWorldContainer() override
    {
        // A posted step may still be running on the worker and must end before the scene's members
        // are destroyed.
        scene.wait_physics_step();
        network_roles_reset_for_tests();
    }

    // "scene.xml" as the save prints it.
    std::string saved_scene()
    {
        const vx_serialise_context context(&scene.definitions, &scene.physics, serialise_flags_full);
        vx_archive writer(e_archive_mode::xml, true);
        serialise_child_scene(writer, context, writer.root(), "scene", scene);
        vx_array<std::uint8_t> text;
        EXPECT_TRUE(writer.copy_output(text));
        return {reinterpret_cast<const char*>(text.data()), text.size()};
    }

    c_game_settings settings;
    c_scene scene;
    c_logic_scene_world world{scene, nullptr};
    fake_session session;
    logic_to_game_queue events;
    c_game_logic logic{world, {true, true}};
};

TEST_F(WorldAppliersOnTheWorldContainer, ATornadoWaitsForThePostedStepAndStandsOnTheGroundBelowAVehicle)
{
    // A vehicle body's box over a tile's terrain box: the ray passes over the vehicle.
    const vehicle_body_tag tag{1, 23, 0};
    vx_physics_scene_object_box* hull =
        scene.physics.create_box({0, 100, 0}, {4, 2, 4}, 0.0f, 0, 0, false, false);
    vx_physics_scene_object_box* terrain =
        scene.physics.create_box({0, 40, 0}, {50, 1, 50}, 0.0f, 0, 0, false, false);
    scene.physics.execute_events();
    // Both boxes are made with the same flags; the tag is what marks the hull as part of a
    // vehicle. Were the hull not passed over, the top would come out near 850 instead of 790.
    hull->user_data = const_cast<vehicle_body_tag*>(&tag);
    static_cast<void>(terrain);

    // The gate must be posted before the step: the worker takes its tasks in turn, so the step
    // cannot start until the gate opens.
    tornado_gate_task gate;
    ASSERT_TRUE(scene.physics_worker->post(&gate));
    ASSERT_TRUE(scene.post_physics_step(60));
    std::thread opener(
        [&]
        {
            // The delay gives the applier time to reach its wait while the step is still held
            // back. The gate has to be opened from a second thread, as the test's own thread is
            // blocked in the applier by then.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            gate.open = true;
        });
    logic.world_events().apply_spawn_tornado({1.0, 0.0, -1.0});
    opener.join();
    // Nothing in the test itself waits for the step, so 0 pending shows that the applier did.
    EXPECT_EQ(scene.physics_pending, 0u);
    ASSERT_EQ(scene.weather.tornadoes.size(), 1u);
    // The terrain's top, about 40 m, not the vehicle's 100 m.
    EXPECT_NEAR(scene.weather.tornadoes.at(0).top_pos.y, 790.5, 1.0);

    // Over open water: ground 0, the top at 750.
    logic.world_events().apply_spawn_tornado({500.0, 0.0, 500.0});
    // At x and z of 500 the ray misses the terrain box, which is centred on 0 with a size of 50.
    ASSERT_EQ(scene.weather.tornadoes.size(), 2u);
    EXPECT_EQ(scene.weather.tornadoes.at(1).top_pos.y, 750.0);
}

TEST_F(WorldAppliersOnTheWorldContainer, TheSavedWorldIsTheSameAfterASecondApplication)
{
    // The tile has to exist for the purchase to take hold. The volcano stands on the same cell, so
    // that the eruption finds it.
    ASSERT_NE(scene.tiles.create_tile(3, -4), nullptr);
    auto volcano = vx_make_owned<volcano_record>();
    volcano->tile_pos = {3, -4};
    volcano->eruption_radius = 100.0f;
    scene.volcanoes.records.push_back(std::move(volcano));
    c_object_record& crate = scene.objects.create_object_record(vx_mat4d{}, dynamic_object_type_crate);
    for (const char* name : {"hull_block", "small_engine"})
    {
        auto definition = vx_make_owned<c_component_definition>();
        definition->file_name = vx_string(name);
        scene.definitions.definitions.push_back(
            scene.definitions.all_definitions.push_back(std::move(definition)).get());
    }
    scene.definitions.build_definition_index();
    // The spawn stays out of the repeated list because it gives a new uid each time, so a second
    // one would add a fish. The sync below then addresses uid 0.
    logic.world_events().apply_spawn_fish(2, {30.0, -6.0, 12.0}, {0.5f, 0.0f, 0.0f}, 1.0f);
    const c_game_logic::inventory_unlock unlocks[] = {{vx_string("hull_block"), true},
                                                      {vx_string("small_engine"), false}};

    const std::vector<std::function<void()>> appliers = {
        [&] { logic.world_events().apply_purchase_island(3, -4); },
        [&]
        {
            ocean_event wave;
            wave.origin = {10.5f, -4.0f};
            wave.magnitude = 0.4f;
            wave.lifetime = 600;
            (void)logic.world_events().apply_spawn_rogue_wave(wave);
        },
        [&] { logic.world_events().apply_spawn_volcanic_eruption(3, -4); },
        [&] {
            logic.world_events().apply_sync_fish(0, 2, 0.25f, 0.5f, {0.0f, 0.0f, 1.0f}, {1, 2, 3});
        },
        [&] {
            logic.apply_teleport_dynamic_object(events, crate.id, {64.0, 3.0, -12.0}, 0);
        },
        [&] {
            logic.world_events().apply_strike_lightning({5.0, 300.0, 5.0});
        },
        [&] { logic.world_events().apply_despawn_tornado(); },
        [&] { logic.inventory().apply_set_inventory(unlocks); },
    };
    const std::string before = saved_scene();
    for (const auto& apply : appliers)
        apply();
    const std::string once = saved_scene();
    for (const auto& apply : appliers)
        apply();
    const std::string twice = saved_scene();
    // Without this check, appliers that did nothing would pass the comparison below.
    EXPECT_NE(once, before);
    EXPECT_EQ(twice, once);
    // The save holds what could grow or drift on a second application.
    EXPECT_NE(once.find("hull_block"), std::string::npos);
    // The one fish took uid 0, so the counter stands at 1, also after the second pass.
    EXPECT_NE(once.find("fish_uid=\"1\""), std::string::npos);
    EXPECT_EQ(crate.transform.translation(), vx_vec3d(64.0, 3.0, -12.0));
    EXPECT_EQ(scene.tiles.purchased_tiles.size(), 1u);
    // hull_block is unlocked and small_engine is not, hence one entry after two passes.
    EXPECT_EQ(scene.game_data.unlocked_components.size(), 1u);
}

} // namespace
