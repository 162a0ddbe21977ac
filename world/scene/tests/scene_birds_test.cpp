// Birds on the project's island 12 in a world: the tile's activation puts a bird on its perch, the
// scene finds the tile's perches under a position for a landing bird, and the tile's deactivation
// (which deletes the perches) takes the perch from the bird first.

#include "engine/core/tests/temp_user_folder.h"
#include "world/objects/tile/c_scene_object_perch.h"
#include "world/scene/c_scene.h"
#include "world/tiles/c_simulating_tile.h"
#include "world/tiles/tile_cell.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

std::uint32_t first_choice()
{
    return 0;
}

std::uint32_t landing_draw = 0;
std::uint32_t landing_draws()
{
    constexpr std::uint32_t draws[] = {0, 1, 2, 0};
    return draws[landing_draw++ % 4];
}

class SceneBirds : public temp_user_folder
{
protected:
    void SetUp() override
    {
        temp_user_folder::SetUp();
        enter_with_island12_tiles(MV_SOURCE_DIR);
        scene = std::make_unique<c_scene>(c_scene::without_workers);
        scene->physics.init_world();
        scene->physics.execute_events();
        scene->wildlife.active = true;
        scene->wildlife.bird_random = first_choice;
        auto tile = vx_make_owned<c_simulating_tile>(0, 0);
        tile->path = "data/tiles/island12.xml";
        tile->definition.load_from_file(lock, tile_state_file_path(0, 0), tile->path,
                                        tile_load_settings{0, true});
        record = scene->tiles.create_tile(0, 0);
        record->data = std::move(tile);
        context.sea = &scene->wildlife_services;
        context.tiles = &scene->wildlife_services;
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
    c_scene_object_perch& perch() { return *record->data->definition.perches.at(0); }
    void tick_birds() { scene->wildlife.tick_birds(sources, context); }

    std::unique_ptr<c_scene> scene;
    c_pseudo_data_tile* record = nullptr;
    vx_fair_mutex lock;
    vx_ring_array<wildlife_scare_source> sources;
    wildlife_tick_context context;
};

} // namespace

TEST_F(SceneBirds, TheTilesPerchGetsABirdAndTheTileTakesItAlong)
{
    ASSERT_EQ(record->data->definition.perches.size(), 1u);
    record->data->activate(activation());
    ASSERT_EQ(scene->wildlife.birds.size(), 1u);
    c_scene_bird& bird = *scene->wildlife.birds.at(0);
    const vx_vec3d at = perch().transform.translation();
    EXPECT_EQ(bird.perch, &perch());
    EXPECT_TRUE(perch().occupied);
    EXPECT_EQ(bird.position().x, at.x);
    EXPECT_EQ(bird.position().z, at.z);
    // The world's answer under the perch is this tile's content.
    EXPECT_EQ(scene->wildlife_services.content_at(at), record->data.get());

    // Deactivation deletes the tile's perches: the bird has let go of its perch by then.
    record->data->deactivate(activation());
    EXPECT_EQ(bird.perch, nullptr);
    EXPECT_TRUE(record->data->definition.perches.empty());
    EXPECT_EQ(scene->wildlife_services.content_at(at), nullptr);
    record->data.destroy();

    // Scared on the sea where it fell, the bird writes into no freed perch.
    tick_birds();
    sources.push_back({wildlife_scare_source::kind_character, bird.position(), 5.0f, 0.0f});
    tick_birds();
    EXPECT_EQ(bird.behaviour, c_scene_bird::taking_off);
}

TEST_F(SceneBirds, AFlyingBirdLandsOnTheFreePerchOfTheTileBelow)
{
    record->data->activate(activation());
    ASSERT_EQ(scene->wildlife.birds.size(), 1u);
    // The percher is scared off; a bird flying over the island then takes the perch.
    sources.push_back(
        {wildlife_scare_source::kind_character, scene->wildlife.birds.at(0)->position(), 5.0f, 0.0f});
    tick_birds();
    sources.clear_keeping_storage();
    EXPECT_FALSE(perch().occupied);

    const vx_vec3d at = perch().transform.translation();
    c_scene_bird& flier =
        *scene->wildlife.birds.push_back(vx_make_owned<c_scene_bird>(at + vx_vec3d{30.0, 400.0, 40.0}));
    flier.setup(5, nullptr);
    flier.set_behaviour(c_scene_bird::flying);
    flier.timer = 0;
    // The timer's draw, odd, even: land; then the first free perch.
    landing_draw = 0;
    flier.random = landing_draws;
    tick_birds();
    ASSERT_EQ(flier.behaviour, c_scene_bird::landing);
    EXPECT_EQ(flier.perch, &perch());
    EXPECT_TRUE(perch().occupied);
    for (int t = 0; t < 20000 && flier.behaviour != c_scene_bird::resting; ++t)
        tick_birds();
    EXPECT_EQ(flier.behaviour, c_scene_bird::resting);
    EXPECT_NEAR(flier.position().y, at.y, 0.01);
    record->data->deactivate(activation());
    EXPECT_EQ(flier.perch, nullptr);
}

TEST_F(SceneBirds, APerchRemovedOnItsOwnIsGivenUpFirst)
{
    record->data->activate(activation());
    ASSERT_EQ(scene->wildlife.birds.size(), 1u);
    c_scene_bird& bird = *scene->wildlife.birds.at(0);
    ASSERT_EQ(bird.perch, &perch());
    ASSERT_TRUE(
        record->data->definition.remove_object(&perch(), scene->physics, scene->ladders, scene.get()));
    EXPECT_EQ(bird.perch, nullptr);
    tick_birds();
    sources.push_back({wildlife_scare_source::kind_character, bird.position(), 5.0f, 0.0f});
    tick_birds();
    EXPECT_EQ(bird.behaviour, c_scene_bird::taking_off);
    record->data->deactivate(activation());
}
