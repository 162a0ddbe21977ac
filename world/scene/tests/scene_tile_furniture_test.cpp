// The project's island 12 in a world: its heater zone warms what stands in it while the tile is
// in the world, its ladder's carrier box and segment come and go with the tile, and its rocks
// reach the mineral manager with their ore types.

#include "engine/core/tests/temp_user_folder.h"
#include "engine/physics/vx_physics_registry.h"
#include "world/scene/c_scene.h"
#include "world/tiles/c_simulating_tile.h"
#include "world/tiles/tile_cell.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

class SceneIslandFurniture : public temp_user_folder
{
protected:
    void SetUp() override
    {
        temp_user_folder::SetUp();
        enter_with_island12_tiles(MV_SOURCE_DIR);
        scene = std::make_unique<c_scene>(c_scene::without_workers);
        scene->physics.init_world();
        scene->physics.execute_events();
        tile = std::make_unique<c_simulating_tile>(0, 0);
        tile->path = "data/tiles/island12.xml";
        tile->definition.load_from_file(lock, tile_state_file_path(0, 0), tile->path,
                                        tile_load_settings{0, true});
    }
    void TearDown() override
    {
        tile.reset();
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

    std::uint32_t boxes() const { return scene->physics.registry().list<e_physics_list::boxes>().size(); }

    std::unique_ptr<c_scene> scene;
    std::unique_ptr<c_simulating_tile> tile;
    vx_fair_mutex lock;
};

} // namespace

TEST_F(SceneIslandFurniture, HeaterZoneWarmsWhatStandsInIt)
{
    const c_scene_object* found = tile->definition.find_object("dock_heater");
    ASSERT_NE(found, nullptr);
    const vx_vec3d centre = found->transform.translation();
    const vx_vec3d outside{centre.x + 4.0 + 10.0, centre.y, centre.z};
    const float cold_inside = scene->vehicle_services.temperature_at(centre);
    const float cold_outside = scene->vehicle_services.temperature_at(outside);

    tile->activate(activation());
    scene->physics.execute_events();
    ASSERT_EQ(scene->layers.heat_sources.size(), 1u);
    EXPECT_NEAR(scene->vehicle_services.temperature_at(centre) - cold_inside, 40.0f, 0.01f);
    EXPECT_FLOAT_EQ(scene->vehicle_services.temperature_at(outside), cold_outside);

    // The tile's zone lets go when it leaves; the layers drop the source at their next tick.
    tile->deactivate(activation());
    layers_tick();
    EXPECT_TRUE(scene->layers.heat_sources.empty());
    EXPECT_FLOAT_EQ(scene->vehicle_services.temperature_at(centre), cold_inside);
}

TEST_F(SceneIslandFurniture, LadderBoxesLeaveWithTheTile)
{
    const std::uint32_t start = boxes();
    const std::uint32_t ladders = tile->definition.ladders.size();
    ASSERT_GT(ladders, 0u);
    for (int i = 0; i < 100; ++i)
    {
        tile->activate(activation());
        scene->physics.execute_events();
        ASSERT_EQ(scene->ladders.size(), ladders);
        const ladder_segment& segment = *scene->ladders.at(0);
        ASSERT_NE(segment.owner, nullptr);
        // Island 12's tower ladder: 6 m tall, climbed 0.5 m in front of its box.
        EXPECT_FLOAT_EQ(segment.reach, 8.0f);
        EXPECT_NEAR(vx_mat4d::transformed_point(segment.owner_transform(), segment.bottom).y, 2.0, 1e-9);
        tile->deactivate(activation());
        scene->physics.execute_events();
        ASSERT_EQ(boxes(), start) << "after load " << i;
        ASSERT_TRUE(scene->ladders.empty());
        // The next load reads the tile afresh, as the streaming step does.
        tile = std::make_unique<c_simulating_tile>(0, 0);
        tile->path = "data/tiles/island12.xml";
        tile->definition.load_from_file(lock, tile_state_file_path(0, 0), tile->path,
                                        tile_load_settings{0, true});
    }
}

TEST_F(SceneIslandFurniture, RocksReachTheManagerWithTheirOres)
{
    const tile_add_context parts = scene->tile_add_parts(true);
    ASSERT_NE(scene->tiles.add_tile(parts, 2, 3, "data/tiles/island12.xml", &tile->definition, true),
              nullptr);
    ASSERT_EQ(scene->minerals.rocks.size(), 2u);
    EXPECT_EQ(scene->minerals.rocks.at(0).type, 1);
    EXPECT_EQ(scene->minerals.rocks.at(1).type, 5);
    EXPECT_EQ(scene->minerals.rocks.at(1).count, 100u);
    EXPECT_DOUBLE_EQ(scene->minerals.rocks.at(1).transform.translation().x, 2000.0 - 70.0);
    EXPECT_DOUBLE_EQ(scene->minerals.rocks.at(1).transform.translation().z, 3000.0 - 44.0);
}

TEST_F(SceneIslandFurniture, DesksAndTheFireStateAsTheFileSays)
{
    tile->activate(activation());
    scene->physics.execute_events();
    c_scene_tile_definition& d = tile->definition;
    const c_scene_object* open = d.interactables.at(1).get();
    ASSERT_EQ(open->id, "purchase_desk");
    EXPECT_TRUE(open->is_enabled);
    const c_scene_object* sold = d.find_object("boathouse_desk");
    ASSERT_NE(sold, nullptr);
    EXPECT_FALSE(sold->is_enabled);
    EXPECT_FLOAT_EQ(d.fires.at(0)->magnitude, 2.0f);
    // The renamed track keeps no link, the kept "track_east" has lost its missing one.
    EXPECT_EQ(d.train_tracks.at(1)->id.view().substr(0, 10), "duplicate_");
    EXPECT_EQ(d.train_tracks.at(2)->links.size(), 0u);
    EXPECT_EQ(d.train_tracks.at(0)->links.at(0).track, d.train_tracks.at(2).get());
    tile->deactivate(activation());
}
