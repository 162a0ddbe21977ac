/*
 * Tests the table of asset names per item type, the loading and releasing of the game's render
 * assets, and the geometry that a load builds in code. The fixture moves the process into a
 * temporary folder, so a load finds just the files a test put there. A load queues its GPU work in
 * a deferred manager; tests read that queue directly or run it against the real manager. Queued
 * updates must therefore be read after load and before the queue is executed or discarded.
 */
#include "game/states/c_game_render_assets.h"

#include "engine/core/vx_log_output.h"
#include "engine/platform/files.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "engine/platform/gpu/c_resource_manager_deferred_events.h"
#include "engine/platform/gpu/vx_resource_manager.h"
#include "settings/c_game_settings.h"
#include "world/characters/creature_definitions.h"
#include "world/characters/skinned/anim_file_writer.h"
#include "world/objects/movable_object_types.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace
{

// The table is indexed by item type, so a row inserted or dropped in the middle shifts the later
// ones and shows up here. Several cases sit where neighbours differ in a single column: 67 and 68
// share both meshes, but the hands change from "_ammo_shell_l" to "_ammo_shell_xl".
TEST(RenderAssetItemTable, RowsByItemType)
{
    const struct
    {
        std::size_t type;
        // An empty name means that the type has no such mesh. Type 0 has a held mesh but no stowed
        // one, and the load test relies on that to find an empty slot.
        std::string_view stowed;
        std::string_view held;
        // A suffix and not a whole name: it follows "hands" directly, so the underscore belongs to
        // it. Empty selects the plain hands file.
        std::string_view hands;
    } cases[] = {
        {0, "", "component_inventory_outfit_diving", ""},
        {1, "component_inventory_outfit_diving", "component_inventory_outfit_diving", ""},
        {5, "component_inventory_outfit_arctic", "component_inventory_outfit_arctic", ""},
        {6, "equipment_binoculars", "equipment_handitem_binoculars", "_binoculars"},
        {7, "equipment_cable", "equipment_handitem_cable_end", "_cable"},
        {16, "equipment_hose", "equipment_handitem_hose_end", "_hose"},
        {22, "equipment_rope", "equipment_handitem_rope_end", "_rope"},
        {23, "equipment_strobe_light", "equipment_handitem_strobe_light", "_transponder"},
        {24, "equipment_strobe_light", "equipment_handitem_strobe_light", "_transponder"},
        {25, "equipment_transponder", "equipment_handitem_transponder", "_transponder"},
        {28, "equipment_coal", "equipment_handitem_coal", "_coal"},
        {29, "component_inventory_outfit_hazmat", "component_inventory_outfit_hazmat", ""},
        {33, "equipment_speargun", "equipment_handitem_speargun", "_pistol"},
        {34, "equipment_speargun_ammo", "equipment_handitem_speargun_ammo", "_pistol_ammo"},
        {39, "equipment_rifle", "equipment_handitem_rifle", "_pistol"},
        {40, "equipment_rifle_ammo", "equipment_handitem_rifle_ammo", "_pistol_ammo"},
        {42, "equipment_shell_xs", "equipment_handitem_shell_xs", "_ammo_box"},
        {61, "equipment_shell_m", "equipment_handitem_shell_m", "_ammo_box"},
        {62, "equipment_shell_l", "equipment_handitem_shell_l", "_ammo_shell_l"},
        {67, "equipment_shell_xl", "equipment_handitem_shell_xl", "_ammo_shell_l"},
        {68, "equipment_shell_xl", "equipment_handitem_shell_xl", "_ammo_shell_xl"},
        {73, "equipment_whistle", "equipment_handitem_whistle", "_whistle"},
        {78, "component_inventory_outfit_armour_vest", "component_inventory_outfit_armour_vest", ""},
    };
    for (const auto& c : cases)
    {
        // The three expectations below are the same for each row, so a failure needs the type to
        // be traced back to its case.
        SCOPED_TRACE(c.type);
        EXPECT_EQ(render_asset_item_table[c.type].stowed, c.stowed);
        EXPECT_EQ(render_asset_item_table[c.type].held, c.held);
        EXPECT_EQ(render_asset_item_table[c.type].hands, c.hands);
    }
    // The path builders add the folder and the extension. The flag of the hands builder picks
    // female on true and male on false, and an empty suffix leaves no stray underscore behind.
    EXPECT_EQ(render_asset_mesh_path("equipment_coal").view(), "meshes/equipment_coal.mesh");
    EXPECT_EQ(render_asset_hands_path(true, "_c4").view(), "meshes/survivor_female_hands_c4.anim");
    EXPECT_EQ(render_asset_hands_path(false, "").view(), "meshes/survivor_male_hands.anim");
}

// Keeps its own copy of each text, so a test can look at the output after load has returned.
struct recording_log final : vx_log_output
{
    // One call makes one entry, so the size of lines counts writes and not newline characters; the
    // text keeps its trailing newline.
    void write(const char* text) override { lines.emplace_back(text); }
    [[nodiscard]] const char* name() const override { return "test"; }
    std::vector<std::string> lines;
};

// The queued vertex or index update of a handle's object.
template <typename Event>
const Event* update_of(const c_resource_manager_deferred& resources, const c_resource_handle& handle)
{
    // Stays null when nothing in the queue matches. The result points into the queue, so it is
    // good only until the queue is executed or discarded.
    const Event* found = nullptr;
    resources.for_each_queued(
        [&](const c_resource_manager_deferred::event& queued)
        {
            // The cast selects the kind of update and the object comparison selects the handle. A
            // later match replaces an earlier one, so the caller sees the last one visited.
            if (const auto* e = dynamic_cast<const Event*>(&queued);
                e != nullptr && e->object() == handle.object)
                found = e;
        });
    return found;
}

// Reads one field from the raw vertex bytes at vertex * vertex_size + offset: vertex 2, offset 16
// in 24-byte vertices starts at byte 64. The caller must name a type that matches the layout and
// stay inside the data.
template <typename T>
T vertex_field(const c_resource_manager_deferred::event_update_object_geometry_vertex& e,
               std::uint32_t vertex, std::uint32_t offset)
{
    T value;
    // A copy instead of a pointer cast, because the byte buffer promises no alignment for T. The
    // vertex number is widened first so that the product is computed in size_t.
    std::memcpy(&value, e.vertex_bytes.data() + std::size_t{vertex} * e.vertex_size + offset, sizeof value);
    return value;
}

// Indices are 16 bits wide, so index i starts at byte 2 * i; index 48 is at byte 96.
std::uint16_t index_at(const c_resource_manager_deferred::event_update_object_geometry_index& e,
                       std::uint32_t i)
{
    std::uint16_t value;
    std::memcpy(&value, e.index_bytes.data() + 2 * i, 2);
    return value;
}

// Each test runs in a fresh folder whose "rom/data/" holds only what it writes.
class RenderAssets : public ::testing::Test
{
protected:
    // The old folder is recorded before the switch, since TearDown has to go back to it. The
    // assets object is created last, when relative paths already resolve inside the new folder.
    void SetUp() override
    {
        m_previous = std::filesystem::current_path();
        m_root = platform::make_temp_folder("mv_render_assets_");
        ASSERT_FALSE(m_root.empty());
        std::filesystem::current_path(m_root);
        assets = std::make_unique<c_game_render_assets>();
    }
    // Releases first, so that whatever the release queues is discarded together with the rest. The
    // process leaves the folder before deleting it, because some platforms refuse to remove the
    // current directory.
    void TearDown() override
    {
        assets->release(resources);
        resources.discard_all(manager);
        std::filesystem::current_path(m_previous);
        std::error_code ec;
        // The error_code form reports a failed removal without throwing, so leftovers on disk do
        // not fail a test.
        std::filesystem::remove_all(m_root, ec);
    }
    // Writes the smallest file these tests need: a description with a single bone. The path is
    // relative to "rom/data", and missing parent folders are created because opening a stream does
    // not create them.
    static void put_anim(const std::string& path)
    {
        anim_mesh_description mesh;
        mesh.bones.emplace_back().name = path;
        const std::vector<std::uint8_t> bytes = anim_file_write(mesh);
        const std::filesystem::path full = std::filesystem::path("rom/data") / path;
        std::filesystem::create_directories(full.parent_path());
        // The stream is a temporary that closes at the end of this statement, so the bytes are on
        // file before the test calls load.
        std::ofstream(full, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    vx_fair_mutex lock;
    // Members are destroyed in reverse order of declaration: assets go first, then the deferred
    // queue, then this manager. Keep that order, as the later ones work with the earlier ones.
    vx_resource_manager manager;
    c_resource_manager_deferred resources;
    std::unique_ptr<c_game_render_assets> assets;

private:
    std::filesystem::path m_previous;
    std::filesystem::path m_root;
};

TEST_F(RenderAssets, LoadFillsTheSlotsOurDataHasAndTheCreatureLineIsTheOnlyLine)
{
    put_anim("meshes/survivor_male_hands_transponder.anim");
    put_anim("meshes/survivor_female_hands.anim");
    // Held by reference because load fills the mesh inside this shared definition, and the path
    // check further down has to see that result.
    const c_creature_definition& badger = creature_definitions_get(0);
    for (const vx_string* path :
         {&badger.mesh_path, &badger.mesh_path_halloween, &badger.mesh_path_christmas})
        put_anim(std::string(path->view()));
    recording_log log;
    // 0x3 sets the two lowest flag bits, so both seasonal variants are asked for at once.
    assets->load(resources, lock, 0x3, &log);
    ASSERT_EQ(log.lines.size(), 1u);
    // Three files were written for the badger, yet the line says 1: it counts creature kinds and
    // not files.
    EXPECT_EQ(log.lines[0], "Creature meshes: 1 of 105 kinds loaded\n");

    // Types 23 to 25 share the transponder hands; the plain female hands serve types 0 to 5.
    for (std::size_t t = 0; t < c_game_render_assets::item_type_count; ++t)
    {
        SCOPED_TRACE(t);
        // Just the transponder file exists for the male hands, so the types with any other suffix,
        // and those with the plain hands, must stay unloaded.
        EXPECT_EQ(assets->anims_hands_male[t].is_loaded(), t >= 23 && t <= 25);
        const bool plain = render_asset_item_table[t].hands.empty();
        // The expectation comes from the table and not from a range of types, so types 29 and 78,
        // whose suffix is empty as well, are expected to be loaded too.
        EXPECT_EQ(assets->anims_hands_female[t].is_loaded(), plain);
    }
    // Both seasonal bits: the first seasonal mesh.
    EXPECT_EQ(badger.mesh.path().view(), badger.mesh_path_halloween.view());

    // Every named mesh slot holds the cache's record, loaded or not; nameless ones stay empty.
    EXPECT_FALSE(assets->meshes_item_stowed[0]);
    EXPECT_TRUE(assets->meshes_item_held[0]);
    // The recorded name starts at "data/", without the "rom/" folder under which the fixture
    // writes its files.
    EXPECT_EQ(assets->meshes_item_held[0]->file_name.view(),
              "data/meshes/component_inventory_outfit_diving.mesh");
    // Type 1 stowed and type 0 held name the same mesh. Comparing the pointers proves that the
    // record is shared, which equal file names alone would not.
    EXPECT_EQ(assets->meshes_item_stowed[1].get(), assets->meshes_item_held[0].get()) << "one cached record";
    EXPECT_EQ(assets->meshes_deposits[5]->file_name.view(), "data/meshes/deposits_iron_high.mesh");
    EXPECT_EQ(assets->meshes_deposits[12]->file_name.view(), "data/meshes/deposits_gold_impure_low.mesh");
    for (std::size_t slot = 18; slot < assets->meshes_deposits.size(); ++slot)
        EXPECT_FALSE(assets->meshes_deposits[slot]) << slot;
    // The double underscore is part of the expected file name.
    EXPECT_EQ(assets->mesh_ash_dome->file_name.view(), "data/meshes/ash__dome.mesh");
    EXPECT_EQ(assets->meshes_foliage[5]->file_name.view(), "data/meshes/trees/fir_tree_burnt_lod_2.mesh");
    EXPECT_EQ(assets->meshes_seabed_rocks[7]->file_name.view(),
              "data/meshes/undersea_assets/rock_seabed_med_01.mesh");
    // The test wrote nothing but animation files, so this handle and the next do not depend on a
    // file in the folder.
    EXPECT_FALSE(assets->texture_jet.empty());
    EXPECT_FALSE(assets->geometry_tornado.empty());
    // Shape 0 has no surface; the others are built in all three sets.
    for (const auto& set : assets->geometries_block_shapes)
    {
        EXPECT_TRUE(set[0].empty());
        EXPECT_FALSE(set[1].empty());
        EXPECT_FALSE(set[66].empty());
    }

    // A second load changes nothing.
    const std::uint32_t queued = resources.queued_count();
    // The count was taken just before, so a reload that created anything again would raise it.
    // This call also shows that load accepts a null log.
    assets->load(resources, lock, 0x3, nullptr);
    EXPECT_EQ(resources.queued_count(), queued);
}

// Every movable type gets its model's cached record; the loot types show the Christmas crate only
// while the Christmas bit is set, and types naming the same file share one record.
TEST_F(RenderAssets, MovableModelsFollowTheTypeTableAndTheChristmasBit)
{
    struct row
    {
        std::uint32_t seasonal_flags;
        std::int32_t type;
        std::string_view file;
    };
    // The Halloween row shows that another seasonal bit does not bring out the Christmas crate.
    // The type 1 row shows that the swap goes by type and not by file: type 1 keeps
    // collectable.mesh at Christmas although the loot crate uses that file for the rest of the
    // year.
    const row rows[] = {
        {0, movable_object_type_crate, "data/meshes/crate.mesh"},
        {0, movable_object_type_loot_crate, "data/meshes/collectable.mesh"},
        {seasonal_flag_christmas, movable_object_type_loot_crate, "data/meshes/crate_xmas.mesh"},
        {seasonal_flag_christmas, movable_object_type_loot_chest, "data/meshes/crate_xmas.mesh"},
        {seasonal_flag_halloween, movable_object_type_loot_crate, "data/meshes/collectable.mesh"},
        {seasonal_flag_christmas, 1, "data/meshes/collectable.mesh"},
        {0, movable_object_type_drill_rod, "data/meshes/oil_drill_rod.mesh"},
    };
    for (const row& r : rows)
    {
        SCOPED_TRACE(r.type);
        // The loot crate appears in three rows, so its type alone would not identify a failing
        // one.
        SCOPED_TRACE(r.seasonal_flags);
        assets->load(resources, lock, r.seasonal_flags, nullptr);
        const auto& slot = assets->meshes_movables.at(static_cast<std::size_t>(r.type));
        ASSERT_TRUE(slot);
        EXPECT_EQ(slot->file_name.view(), r.file);
        // Empties the slots for the next row, because a repeated load leaves filled slots as they
        // are.
        assets->release(resources);
    }
    assets->load(resources, lock, 0, nullptr);
    // Compared with no seasonal bits set, since at Christmas these two types name different files.
    EXPECT_EQ(assets->meshes_movables[1].get(),
              assets->meshes_movables[movable_object_type_loot_crate].get());
    // No mesh file exists in this test, so a filled slot means that a record is present, not that
    // a model was loaded.
    for (const auto& slot : assets->meshes_movables)
        EXPECT_TRUE(slot);
}

// Our own sky sphere and fir trees, as the checkout has them, fill their slots: one part each with
// its geometry queued, the trees 10 m tall.
TEST_F(RenderAssets, TheCheckoutsSkySphereAndTreesFillTheirSlots)
{
    // The source folder comes from a build definition because the current folder has already been
    // switched by SetUp.
    const std::filesystem::path from = std::filesystem::path(MV_SOURCE_DIR) / "rom/data/meshes";
    // The copies below need their parent folder to exist already.
    std::filesystem::create_directories("rom/data/meshes");
    std::filesystem::copy(from / "trees", "rom/data/meshes/trees", std::filesystem::copy_options::recursive);
    std::filesystem::copy_file(from / "sky_sphere.mesh", "rom/data/meshes/sky_sphere.mesh");
    assets->load(resources, lock, 0, nullptr);

    ASSERT_TRUE(assets->mesh_sky_sphere);
    EXPECT_TRUE(assets->mesh_sky_sphere->loaded);
    ASSERT_EQ(assets->mesh_sky_sphere->parts.size(), 1u);
    EXPECT_FALSE(assets->mesh_sky_sphere->parts.at(0).geometry.empty());
    // The bounds allow 0.05 beyond a radius of 1 on the two sides that are sampled.
    EXPECT_GE(assets->mesh_sky_sphere->bounds.min.x, -1.05);
    EXPECT_LE(assets->mesh_sky_sphere->bounds.max.y, 1.05);
    for (std::size_t slot = 0; slot < c_game_render_assets::foliage_count; ++slot)
    {
        SCOPED_TRACE(slot);
        const auto& tree = assets->meshes_foliage[slot];
        ASSERT_TRUE(tree);
        EXPECT_TRUE(tree->loaded);
        ASSERT_EQ(tree->parts.size(), 1u);
        EXPECT_FALSE(tree->parts.at(0).geometry.empty());
        EXPECT_NEAR(tree->bounds.max.y, 10.0, 1e-4);
    }
    // This file was not copied. The slot still holds a record, which is why it can be
    // dereferenced, but the record reports that nothing was loaded.
    EXPECT_FALSE(assets->mesh_unit_cube->loaded) << "a name without a file stays empty";
}

TEST_F(RenderAssets, ReleaseLeavesNoSlotHoldingAResource)
{
    put_anim("meshes/animal_fish_herring.anim");
    put_anim("meshes/survivor_male_hands.anim");
    assets->load(resources, lock, 0, nullptr);
    EXPECT_FALSE(assets->is_empty());
    EXPECT_TRUE(assets->anim_fish_herring.is_loaded());
    // Runs the queued creation work first. Otherwise it would still be in the queue after the
    // release and be counted among the events that are not destroys.
    resources.execute_all(manager);
    // TearDown releases once more after this test, so release has to accept an object that is
    // already empty.
    assets->release(resources);
    EXPECT_TRUE(assets->is_empty());
    EXPECT_TRUE(resources.mesh_cache().empty()) << "every cached mesh went with its last slot";
    // The creature definitions live outside the assets object, so a mesh left in one would outlast
    // this test and its managers.
    for (std::int32_t kind = 0; kind < creature_kind_count; ++kind)
        EXPECT_FALSE(creature_definitions_get(kind).mesh.is_loaded()) << kind;
    // Only destroys are left; running them gives every object back (the leak check sees the rest).
    std::uint32_t others = 0;
    // Adds 1 for an event that is not a destroy, as the comparison with null converts to 0 or 1.
    resources.for_each_queued(
        [&](const c_resource_manager_deferred::event& e)
        { others += dynamic_cast<const c_resource_manager_deferred::event_destroy_object*>(&e) == nullptr; });
    EXPECT_EQ(others, 0u);
    resources.execute_all(manager);
}

// Reads the updates from the queue and never executes them, since the vertex and index bytes are
// carried by the queued events.
TEST_F(RenderAssets, BuiltGeometriesHaveTheirVerticesAndIndices)
{
    assets->load(resources, lock, 0, nullptr);
    using vertex_event = c_resource_manager_deferred::event_update_object_geometry_vertex;
    using index_event = c_resource_manager_deferred::event_update_object_geometry_index;

    const auto* beam = update_of<vertex_event>(resources, assets->geometry_beam_quad);
    ASSERT_NE(beam, nullptr);
    EXPECT_EQ(beam->vertex_count, 4u);
    // The offsets read below explain the size: position in bytes 0 to 11, colour in 12 to 15 and
    // texture coordinates in 16 to 23.
    EXPECT_EQ(beam->vertex_size, 24u);
    EXPECT_EQ(vertex_field<vx_vec3>(*beam, 2, 0), (vx_vec3{0.375f, 2.0f, 0.0f}));
    EXPECT_EQ(vertex_field<vx_vec2>(*beam, 2, 16), (vx_vec2{0.625f, 1.0f}));
    EXPECT_EQ(vertex_field<std::uint32_t>(*beam, 0, 12), 0xFFFFFFFFu);
    // Two triangles over the four corners.
    EXPECT_EQ(update_of<index_event>(resources, assets->geometry_beam_quad)->index_count, 6u);

    const auto* cone = update_of<vertex_event>(resources, assets->geometry_spot_cone);
    const auto* cone_indices = update_of<index_event>(resources, assets->geometry_spot_cone);
    ASSERT_NE(cone, nullptr);
    ASSERT_NE(cone_indices, nullptr);
    // Sixteen rim vertices, 0 to 15, then the tip at 16 and the centre of the base at 17.
    EXPECT_EQ(cone->vertex_count, 18u);
    EXPECT_EQ(cone->vertex_size, 28u);
    // Sixteen triangles for the mantle and sixteen for the base, three indices each.
    EXPECT_EQ(cone_indices->index_count, 32u * 3u);
    // Vertex 4 of 16 is a quarter turn, so x is the cosine of 90 degrees and y its sine. These are
    // compared with a tolerance because the cosine does not come out as an exact 0.
    const vx_vec3 rim4 = vertex_field<vx_vec3>(*cone, 4, 0);
    EXPECT_NEAR(rim4.x, 0.0f, 1e-6);
    EXPECT_NEAR(rim4.y, 1.0f, 1e-6);
    EXPECT_EQ(rim4.z, 1.0f);
    EXPECT_EQ(vertex_field<vx_vec3>(*cone, 16, 16), (vx_vec3{0, 0, -1}));
    EXPECT_EQ(vertex_field<vx_vec3>(*cone, 17, 0), (vx_vec3{0, 0, 1}));
    // Mantle (16, i, i + 1), then the base (17, i + 1, i); the last wraps to 0.
    const std::uint16_t first[6] = {16, 0, 1, 16, 15, 0};
    for (std::uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(index_at(*cone_indices, i), first[i]);
    // Triangle 15 starts at index 15 * 3 = 45. It closes the ring by going back to vertex 0, where
    // a plain i + 1 would give 16, the tip.
    for (std::uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(index_at(*cone_indices, 45 + i), first[3 + i]);
    // Index 48 = 16 * 3 is the first base triangle. Its rim vertices run 1, 0 where the mantle has
    // 0, 1, because the base faces the other way.
    EXPECT_EQ(index_at(*cone_indices, 48), 17);
    EXPECT_EQ(index_at(*cone_indices, 49), 1);
    EXPECT_EQ(index_at(*cone_indices, 50), 0);

    const auto* tornado = update_of<vertex_event>(resources, assets->geometry_tornado);
    const auto* tornado_indices = update_of<index_event>(resources, assets->geometry_tornado);
    ASSERT_NE(tornado, nullptr);
    ASSERT_NE(tornado_indices, nullptr);
    // 128 cells a side need 129 vertices a side, and 129 * 129 = 16641. The highest index, 16640,
    // still fits into 16 bits.
    EXPECT_EQ(tornado->vertex_count, 16641u);
    EXPECT_EQ(tornado->vertex_size, 36u);
    EXPECT_EQ(tornado_indices->index_count, 128u * 128u * 6u);
    // A row has 129 vertices, so 129 and 130 lie directly above 0 and 1. The two triangles share
    // the edge from 1 to 129.
    const std::uint16_t quad0[6] = {0, 1, 129, 1, 129, 130};
    for (std::uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(index_at(*tornado_indices, i), quad0[i]);
    // Column 64 (e = 0.5) at the bottom row is fully opaque, column 0 fades out entirely.
    EXPECT_EQ(vertex_field<std::uint32_t>(*tornado, 64, 12), 0xFFDCDCDCu);
    // The alpha is the top byte of the colour, so the shift leaves the alpha alone.
    EXPECT_EQ(vertex_field<std::uint32_t>(*tornado, 0, 12) >> 24, 0u);
    // Row 128 is the last one and its first vertex is 128 * 129 = 16512.
    const vx_vec3 top = vertex_field<vx_vec3>(*tornado, 128 * 129, 0);
    EXPECT_EQ(top.y, 1.0f);
    EXPECT_NEAR(top.z, 1.0f, 1e-6) << "column 0, radius 1";
    // Column 64 of 128 gives u = 0.5 and row 32 of 128 gives v = 0.25. Both are exact in binary,
    // so plain equality is enough.
    EXPECT_EQ(vertex_field<vx_vec2>(*tornado, 64 + 129 * 32, 16), (vx_vec2{0.5f, 0.25f}));
}

} // namespace
