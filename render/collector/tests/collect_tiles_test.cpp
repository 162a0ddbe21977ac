// The collector's static world row on small fixtures: one tile with its objects and sea floor, the
// far view of a tile that is not loaded, tree groups, seabed rocks against the clip planes and the
// deposits by amount, kind and distance.

#include "game/states/c_game_render_assets.h"
#include "render/collector/collect_tiles.h"
#include "render/collector/render_collect_scene.h"
#include "settings/c_game_settings.h"
#include "world/scene/c_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace
{

// A mesh of one part whose geometry object the mesh owns.
vx_shared_ptr<c_resource_mesh> one_part_mesh(const char* name, std::uint16_t layer = 0)
{
    auto* mesh = new c_resource_mesh(vx_string(name));
    mesh->parts.set_count(1);
    mesh->parts.at(0).geometry.object = new c_resource_object_geometry;
    mesh->parts.at(0).layer = layer;
    // A box 2 wide, which the deposit test finds again in the bounds of the queued entry.
    mesh->parts.at(0).bounds = {{-1.0, -1.0, -1.0}, {1.0, 1.0, 1.0}};
    vx_shared_ptr<c_resource_mesh> out;
    out.reset_new(mesh);
    return out;
}

// A placement by translation alone, used here for rocks, lights and meshes as well as for tiles.
vx_mat4d tile_at(double x, double y, double z)
{
    vx_mat4d m;
    m.set_translation({x, y, z});
    return m;
}

// Each test calls begin() to get a fresh queue and context, hands the context to one collect
// function and then reads the queue. The scene and the game settings are shared with other tests,
// so SetUp and TearDown bracket each change to them.
class CollectTiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The seasonal flags are global. They are cleared so that a Christmas flag cannot turn
        // trees snowy, and the saved value goes back in TearDown.
        saved_seasons = game_settings_get().seasonal_flags;
        game_settings_get().seasonal_flags = 0;
        // Blank noise images and a warm season: no snow anywhere here.
        scene->weather.image_1.width = weather_noise_image::min_width;
        scene->weather.image_2.width = weather_noise_image::min_width;
        scene->weather.seasonal_factor = 100.0f;
        // Each slot gets a mesh of its own because drawn_deposit tells slots apart by geometry
        // address; with a shared mesh the first slot would match every time.
        for (std::size_t i = 0; i < assets.meshes_deposits.size(); ++i)
            assets.meshes_deposits[i] = one_part_mesh("deposit");
        for (std::size_t i = 0; i < assets.meshes_seabed_rocks.size(); ++i)
            assets.meshes_seabed_rocks[i] = one_part_mesh("rock");
        inputs.assets = &assets;
        place_camera({0.0, 10.0, 0.0});
    }

    void TearDown() override
    {
        game_settings_get().seasonal_flags = saved_seasons;
        scene->weather.image_1.width = 0;
        scene->weather.image_2.width = 0;
        scene->weather.seasonal_factor = 0.0f;
        // Rocks live in the shared scene and would be collected by the next test.
        scene->minerals.rocks.destroy();
    }

    // The position is held twice, in the inputs and in the camera's transform, and the two have to
    // agree.
    void place_camera(const vx_vec3d& position)
    {
        inputs.camera_position = position;
        inputs.camera.transform.set_translation(position);
    }

    // A fresh queue and context with the frame values and clip planes of the flags.
    render_collect_context& begin(std::uint32_t flags = view_flag_world)
    {
        // The old queue and context are replaced, so a context reference from an earlier begin()
        // and pointers into the earlier queue are dead after this call.
        queue = std::make_unique<c_render_queue>();
        queue->view_flags = flags;
        ctx = std::make_unique<render_collect_context>(inputs, *scene, *queue);
        render_collect_frame_values(*ctx);
        render_collect_frame_parameters(*ctx);
        // The clip planes come last, once the frame values and parameters of this context are
        // filled in.
        collect_clip_planes(*ctx);
        return *ctx;
    }

    // The deposit slot whose geometry the queue's only opaque entry draws, or none.
    std::optional<std::size_t> drawn_deposit() const
    {
        // None covers an empty queue as well as more than one entry, so the deposit test checks
        // separately that the queue is empty.
        if (queue->opaque_meshes.size() != 1)
            return std::nullopt;
        for (std::size_t i = 0; i < assets.meshes_deposits.size(); ++i)
        {
            if (queue->opaque_meshes.at(0).geometry == &assets.meshes_deposits[i]->parts.at(0).geometry)
                return i;
        }
        return std::nullopt;
    }

    // A static member of the base fixture, so the tile content and tree fixtures work on this same
    // scene. Whatever a test adds to it must be removed again.
    static inline std::unique_ptr<c_scene> scene = std::make_unique<c_scene>(c_scene::without_workers);
    std::uint32_t saved_seasons = 0;
    c_game_render_assets assets;
    render_collect_inputs inputs;
    std::unique_ptr<c_render_queue> queue;
    // Declared after the queue and the inputs it was built from, so it is destroyed before them.
    std::unique_ptr<render_collect_context> ctx;
};

TEST_F(CollectTiles, DepositsShowTheirStageByAmountAndKindWithinOneKilometre)
{
    struct row
    {
        const char* name;
        std::int32_t kind;
        std::uint32_t amount;
        double distance;
        std::optional<std::size_t> slot;
    };
    const row rows[] = {
        {"40 % is mid", 1, 40, 10.0, 4},
        {"20 % is low", 1, 20, 10.0, 3},
        {"60 % is full", 1, 60, 10.0, 5},
        {"100 % is full", 5, 100, 10.0, 17},
        {"29 % is still low", 0, 29, 10.0, 0},
        {"empty is not drawn", 2, 0, 10.0, std::nullopt},
        {"999 m away is drawn", 3, 50, 999.0, 10},
        {"1001 m away is not", 3, 50, 1001.0, std::nullopt},
        {"kind 6 has no models", 6, 50, 10.0, std::nullopt},
        {"a negative kind is skipped", -1, 50, 10.0, std::nullopt},
        {"a kind past the table is skipped", 1000, 50, 10.0, std::nullopt},
    };
    for (const row& r : rows)
    {
        SCOPED_TRACE(r.name);
        scene->minerals.rocks.destroy();
        // The rock stands at the camera's height of 10 and differs from it in x alone, so the
        // row's distance is the exact distance.
        c_mineral_rock& rock = scene->minerals.add_rock(tile_at(r.distance, 10.0, 0.0), r.kind);
        rock.count = r.amount;
        collect_deposits(begin());
        EXPECT_EQ(drawn_deposit(), r.slot);
        if (r.slot)
        {
            const c_render_queue::mesh_entry& entry = queue->opaque_meshes.at(0);
            EXPECT_EQ(entry.transform, queue->relative_transform(rock.transform));
            EXPECT_EQ(entry.bounds.max.x - entry.bounds.min.x, 2.0) << "the part's box, placed";
        }
        else
        {
            EXPECT_TRUE(queue->opaque_meshes.empty());
        }
    }
}

// The amount is checked for being finite before it is turned into a stage, as infinity gives none
// while 1e30 counts as full. Stage 3 must be refused as well: 5 x 3 + 3 is 18, one past the last
// slot, and for a lower kind it would land on the next kind's low model.
TEST(CollectTileValues, DepositStagesComeFromFiniteAmountsOnly)
{
    EXPECT_EQ(render_deposit_stage(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
    EXPECT_EQ(render_deposit_stage(std::numeric_limits<double>::infinity()), std::nullopt);
    EXPECT_EQ(render_deposit_stage(-5.0), std::nullopt);
    EXPECT_EQ(render_deposit_stage(1e30), 2u) << "more than full is full";
    EXPECT_EQ(render_deposit_slot(5, 3), std::nullopt) << "a stage past full";
    EXPECT_EQ(render_deposit_slot(5, 2), 17u);
}

// Snow needs an amount strictly above 0.5 or the Christmas flag; a NaN amount fails the comparison
// and so means no snow.
TEST(CollectTileValues, SnowAndTheSingleTreeModel)
{
    EXPECT_FALSE(render_trees_snowy(0, 0.5f)) << "a snow amount of exactly 0.5 is not snow";
    EXPECT_TRUE(render_trees_snowy(0, 0.51f));
    EXPECT_TRUE(render_trees_snowy(seasonal_flag_christmas, 0.0f));
    EXPECT_FALSE(render_trees_snowy(seasonal_flag_halloween, 0.0f));
    EXPECT_FALSE(render_trees_snowy(0, std::numeric_limits<float>::quiet_NaN()));

    struct row
    {
        std::int32_t level;
        bool burnt;
        bool snowy;
        std::size_t slot;
    };
    // The level is held to 0..2, then 3 is added for a burnt tree or 6 for a snowy one, and burnt
    // wins over snowy. Level 7 in snow gives 2 + 6 = 8; level -3 burnt gives 0 + 3 = 3.
    for (const row& r :
         {row{0, false, false, 0}, row{2, false, false, 2}, row{1, true, false, 4}, row{1, true, true, 4},
          row{1, false, true, 7}, row{2, false, true, 8}, row{7, false, true, 8}, row{-3, true, false, 3}})
        EXPECT_EQ(render_single_tree_slot(r.level, r.burnt, r.snowy), r.slot)
            << "level " << r.level << " burnt " << r.burnt << " snowy " << r.snowy;
}

// One loaded tile at cell (0, 0): a static mesh, two omni lights (one off), a tube light, a spot
// light with its shadow target, and the four sea-floor cells with render meshes.
class CollectTileContent : public CollectTiles
{
protected:
    void SetUp() override
    {
        CollectTiles::SetUp();
        // State 1 makes the collector take the tile's loaded content; states 3 and 5 are used
        // below for the far view.
        tile.state = 1;
        tile.data = vx_make_owned<c_simulating_tile>(0, 0);
        c_scene_tile_definition& content = tile.data->definition;
        auto& mesh = content.meshes.emplace_back(vx_make_owned<c_scene_object_static_mesh>());
        mesh->mesh = one_part_mesh("hangar");
        mesh->transform = tile_at(5.0, 2.0, 5.0);
        // One metre behind the current transform, so that a test can tell the queued previous
        // value from the current one and see whether it was stepped.
        mesh->transform_previous = tile_at(4.0, 2.0, 5.0);
        // The two lights differ in is_on alone, so a single queued light shows that the switch is
        // what counts.
        for (const bool on : {true, false})
        {
            auto& light = content.lights_omni.emplace_back(vx_make_owned<c_scene_object_light_omni>());
            light->is_on = on;
            light->color = {0.5f, 0.25f, 1.0f};
            light->radius = 12.0f;
            light->transform = tile_at(1.0, 3.0, 1.0);
            light->transform_previous = tile_at(0.0, 3.0, 1.0);
        }
        auto& tube = content.lights_tube.emplace_back(vx_make_owned<c_scene_object_light_tube>());
        tube->color = {1.0f, 1.0f, 1.0f};
        tube->radius = 0.5f;
        tube->length = 4.0f;
        auto& spot = content.lights_spot.emplace_back(vx_make_owned<c_scene_object_light_spot>());
        spot->range = 30.0f;
        spot->fov = 0.5f;
        spot->color = {1.0f, 1.0f, 1.0f};
        spot->transform = tile_at(2.0, 8.0, 2.0);
        // The target is a fixture member, so TearDown detaches it before the tile's data is
        // destroyed.
        spot->shadow_target.object = &target;
        const vx_ring_array<island_floor_entry> no_islands;
        for (std::int32_t i = 0; i < 4; ++i)
        {
            c_sea_floor_cell& cell = tile.data->cells[static_cast<std::size_t>(i)];
            cell.build_heights(i % 2 - 2, i / 2 - 2, no_islands);
            // The centres lie at -250 and 250 on x and z, so the four 500 m cells cover a 1000 m
            // tile around the origin.
            cell.transform =
                tile_at(250.0 + 500.0 * (i % 2) - 500.0, -150.0, 250.0 + 500.0 * (i / 2) - 500.0);
            // All four cells point at one geometry object; the tests tell them apart by the
            // address of each cell's own render_geometry.
            cell.render_geometry.object = &floor;
        }
    }

    void TearDown() override
    {
        // The light's target and the cells' geometry are detached first, because destroying the
        // tile data would otherwise reach objects that belong to the fixture.
        tile.data->definition.lights_spot.at(0)->shadow_target.clear();
        for (c_sea_floor_cell& cell : tile.data->cells)
            cell.render_geometry.clear();
        tile.data.destroy();
        CollectTiles::TearDown();
    }

    // Declared before floor and target, so it would be destroyed after them. That is why TearDown
    // empties it by hand.
    c_pseudo_data_tile tile{0, 0};
    c_resource_object_geometry floor;
    c_resource_object_target target;
};

TEST_F(CollectTileContent, ALoadedTileGivesItsMeshesLightsAndSeaFloorAndStepsTheirPreviousValues)
{
    inputs.uploads = nullptr;
    // Night vision is switched on for its light gain: a factor of 10 turns {0.5, 0.25, 1.0} into
    // {5, 2.5, 10}.
    collect_tile(begin(view_flag_world | view_flag_night_vision), tile);
    c_scene_tile_definition& content = tile.data->definition;

    ASSERT_EQ(queue->opaque_meshes.size(), 5u) << "the static mesh and the four sea-floor cells";
    const c_render_queue::mesh_entry& mesh = queue->opaque_meshes.at(0);
    EXPECT_EQ(mesh.geometry, &content.meshes.at(0)->mesh->parts.at(0).geometry);
    // The entry must carry the old place at x = 4, while the object itself has already moved on to
    // x = 5. The collector therefore queues the previous transform before it overwrites it.
    EXPECT_EQ(mesh.transform_prev, queue->relative_transform(tile_at(4.0, 2.0, 5.0)));
    EXPECT_EQ(content.meshes.at(0)->transform_previous, content.meshes.at(0)->transform) << "P := T";
    // The sea floor follows the static mesh in cell order, so entry i belongs to cell i - 1.
    for (std::uint32_t i = 1; i < 5; ++i)
    {
        const c_render_queue::mesh_entry& cell = queue->opaque_meshes.at(i);
        EXPECT_EQ(cell.geometry, &tile.data->cells[i - 1].render_geometry);
        // The sea floor does not move, so both transforms are the same and it shows no motion.
        EXPECT_EQ(cell.transform, cell.transform_prev);
        EXPECT_NEAR(cell.bounds.max.x - cell.bounds.min.x, 500.0, 1e-9) << "a 500 m cell";
    }

    ASSERT_EQ(queue->omni_lights.size(), 1u) << "the light that is off adds nothing";
    const c_render_queue::omni_light_entry& omni = queue->omni_lights.at(0);
    EXPECT_EQ(omni.color, (vx_vec3{5.0f, 2.5f, 10.0f})) << "colour x the night-vision gain";
    EXPECT_EQ(omni.position_prev, queue->relative_point({0.0, 3.0, 1.0}));
    EXPECT_EQ(content.lights_omni.at(0)->transform_previous, content.lights_omni.at(0)->transform);

    ASSERT_EQ(queue->tube_lights.size(), 1u);
    EXPECT_EQ(queue->tube_lights.at(0).radius, 1.5f) << "radius x 3";

    ASSERT_EQ(queue->spot_lights.size(), 1u);
    const c_render_queue::spot_light_entry& spot = queue->spot_lights.at(0);
    EXPECT_EQ(spot.range, 30.0f);
    // The queue keeps the address of the light's own target, so the light has to outlive the use
    // of the queue.
    EXPECT_EQ(spot.shadow_target, &content.lights_spot.at(0)->shadow_target);
    EXPECT_EQ(content.lights_spot.at(0)->shadow_camera.transform.translation(),
              (vx_vec3d{2.0, 8.0, 2.0} + queue->origin))
        << "the shadow camera sits at the light, relative to the queue";
}

// The view draws the same five meshes as a normal one, but the previous transforms keep their
// SetUp values of x = 4 and x = 0 where the test above sees them stepped.
TEST_F(CollectTileContent, AFrozenViewWritesNothingBack)
{
    collect_tile(begin(view_flag_world | view_flag_frozen), tile);
    const c_scene_tile_definition& content = tile.data->definition;
    EXPECT_EQ(queue->opaque_meshes.size(), 5u);
    EXPECT_EQ(content.meshes.at(0)->transform_previous, tile_at(4.0, 2.0, 5.0));
    EXPECT_EQ(content.lights_omni.at(0)->transform_previous, tile_at(0.0, 3.0, 1.0));
}

// Far meshes are placed relative to their tile, which is 1000 m wide. For cell (2, -1) the local
// (10, 5, 20) becomes 2 x 1000 + 10 = 2010 and -1 x 1000 + 20 = -980.
TEST_F(CollectTileContent, ATileThatIsNotSimulatingShowsItsFarViewAtTheTileOrigin)
{
    c_pseudo_data_tile far{2, -1};
    far.render_meshes.emplace_back().transform = tile_at(10.0, 5.0, 20.0);
    far.render_meshes.at(0).mesh.object = &floor;
    // A second far mesh without a geometry object, which has to be passed over.
    far.render_meshes.emplace_back();
    far.state = 5;
    collect_tile(begin(), far);
    ASSERT_EQ(queue->opaque_meshes.size(), 1u) << "a mesh not yet streamed in adds nothing";
    const c_render_queue::mesh_entry& entry = queue->opaque_meshes.at(0);
    EXPECT_EQ(entry.transform, queue->relative_transform(tile_at(2010.0, 5.0, -980.0)));
    EXPECT_TRUE(queue->omni_lights.empty()) << "no loaded objects";

    // The loaded tile with its content switched to the far view when it stops simulating.
    tile.state = 3;
    tile.render_meshes.emplace_back().mesh.object = &floor;
    collect_tile(begin(), tile);
    EXPECT_EQ(queue->opaque_meshes.size(), 1u);
    EXPECT_TRUE(queue->omni_lights.empty());
    // Both lists borrow the fixture's floor geometry and have to let go of it before they are
    // destroyed.
    far.render_meshes.at(0).mesh.clear();
    tile.render_meshes.at(0).mesh.clear();
}

TEST_F(CollectTileContent, AVolcanicMeshGlowsWithItsTilesVolcano)
{
    c_pseudo_data_tile far{2, -1};
    tile_render_mesh& lava = far.render_meshes.emplace_back();
    lava.mesh.object = &floor;
    lava.is_volcanic_additive = true;
    collect_tile(begin(), far);
    EXPECT_TRUE(queue->additive_meshes.empty()) << "no volcano: no glow";

    // A reference to the slot in the scene's list, so the changes below reach the volcano the
    // collector reads. It is dead once the list is cleared.
    vx_owned_ptr<volcano_record>& volcano =
        scene->volcanoes.records.push_back(vx_make_owned<volcano_record>());
    // The same cell as the far tile, which is how the mesh finds its volcano.
    volcano->tile_pos = {2, -1};
    volcano->eruption_radius = 300.0f;
    volcano->eruption_anim_next = 0.25f;
    collect_tile(begin(), far);
    EXPECT_TRUE(queue->additive_meshes.empty()) << "a quiet volcano: no glow";
    volcano->is_erupting = true;
    collect_tile(begin(), far);
    ASSERT_EQ(queue->additive_meshes.size(), 1u);
    // An eruption_anim_next of 0.25 comes out as 0.75, so the glow is not the raw animation value.
    EXPECT_EQ(queue->additive_meshes.at(0).intensity, 0.75f) << "the eruption strength";
    // A volcanic mesh goes to the additive list instead of the opaque one, not to both.
    EXPECT_TRUE(queue->opaque_meshes.empty());
    // The scene is shared, so a volcano left behind would still be there for later tests.
    scene->volcanoes.clear();
    lava.mesh.clear();
}

TEST_F(CollectTiles, SeabedRocksKeepTheCameraSideOfEveryClipPlane)
{
    // Kinds 0-11 are models; the rest are skipped, never indexed.
    const seabed_rock_instance kinds[] = {{0, tile_at(0.0, -100.0, 0.0)},
                                          {11, tile_at(0.0, -100.0, 0.0)},
                                          {12, tile_at(0.0, -100.0, 0.0)},
                                          {-1, tile_at(0.0, -100.0, 0.0)}};
    render_collect_context& above = begin();
    // Above water there is the horizontal plane alone; the forward plane joins it under water.
    ASSERT_EQ(above.frame.clip_plane_count, 1u);
    collect_seabed_rocks(above, kinds, {above.frame.clip_planes.data(), 1});
    // Kinds 0 and 11 are drawn. Each rock that passes also casts a shadow, so both lists grow
    // alike.
    EXPECT_EQ(queue->opaque_meshes.size(), 2u);
    EXPECT_EQ(queue->shadow_casters.size(), 2u);

    // From the surface the horizontal plane lies 120 m down: deeper rocks are left out.
    const seabed_rock_instance depths[] = {{3, tile_at(0.0, -118.5, 0.0)}, {3, tile_at(0.0, -121.5, 0.0)}};
    collect_seabed_rocks(begin(), depths, {ctx->frame.clip_planes.data(), ctx->frame.clip_plane_count});
    ASSERT_EQ(queue->opaque_meshes.size(), 1u);
    // The plane lies at y = -120, measured from the surface and not from the camera at y = 10.
    // With boxes reaching 1 m up and down, the rock at -118.5 ends at -119.5 and stays, while the
    // one at -121.5 starts at -120.5 and goes.
    EXPECT_EQ(queue->opaque_meshes.at(0).transform, queue->relative_transform(depths[0].transform));

    // Under water the forward plane keeps the 120 m ahead, and the horizontal one moves down.
    place_camera({0.0, -200.0, 0.0});
    // The flag is an input of its own here, so moving the camera down is not enough.
    inputs.camera_under_water = true;
    render_collect_context& below = begin();
    ASSERT_EQ(below.frame.clip_plane_count, 2u);
    // The camera looks along +z. At a height of -200 the horizontal plane moves to -320, so -300
    // passes and -330 does not. The forward plane cuts at z = 120 and leaves what is behind the
    // camera alone.
    const seabed_rock_instance ahead[] = {{7, tile_at(0.0, -300.0, 100.0)},
                                          {7, tile_at(0.0, -300.0, 130.0)},
                                          {7, tile_at(0.0, -300.0, -50.0)},
                                          {7, tile_at(0.0, -330.0, 10.0)}};
    collect_seabed_rocks(below, ahead, {below.frame.clip_planes.data(), below.frame.clip_plane_count});
    ASSERT_EQ(queue->opaque_meshes.size(), 2u)
        << "100 m ahead and 50 m behind; not 130 m ahead nor 130 m down";
    EXPECT_EQ(queue->opaque_meshes.at(0).transform, queue->relative_transform(ahead[0].transform));
    // The survivors keep the order of the input, so the second entry is the third rock.
    EXPECT_EQ(queue->opaque_meshes.at(1).transform, queue->relative_transform(ahead[2].transform));
}

// Tree groups of the scene's tree manager, made visible with stand-in instance buffers.
class CollectTrees : public CollectTiles
{
protected:
    void SetUp() override
    {
        CollectTiles::SetUp();
        c_tree_manager& trees = scene->trees;
        // The trees at x = 10 and 12 share a cell and form one group; the one at 3010 forms
        // another.
        ASSERT_TRUE(trees.add_tree({10.0, 0.0, 10.0}, 1.0f));
        ASSERT_TRUE(trees.add_tree({12.0, 0.0, 10.0}, 1.0f));
        ASSERT_TRUE(trees.add_tree({3010.0, 0.0, 10.0}, 1.0f));
        trees.fit_tree_states();
        // Seen from midway with a very large range, so both groups become visible wherever the
        // collecting camera stands.
        trees.update_visible_groups(nullptr, {1500.0, 0.0, 0.0}, 100000.0);
        ASSERT_EQ(trees.visible_groups().size(), 2u);
        for (tree_group* group : trees.visible_groups())
        {
            // Both groups share one buffer that belongs to the fixture, so TearDown clears each of
            // these pointers.
            group->standing.buffer.object = &buffer;
            group->burnt.buffer.object = &buffer;
        }
    }

    void TearDown() override
    {
        // The groups are reached through the visible list, so they are cleaned up before the lists
        // are released and the trees destroyed. Each burning entry lets go of its effect first,
        // because that effect is the fixture's fire member.
        for (tree_group* group : scene->trees.visible_groups())
        {
            group->standing.buffer.clear();
            group->burnt.buffer.clear();
            for (burning_tree_entry& entry : group->burning)
                entry.effect->effect = nullptr;
            group->burning.destroy();
        }
        scene->trees.release_render_lists(nullptr);
        scene->trees.destroy();
        CollectTiles::TearDown();
    }

    // The group of the cell at the origin.
    static tree_group& near_group()
    {
        for (tree_group* group : scene->trees.visible_groups())
        {
            // Cell origins lie on a grid, so an exact comparison with 0 is enough to find the
            // group.
            if (group->origin().x == 0.0)
                return *group;
        }
        // A reference cannot stand for no result, so a missing group ends the test with an
        // exception.
        throw std::runtime_error("no group at the origin");
    }

    // How many entries of the list have the kind and level.
    static std::size_t count_of(const vx_ring_array<c_render_queue::foliage_entry>& list, std::int32_t kind,
                                std::int32_t lod)
    {
        std::size_t n = 0;
        for (const c_render_queue::foliage_entry& entry : list)
            n += entry.kind == kind && entry.lod == lod ? 1 : 0;
        return n;
    }

    c_resource_object_instance_buffer buffer{16};
    c_particle_effect_forest_fire fire;
};

TEST_F(CollectTrees, GroupsGoByLevelOfDetailWithSnowBurntTreesAndTheHeatOfTheirFires)
{
    // The near group: two standing trees, one burning at full fire; the far one stands alone.
    tree_group& near = near_group();
    // The counts are set by hand: the first tree stands and the second is drawn as a burnt trunk
    // while it burns.
    near.standing.count = 1;
    near.burnt.count = 1;
    fire.position = {12.0, 4.0, 10.0};
    fire.intensity = 0.75f;
    near.burning.push_back({1, vx_make_shared<c_particle_effect_forest_fire_object>()});
    near.burning.at(0).effect->effect = &fire;
    // This entry's inner effect is left unset, so it must be skipped when heat sources are
    // collected.
    near.burning.push_back({0, vx_make_shared<c_particle_effect_forest_fire_object>()});

    collect_tree_groups(begin());
    ASSERT_EQ(queue->foliage_instances.size(), 1u) << "only the near standing trees sway";
    // Kind 0 is a standing tree, 1 a burnt one and 2 a snowy one.
    EXPECT_EQ(queue->foliage_instances.at(0).kind, 0);
    EXPECT_EQ(queue->foliage_instances.at(0).lod, 0);
    ASSERT_EQ(queue->foliage_instances_static.size(), 2u) << "the burnt trunks, and the far group at level 2";
    EXPECT_EQ(count_of(queue->foliage_instances_static, 1, 0), 1u);
    EXPECT_EQ(count_of(queue->foliage_instances_static, 0, 2), 1u);
    // One caster for each queued group entry: the swaying one and the two static ones.
    EXPECT_EQ(queue->shadow_casters_instanced.size(), 3u);
    ASSERT_EQ(queue->heat_sources.size(), 1u) << "a burning entry whose effect is gone gives no heat";
    // The heat radius is the fire's intensity x 100, so 0.75 gives 75.
    EXPECT_EQ(queue->heat_sources.at(0).radius, 75.0f);
    EXPECT_EQ(queue->heat_sources.at(0).position, queue->relative_point(fire.position));

    // Christmas snow, or frost below -2.5 degrees, turns the standing trees into snowy ones; burnt
    // trunks stay burnt.
    for (const bool christmas : {true, false})
    {
        SCOPED_TRACE(christmas ? "christmas" : "frost");
        game_settings_get().seasonal_flags = christmas ? seasonal_flag_christmas : 0;
        // The Christmas row keeps the weather warm and the frost row has no flag, so each cause of
        // snow is tested without the other. The check below confirms that it freezes in the frost
        // row alone.
        scene->weather.seasonal_factor = christmas ? 100.0f : -100.0f;
        ASSERT_EQ(scene->weather.freezing_factor(near.origin()) > 0.5f, !christmas);
        collect_tree_groups(begin());
        ASSERT_EQ(queue->foliage_instances.size(), 1u);
        EXPECT_EQ(queue->foliage_instances.at(0).kind, 2);
        EXPECT_EQ(count_of(queue->foliage_instances_static, 1, 0), 1u);
        EXPECT_EQ(count_of(queue->foliage_instances_static, 2, 2), 1u);
    }
}

// The buffers from SetUp are still set, so it is the count of 0 that keeps the near group out of
// both lists.
TEST_F(CollectTrees, AGroupWithoutTreesOfAKindAddsNothingForIt)
{
    near_group().burnt.count = 0;
    near_group().standing.count = 0;
    collect_tree_groups(begin());
    EXPECT_TRUE(queue->foliage_instances.empty());
    EXPECT_EQ(queue->foliage_instances_static.size(), 1u) << "the far group only";
}

TEST_F(CollectTrees, AFelledTreeShowsItsModelByStateAndTheHeatOfItsFire)
{
    for (std::size_t i = 0; i < assets.meshes_foliage.size(); ++i)
        assets.meshes_foliage[i] = one_part_mesh("fir");
    c_tree_manager& trees = scene->trees;
    tree_group& near = near_group();
    const tree_world world{nullptr, &scene->particles, nullptr, false, nullptr, nullptr, {}};
    // The tree is lit before it is felled, so that the felled record carries a fire effect.
    ASSERT_TRUE(trees.ignite_tree(near, 0, 40, &scene->particles));
    ASSERT_TRUE(trees.fell_tree(&near, 0, 7, world));
    ASSERT_EQ(trees.dynamic_tree_list().size(), 1u);
    // A reference into the list, which the rows below read again after each update; no other tree
    // is felled meanwhile.
    const dynamic_tree_record& felled = trees.dynamic_tree_list().at(0);
    ASSERT_TRUE(felled.effect);
    fire.position = {10.0, 1.0, 10.0};
    fire.intensity = 0.5f;
    felled.effect->effect = &fire;

    // (which slot, heat) by the tree's state as a client hears it.
    struct row
    {
        const char* name;
        tree_state state;
        std::uint32_t seasons;
        std::size_t slot;
        std::size_t heat;
    };
    // Without authority the tree takes its state from the updates applied below. The scene is
    // shared, so authority is switched back on at the end.
    trees.set_authority(false);
    // The slots follow the rule for single trees at level 0: 0 as it stands, 0 + 6 in snow and 0 +
    // 3 once burnt, even with the Christmas flag set.
    for (const row& r :
         {row{"burning", 40, 0, 0, 1}, row{"burning in the snow", 40, seasonal_flag_christmas, 6, 1},
          row{"burnt out", tree_state_burnt, seasonal_flag_christmas, 3, 0}})
    {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(trees.apply_update_tree_dynamic(7, r.state, nullptr));
        // A tree that burnt out gave its effect back.
        ASSERT_EQ(static_cast<bool>(felled.effect), r.heat > 0);
        // Attached again in each round, so the heat does not depend on the update having kept the
        // same effect object.
        if (felled.effect)
            felled.effect->effect = &fire;
        game_settings_get().seasonal_flags = r.seasons;
        collect_single_trees(begin());
        // A felled tree is queued as a late mesh of its own and not as an instance of its group.
        ASSERT_EQ(queue->opaque_meshes_late.size(), 1u);
        EXPECT_EQ(queue->opaque_meshes_late.at(0).geometry,
                  &assets.meshes_foliage[r.slot]->parts.at(0).geometry);
        EXPECT_EQ(queue->opaque_meshes_late.at(0).transform,
                  queue->relative_transform(felled.render_transform));
        EXPECT_EQ(queue->shadow_casters.size(), 1u);
        ASSERT_EQ(queue->heat_sources.size(), r.heat);
        if (r.heat > 0)
            EXPECT_EQ(queue->heat_sources.at(0).radius, 50.0f);
    }
    // A tree that still has an effect must drop the fixture's fire before the fixture goes; after
    // the burnt-out row there is none left.
    if (felled.effect)
        felled.effect->effect = nullptr;
    trees.set_authority(true);
}

} // namespace
