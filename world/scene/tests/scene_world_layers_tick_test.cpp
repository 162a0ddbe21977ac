// The world layers' tick (step 20) and the projectile tick (step 29) inside the real world tick,
// with the scene's physics world.

#include "effects_audio/effects/c_particle_effect_fire.h"
#include "effects_audio/effects/c_particle_effect_flare.h"
#include "engine/core/tests/temp_user_folder.h"
#include "net/messages/network_roles.h"
#include "net/messages/server_to_client_events.h"
#include "world/scene/c_scene.h"
#include "world/scene/tests/fake_scene_session.h"
#include "world/tiles/c_simulating_tile.h"
#include "world/tiles/tile_cell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <vector>

namespace
{

// A world without workers with its physics world; peers 0 (the server's own client) and 3.
class SceneLayersTick : public testing::Test
{
protected:
    SceneLayersTick()
    {
        scene.physics.init_world();
        scene.physics.execute_events();
        session.add(0, "host");
        session.add(3, "guest");
        arguments.session = &session;
        network_roles_reset_for_tests();
        set_network_roles(true, true);
    }
    ~SceneLayersTick() override { network_roles_reset_for_tests(); }

    void tick(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            ++arguments.network_tick;
            scene.tick(arguments);
            arguments.reference_tick = arguments.network_tick;
            // The step that the server overlaps with the next tick, run in place.
            scene.physics.tick_synchronous(nullptr, 60, true);
        }
    }

    // The pseudo ids of the drill-rod removals the peer was sent.
    std::vector<std::uint32_t> removed_rods(std::uint32_t peer) const
    {
        std::vector<std::uint32_t> ids;
        for (const vx_owned_ptr<c_server_to_client_event>& event : session.peers[peer].events)
        {
            if (event->type_id == c_server_to_client_event_remove_drill_rod_data::kind_id)
                ids.push_back(
                    static_cast<const c_server_to_client_event_remove_drill_rod_data&>(*event).object_id);
        }
        return ids;
    }

    c_scene scene{c_scene::without_workers};
    fake_session session;
    c_scene_tick_arguments arguments;
};

TEST_F(SceneLayersTick, FlaggedDrillRodDataReachesEveryPeerFromTheAuthorityOnly)
{
    auto rod = scene.layers.add_drill_rod_data(41);
    rod->destroy = true;
    tick();
    EXPECT_TRUE(scene.layers.drill_rods.empty());
    EXPECT_EQ(removed_rods(0), std::vector<std::uint32_t>{41}) << "the server's own client included";
    EXPECT_EQ(removed_rods(1), std::vector<std::uint32_t>{41});

    network_roles_reset_for_tests();
    set_network_roles(false, false);
    auto other = scene.layers.add_drill_rod_data(42);
    other->destroy = true;
    tick();
    EXPECT_TRUE(scene.layers.drill_rods.empty());
    EXPECT_EQ(removed_rods(1), std::vector<std::uint32_t>{41}) << "a client tells nobody";
}

TEST_F(SceneLayersTick, TileFireNodesComeAndGoThroughTheLayers)
{
    world_fire_node tile_side;
    tile_side.position = {10.0, 5.0, 10.0};
    tile_side.intensity = 0.8f;
    tile_side.radius = 2.0f;
    vx_shared_ptr<world_fire_node> held = scene.add_fire_node(tile_side);
    ASSERT_TRUE(held);
    tick(3);
    ASSERT_EQ(scene.layers.fires.size(), 1u);
    EXPECT_EQ(held->position, tile_side.position);
    // The node feeds its flame instance through its holder while it burns.
    ASSERT_EQ(scene.particles.fire_effects.size(), 1u);
    const c_particle_effect_fire* flames = scene.particles.fire_effects.at(0);
    EXPECT_EQ(held->fire_effect.effect, flames);
    tick(60);
    EXPECT_EQ(scene.particles.fire_effects.size(), 1u);
    EXPECT_FALSE(flames->particles.empty());
    // The tile deactivates: its handle goes, and the node with the next tick.
    scene.remove_fire_node(tile_side);
    held.reset();
    tick();
    EXPECT_TRUE(scene.layers.fires.empty());
    // The instance outlives the node until its flames died out, then leaves.
    EXPECT_EQ(scene.particles.fire_effects.size(), 1u);
    int ticks = 1;
    while (!scene.particles.fire_effects.empty() && ticks < 400)
    {
        tick();
        ++ticks;
    }
    EXPECT_TRUE(scene.particles.fire_effects.empty());
    EXPECT_LE(ticks, 200);
}

TEST_F(SceneLayersTick, SoundPointsAgeOutAndExplosionsAreDropped)
{
    // A sound point offered on every tick enters on the sampling ticks only and stays 65 ticks.
    for (int i = 0; i < 65; ++i)
    {
        scene.layers.add_sound_point({0.0, 0.0, 0.0}, 20.0f);
        tick();
    }
    ASSERT_EQ(scene.layers.noise_points.size(), 1u);
    tick(66);
    EXPECT_TRUE(scene.layers.noise_points.empty());

    auto node = scene.layers.add_fire();
    node->position = {0.0, 50.0, 0.0};
    node->spreads = false;
    node->explosive = true;
    node->intensity = 0.99f;
    tick();
    // About to burst, it shows its dark warning smoke through its flare holder.
    ASSERT_EQ(scene.particles.flare_effects.size(), 1u);
    const c_particle_effect_flare& smoke = *scene.particles.flare_effects.at(0);
    EXPECT_EQ(node->flare_effect.effect, &smoke);
    EXPECT_TRUE(smoke.smoke_mode);
    EXPECT_FLOAT_EQ(smoke.intensity, 0.6f);
    EXPECT_FLOAT_EQ(smoke.tint.x, (1.0f - 0.2f * 10.0f / 255.0f) * 0.25f + 0.2f * 10.0f / 255.0f);
    for (int i = 0; i < 200 && !node->exploded; ++i)
        tick();
    EXPECT_TRUE(node->exploded);
    EXPECT_FALSE(smoke.particles.empty());
    // Burst, the node lives on; its smoke, no longer fed, dies out and leaves.
    int smoke_ticks = 0;
    while (!scene.particles.flare_effects.empty() && smoke_ticks < 1000)
    {
        tick();
        ++smoke_ticks;
    }
    EXPECT_TRUE(scene.particles.flare_effects.empty());
    EXPECT_EQ(node->flare_effect.effect, nullptr);
    EXPECT_EQ(scene.layer_explosions.requested, 1u);
}

TEST_F(SceneLayersTick, OnlyABurningFlareWithoutSmokeSetsTheTreeBesideItAlight)
{
    const std::uint64_t cell = tree_cell_key(0, 0);
    scene.trees.add_tree({10.0, 2.0, 10.0}, 1.0f);
    scene.trees.add_tree({30.0, 2.0, 10.0}, 1.0f);
    scene.trees.add_tree({50.0, 2.0, 10.0}, 1.0f);
    scene.trees.fit_tree_states();
    struct flare_case
    {
        vx_vec3d at;
        std::int32_t state;
        bool smoke;
    };
    // Beside each tree in turn: a smoking one, one still igniting, one that burns.
    const flare_case flares[] = {{{10.5, 2.0, 10.0}, flare_state_burning, true},
                                 {{30.5, 2.0, 10.0}, flare_state_igniting, false},
                                 {{50.5, 2.0, 10.0}, flare_state_burning, false}};
    std::vector<vx_shared_ptr<flare_record>> held(std::size(flares));
    for (std::size_t i = 0; i < std::size(flares); ++i)
    {
        flare_record_create(scene.flare_effects, held[i], scene.particles, flares[i].at, {255, 0, 0, 255},
                            flares[i].state, flares[i].smoke, false, false, false);
    }
    tick();
    const tree_group* group = scene.trees.find_group(cell);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->burning.size(), 1u);
    EXPECT_EQ(group->burning.at(0).tree_index, 2u);
    // A dropped flare leaves at the next sweep and lights nothing more.
    held.clear();
    tick();
    EXPECT_TRUE(scene.flare_effects.flare_records.empty());
    EXPECT_EQ(group->burning.size(), 1u);
}

TEST_F(SceneLayersTick, ShellsHitAndRocketsDetonateInTheWorldTick)
{
    scene.physics.create_box({1000, 100, 0}, {2.0f, 2.0f, 2.0f}, 0.0f, 0, 0, false, false);
    scene.physics.execute_events();
    ASSERT_TRUE(projectile_list_spawn(scene.projectiles, 9, 0, {990, 100, 0}, {600, 0, 0}, {1, 0, 0}));
    ASSERT_TRUE(projectile_list_spawn(scene.projectiles, 10, 1, {0, 5000, 0}, {0, 1, 0}, {0, 1, 0}));
    scene.projectiles.spent_cases.push_back({});
    tick();
    EXPECT_EQ(scene.projectile_hits_drained, 1u);
    EXPECT_EQ(scene.spent_cases_dropped, 1u);
    EXPECT_TRUE(scene.projectiles.hits.empty());
    ASSERT_EQ(scene.projectiles.projectiles.size(), 1u);
    EXPECT_EQ(scene.projectiles.playing_flight_sounds(), 1u);
    EXPECT_NE(scene.projectiles.projectiles.at(0).ghost, nullptr);
    scene.projectiles.projectiles.at(0).age = projectile_kind_table[10].lifetime;
    tick();
    EXPECT_EQ(scene.projectile_hits_drained, 2u);
    EXPECT_TRUE(scene.projectiles.projectiles.empty());
}

TEST_F(SceneLayersTick, TeardownWithRocketsInFlightIsClean)
{
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(
            projectile_list_spawn(scene.projectiles, 11, 1, {100.0 * i, 5000, 0}, {0, 1, 0}, {0, 1, 0}));
    tick(2);
    for (const c_projectile_list::projectile& p : scene.projectiles.projectiles)
        ASSERT_NE(p.ghost, nullptr);
    // The scene goes with live ghosts: the list is cleared before the physics world.
}

// A project tile with fires, activated and deactivated in a world as the streaming step does.
class SceneLayersTileFires : public temp_user_folder
{
protected:
    void SetUp() override
    {
        temp_user_folder::SetUp();
        enter_with_island12_tiles(MV_SOURCE_DIR);
        scene = std::make_unique<c_scene>(c_scene::without_workers);
        scene->physics.init_world();
    }
    void TearDown() override
    {
        scene.reset();
        temp_user_folder::TearDown();
    }

    tile_activation_context activation()
    {
        return {scene->physics, scene->ladders, *scene, &scene->tiles.tile_inventories};
    }

    void layers_tick()
    {
        world_layers_tick_context context;
        scene->layers.tick(context);
    }

    std::unique_ptr<c_scene> scene;
    vx_fair_mutex lock;
};

TEST_F(SceneLayersTileFires, ATilesFiresHoldTheirNodesWhileActive)
{
    c_simulating_tile tile(0, 0);
    tile.path = "data/tiles/island12.xml";
    tile.definition.load_from_file(lock, tile_state_file_path(0, 0), tile.path, tile_load_settings{0, true});
    const std::uint32_t fire_count = tile.definition.fires.size();
    ASSERT_GT(fire_count, 0u);
    tile.activate(activation());
    scene->physics.execute_events();
    ASSERT_EQ(scene->layers.fires.size(), fire_count);
    tile.definition.fires.at(0)->magnitude = 0.5f;
    tile.definition.update_objects(scene->physics, 0.0f);
    layers_tick();
    ASSERT_EQ(scene->layers.fires.size(), fire_count) << "held by the tile";
    const world_fire_node& node = *tile.definition.fires.at(0)->layer_node;
    EXPECT_EQ(&node, scene->layers.fires.at(0).get());
    EXPECT_NEAR(node.intensity, 0.5f, 0.001f) << "the tile wrote its magnitude";
    EXPECT_EQ(node.radius, tile.definition.fires.at(0)->size);

    tile.deactivate(activation());
    scene->physics.execute_events();
    ASSERT_EQ(scene->layers.fires.size(), fire_count) << "gone at the next tick";
    EXPECT_EQ(scene->layers.fires.at(0).count(), 1u) << "the tile let go";
    layers_tick();
    EXPECT_TRUE(scene->layers.fires.empty());
}

// Tiles streamed in and out by the scene's "streaming" worker while the world ticks with shells
// and rockets in flight (run under ThreadSanitizer): the fire nodes the tiles hold come and go
// with them, taken and released on the tick thread only.
class SceneLayersStreamedTiles : public temp_user_folder
{
protected:
    void SetUp() override
    {
        temp_user_folder::SetUp();
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_root);
        for (const char* folder : {"rom/data/tiles", "rom/data/meshes"})
        {
            std::filesystem::create_directories(folder);
            std::filesystem::copy(std::filesystem::path(MV_SOURCE_DIR) / folder, folder,
                                  std::filesystem::copy_options::recursive);
        }
        network_roles_reset_for_tests();
        set_network_roles(true, true);
        scene = std::make_unique<c_scene>();
        scene->physics.init_world();
        scene->physics.execute_events();
        scene->tile_file_lock = &lock;
        scene->tiles.load_tile_catalogue(lock, true, nullptr, nullptr);
        session.add(0, "host");
        arguments.session = &session;
    }
    void TearDown() override
    {
        scene.reset();
        network_roles_reset_for_tests();
        std::filesystem::current_path(m_previous);
        temp_user_folder::TearDown();
    }

    // One world tick with a shell fired down at the first tile's ground, and a rocket every 20th
    // tick.
    void tick()
    {
        ++ticks;
        const vx_vec3d from{-100.0, 30.0 + static_cast<double>(ticks % 20), static_cast<double>(ticks % 50)};
        (void)projectile_list_spawn(scene->projectiles, 9, 0, {42.0, 20.0, -18.0}, {0.0, -600.0, 0.0},
                                    {0.0f, -1.0f, 0.0f});
        if (ticks % 20 == 0)
            (void)projectile_list_spawn(scene->projectiles, 10, 1, from, {50.0, 2.0, 0.0},
                                        {1.0f, 0.0f, 0.0f});
        ++arguments.network_tick;
        scene->tick(arguments);
        arguments.reference_tick = arguments.network_tick;
        scene->physics.tick_synchronous(nullptr, 60, true);
    }

    // Ticks until every record is in the state; false after 600 ticks.
    bool tick_until(std::initializer_list<c_pseudo_data_tile*> records, std::uint32_t state)
    {
        for (int i = 0; i < 600; ++i)
        {
            if (std::all_of(records.begin(), records.end(),
                            [&](const c_pseudo_data_tile* record) { return record->state == state; }))
                return true;
            tick();
        }
        return false;
    }

    vx_fair_mutex lock;
    std::unique_ptr<c_scene> scene;
    fake_session session;
    c_scene_tick_arguments arguments;
    std::uint64_t ticks = 0;
    std::filesystem::path m_previous;
};

TEST_F(SceneLayersStreamedTiles, FireNodesFollowTheTilesTheWorkerStreams)
{
    ASSERT_TRUE(scene->streaming_worker.has_value());
    c_pseudo_data_tile* first = scene->tiles.create_tile(0, 0);
    c_pseudo_data_tile* second = scene->tiles.create_tile(1, 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    for (c_pseudo_data_tile* record : {first, second})
    {
        record->file_name = vx_string("data/tiles/island12.xml");
        record->request = 1;
    }
    ASSERT_TRUE(tick_until({first, second}, 1));
    tick();
    const std::uint32_t both = scene->layers.fires.size();
    ASSERT_GT(both, 0u);
    ASSERT_EQ(both % 2, 0u) << "each tile holds the same fires";
    EXPECT_FALSE(scene->projectiles.projectiles.empty());

    // One tile saved and dropped on the worker while the other loads again.
    first->request = 0;
    ASSERT_TRUE(tick_until({first}, 0));
    tick();
    EXPECT_EQ(scene->layers.fires.size(), both / 2);
    first->request = 1;
    second->request = 0;
    ASSERT_TRUE(tick_until({second}, 0));
    ASSERT_TRUE(tick_until({first}, 1));
    tick();
    EXPECT_EQ(scene->layers.fires.size(), both / 2);

    first->request = 0;
    ASSERT_TRUE(tick_until({first}, 0));
    tick();
    EXPECT_TRUE(scene->layers.fires.empty());
    EXPECT_GT(scene->projectile_hits_drained, 0u) << "shells struck the islands";
}

} // namespace
