/*
 * Writes small mesh files into a temporary "rom/" folder, loads them through c_component_mesh and
 * c_component_definition, and checks the resulting CPU arrays, layers, log lines and queued GPU
 * commands. mesh_writer produces the file bytes, put_rom stores them under the current folder, and
 * the load reads them back by relative name, so the fixture has to change folder before a file is
 * written. The later fixture builds whole definitions on top of this to see which mesh slots a
 * kind fills. The last test fills a mesh by hand and needs no file.
 */
#include "definitions/c_component_definition.h"
#include "definitions/c_component_mesh.h"
#include "definitions/tests/captured_log.h"
#include "effects_audio/sound_bank/c_sound_bank.h"
#include "engine/platform/files.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

using bytes = std::vector<std::uint8_t>;

// Appends the raw bytes of the value in the byte order of the host. The width of the field is
// sizeof(T), so callers name T for literals: put<std::uint16_t>(out, 0) writes two bytes, while a
// plain put(out, 0) would write four and shift everything after it.
template <typename T>
void put(bytes& out, T value)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
    out.insert(out.end(), p, p + sizeof(T));
}

// Packs red into the lowest byte and alpha into the highest: rgba(1, 2, 3, 4) is 0x04030201.
std::uint32_t rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
{
    return std::uint32_t{r} | std::uint32_t{g} << 8 | std::uint32_t{b} << 16 | std::uint32_t{a} << 24;
}

// The part of a sub-mesh record that the tests vary. The defaults cover the three default indices
// on layer 0. Both index fields are 32 bits wide, as in the file, so a test can write values that
// do not fit in 16 bits.
struct sub_mesh_fields
{
    std::uint32_t first_index = 0;
    std::uint32_t index_count = 3;
    std::uint16_t layer = 0;
};

// A ".mesh" file with one vertex array of the given tag.
struct mesh_writer
{
    // The tests load vertices with 19; with 7 the array is left out.
    std::uint32_t tag = 19;
    // One vertex is written per colour, so this list also sets the vertex count.
    std::vector<std::uint32_t> colours{rgba(1, 2, 3, 4), rgba(5, 6, 7, 8), rgba(9, 10, 11, 12)};
    std::vector<std::uint16_t> indices{0, 1, 2};
    // The inner braces make one default sub-mesh, not an empty list.
    std::vector<sub_mesh_fields> sub_meshes{{}};

    // Writes the fields in file order without padding: an 8-byte header, 6 bytes of vertex count
    // and tag, the vertices, a 4-byte index count, the indices, a 2-byte sub-mesh count and 52
    // bytes per sub-mesh. With the defaults this is 8 + 6 + 84 + 4 + 6 + 2 + 52 = 162 bytes. The
    // cut-file test computes its lengths from this layout, so a change here has to be carried over
    // there.
    [[nodiscard]] bytes write() const
    {
        bytes out;
        put<std::uint32_t>(out, 0x6873656d);
        put<std::uint16_t>(out, 1);
        put<std::uint16_t>(out, 1);
        put<std::uint16_t>(out, static_cast<std::uint16_t>(colours.size()));
        put<std::uint32_t>(out, tag);
        for (std::size_t i = 0; i < colours.size(); ++i)
        {
            vx_vf_pos_clr_normal vertex;
            // x is the number of the vertex, which lets a test tell the vertices apart after
            // loading.
            vertex.position = {static_cast<float>(i), 0.0f, 0.0f};
            vertex.colour = colours[i];
            vertex.normal = {0.0f, 1.0f, 0.0f};
            put(out, vertex);
        }
        put<std::uint32_t>(out, static_cast<std::uint32_t>(indices.size()));
        for (std::uint16_t index : indices)
        {
            put(out, index);
        }
        put<std::uint16_t>(out, static_cast<std::uint16_t>(sub_meshes.size()));
        for (const sub_mesh_fields& sub_mesh : sub_meshes)
        {
            put(out, sub_mesh.first_index);
            put(out, sub_mesh.index_count);
            put<std::uint16_t>(out, 0);
            put(out, sub_mesh.layer);
            // Minimum corner first, then maximum. The six values all differ, so swapped corners or
            // axes would show up in the bounds check.
            for (float bound : {-1.0f, -2.0f, -3.0f, 1.0f, 2.0f, 3.5f})
            {
                put(out, bound);
            }
            put<std::uint16_t>(out, 0);
            put<std::uint16_t>(out, 0);
            out.insert(out.end(), 12, 0);
        }
        return out;
    }
};

// Each test runs in a fresh folder with its own "rom/".
class ComponentMeshFiles : public testing::Test
{
protected:
    void SetUp() override
    {
        // Stored before anything can fail: TearDown still runs after a fatal failure in SetUp and
        // needs a folder to go back to.
        previous = std::filesystem::current_path();
        root = platform::make_temp_folder("mv_component_mesh_");
        ASSERT_FALSE(root.empty());
        std::filesystem::current_path(root);
    }
    void TearDown() override
    {
        // Leave the folder before deleting it; some platforms refuse to remove the current folder
        // of a process.
        std::filesystem::current_path(previous);
        std::error_code ec;
        // The error_code overload reports a failed cleanup without throwing out of TearDown.
        std::filesystem::remove_all(root, ec);
    }

    // Writes below "rom" in the current folder, so it may only be called after SetUp has changed
    // into the temporary one. An existing file of the same name is replaced.
    static void put_rom(const std::string& name, const bytes& content)
    {
        const std::filesystem::path path = std::filesystem::path("rom") / name;
        std::filesystem::create_directories(path.parent_path());
        // Binary mode keeps bytes that look like line ends unchanged. The stream is a temporary
        // and closes at the end of the statement, so the file is complete before a load opens it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(content.data()),
                   static_cast<std::streamsize>(content.size()));
    }

    std::filesystem::path previous;
    std::string root;
    vx_fair_mutex file_lock;
    captured_log log;
    // Outlives every mesh of a test.
    c_resource_manager_deferred resources;
};

TEST_F(ComponentMeshFiles, KeyColoursAreSwappedOnlyOnAnExactMatch)
{
    mesh_writer writer;
    // The first colour is a key and becomes pure red. The second differs from it by one step of
    // alpha and has to stay, and the third is a strong colour that is no key.
    writer.colours = {rgba(255, 100, 49, 255), rgba(255, 100, 49, 254), rgba(0, 255, 0, 255)};
    put_rom("meshes/a.mesh", writer.write());
    c_component_mesh mesh;
    mesh.load(file_lock, &resources, "meshes/a.mesh", &log);
    ASSERT_TRUE(mesh.loaded);
    ASSERT_EQ(mesh.vertices.size(), 3u);
    EXPECT_EQ(mesh.vertices.at(0).colour, rgba(255, 0, 0, 255));
    EXPECT_EQ(mesh.vertices.at(1).colour, rgba(255, 100, 49, 254));
    EXPECT_EQ(mesh.vertices.at(2).colour, rgba(0, 255, 0, 255));
    // The x written for vertex 2, which shows that the vertex stride and order survived the load.
    EXPECT_EQ(mesh.vertices.at(2).position.x, 2.0f);
    EXPECT_EQ(mesh.indices.size(), 3u);
    // One geometry: made, then its vertices and indices.
    EXPECT_TRUE(mesh.has_geometry());
    EXPECT_EQ(resources.queued_count(), 3u);
    EXPECT_TRUE(log.lines.empty()) << log.lines;
}

TEST_F(ComponentMeshFiles, SubMeshesGoToTheirLayerAndLayer3IsDropped)
{
    mesh_writer writer;
    writer.indices = {0, 1, 2, 2, 1, 0};
    // Each row is first index, index count, layer. Layer 0 occurs twice, and the row on layer 3 is
    // the one that must vanish without disturbing the rows after it.
    writer.sub_meshes = {{0, 3, 0}, {3, 3, 2}, {0, 6, 3}, {0, 6, 1}, {3, 3, 0}};
    put_rom("meshes/layers.mesh", writer.write());
    c_component_mesh mesh;
    mesh.load(file_lock, &resources, "meshes/layers.mesh");
    ASSERT_EQ(mesh.layers[0].size(), 2u);
    ASSERT_EQ(mesh.layers[1].size(), 1u);
    ASSERT_EQ(mesh.layers[2].size(), 1u);
    // The second entry of layer 0 is the last row of the file, so entries keep their file order
    // within a layer.
    EXPECT_EQ(mesh.layers[0].at(1).first_index, 3u);
    EXPECT_EQ(mesh.layers[1].at(0).index_count, 6u);
    EXPECT_EQ(mesh.layers[2].at(0).bounds.max, (vx_vec3d{1.0, 2.0, 3.5}));
    EXPECT_EQ(mesh.layers[2].at(0).bounds.min, (vx_vec3d{-1.0, -2.0, -3.0}));
    EXPECT_TRUE(mesh.has_geometry());
}

TEST_F(ComponentMeshFiles, RangesOutsideTheDataAreDroppedNotCut)
{
    mesh_writer writer;
    // Six indices, so a range is valid while first index plus count is at most 6: {4, 3} ends at 7
    // and goes, {3, 3} ends at 6 and stays. 0xFFFFFFFF + 2 would wrap to 1 in 32 bits and look
    // valid.
    writer.indices = {0, 1, 2, 0, 1, 2};
    writer.sub_meshes = {
        {65536, 3, 0},      // first index beyond 16 bits: would wrap to 0
        {0, 65536 + 3, 0},  // count beyond 16 bits: would wrap to 3
        {4, 3, 0},          // leaves the index block
        {0xFFFFFFFF, 2, 0}, // the sum would wrap around
        {3, 3, 1},          // kept
    };
    put_rom("meshes/ranges.mesh", writer.write());
    c_component_mesh mesh;
    mesh.load(file_lock, &resources, "meshes/ranges.mesh", &log);
    // The four bad ranges are all on layer 0 and the good one on layer 1, so an empty layer 0
    // proves that none was shortened or wrapped into range.
    EXPECT_TRUE(mesh.layers[0].empty());
    ASSERT_EQ(mesh.layers[1].size(), 1u);
    EXPECT_EQ(mesh.layers[1].at(0).first_index, 3u);
    EXPECT_TRUE(mesh.has_geometry());
    EXPECT_NE(log.lines.find("meshes/ranges.mesh"), std::string::npos);
}

TEST_F(ComponentMeshFiles, IndicesPastTheVerticesMakeNoGeometry)
{
    mesh_writer writer;
    // The last index is 3 while the vertices are 0 to 2. One such index is enough to keep the
    // whole geometry off the GPU, even though the first triangle is fine.
    writer.indices = {0, 1, 2, 0, 1, 3};
    writer.sub_meshes = {{0, 3, 0}, {3, 3, 0}};
    put_rom("meshes/past.mesh", writer.write());
    c_component_mesh mesh;
    mesh.load(file_lock, &resources, "meshes/past.mesh", &log);
    EXPECT_TRUE(mesh.loaded);
    EXPECT_FALSE(mesh.has_geometry());
    // Nothing may reach the queue, not even the command that makes the geometry.
    EXPECT_EQ(resources.queued_count(), 0u);
    // The range that stays inside the vertices is still usable on the CPU side.
    ASSERT_EQ(mesh.layers[0].size(), 1u);
    EXPECT_EQ(mesh.layers[0].at(0).first_index, 0u);
    EXPECT_FALSE(log.lines.empty());
}

TEST_F(ComponentMeshFiles, AFirstArrayInAnotherLayoutLoadsNoVertices)
{
    mesh_writer writer;
    writer.tag = 7;
    put_rom("meshes/tag.mesh", writer.write());
    c_component_mesh mesh;
    mesh.load(file_lock, &resources, "meshes/tag.mesh", &log);
    // The file was found and read, so loaded is true even though no vertices were taken from it.
    EXPECT_TRUE(mesh.loaded);
    EXPECT_TRUE(mesh.vertices.empty());
    EXPECT_FALSE(mesh.has_geometry());
    // The sub-mesh is in the file, but without vertices its indices point at nothing and it is
    // dropped.
    EXPECT_TRUE(mesh.layers[0].empty());
    EXPECT_EQ(resources.queued_count(), 0u);
    EXPECT_NE(log.lines.find("meshes/tag.mesh"), std::string::npos);
}

TEST_F(ComponentMeshFiles, CutMissingAndUnnamedFiles)
{
    const bytes whole = mesh_writer().write();
    // Cut inside the vertices, inside the index block, inside the sub-mesh block.
    for (std::size_t length :
         {std::size_t{3}, std::size_t{20}, std::size_t{8 + 6 + 84 + 6}, whole.size() - 4})
    {
        SCOPED_TRACE(length);
        put_rom("meshes/cut.mesh", bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)));
        c_component_mesh mesh;
        mesh.load(file_lock, &resources, "meshes/cut.mesh");
        // loaded does not mean complete: a file cut after three bytes still sets it. It stays
        // false for a missing file, as checked below.
        EXPECT_TRUE(mesh.loaded);
        for (const auto& layer : mesh.layers)
        {
            for (const component_sub_mesh& entry : layer)
            {
                // Whatever survives a cut, a kept range must lie inside the indices that were
                // really read.
                EXPECT_LE(std::uint32_t{entry.first_index} + entry.index_count, mesh.indices.size());
            }
        }
        if (mesh.vertices.empty())
        {
            EXPECT_FALSE(mesh.has_geometry());
        }
    }
    c_component_mesh missing;
    missing.load(file_lock, &resources, "meshes/none.mesh");
    EXPECT_FALSE(missing.loaded);
    c_component_mesh unnamed;
    unnamed.load(file_lock, &resources, "");
    EXPECT_FALSE(unnamed.loaded);
}

TEST_F(ComponentMeshFiles, ReleaseQueuesTheDestroyAndKeepsTheSwaps)
{
    put_rom("meshes/a.mesh", mesh_writer().write());
    {
        // The inner scope ends the life of the mesh while resources still exists, so the destroy
        // queued by its destructor can be counted afterwards.
        c_component_mesh mesh;
        // Set before the load and checked after the release: the swaps are settings of the mesh,
        // not loaded data, so release must leave them alone.
        mesh.colour_swaps[1].set({1, 2, 3, 4}, {5, 6, 7, 8});
        mesh.load(file_lock, &resources, "meshes/a.mesh");
        ASSERT_EQ(resources.queued_count(), 3u);
        mesh.release();
        EXPECT_FALSE(mesh.loaded);
        EXPECT_FALSE(mesh.has_geometry());
        EXPECT_TRUE(mesh.vertices.empty());
        EXPECT_TRUE(mesh.layers[0].empty());
        // Three commands from the load and one destroy.
        EXPECT_EQ(resources.queued_count(), 4u);
        EXPECT_EQ(mesh.colour_swaps[1].key, (std::array<std::uint8_t, 4>{1, 2, 3, 4}));
        // Loading again releases the earlier geometry first.
        mesh.load(file_lock, &resources, "meshes/a.mesh");
        mesh.load(file_lock, &resources, "meshes/a.mesh");
        // The second load adds 3 because there is nothing left to release. The third first queues
        // 1 destroy for the live geometry and then its own 3, giving 11.
        EXPECT_EQ(resources.queued_count(), 4u + 3u + 1u + 3u);
    }
    // The last geometry goes with the mesh.
    EXPECT_EQ(resources.queued_count(), 12u);
}

TEST_F(ComponentMeshFiles, WithoutAManagerOnlyTheCpuDataLoads)
{
    put_rom("meshes/a.mesh", mesh_writer().write());
    c_component_mesh mesh;
    // A null manager is allowed: the arrays are filled and the upload is left out.
    mesh.load(file_lock, nullptr, "meshes/a.mesh");
    EXPECT_TRUE(mesh.loaded);
    EXPECT_EQ(mesh.vertices.size(), 3u);
    EXPECT_FALSE(mesh.has_geometry());
}

// ---- loading by kind --------------------------------------------------------------------------

class DefinitionMeshes : public ComponentMeshFiles
{
protected:
    void SetUp() override
    {
        // The base has to run first, as it changes into the temporary folder that put_rom writes
        // to.
        ComponentMeshFiles::SetUp();
        for (const char* name :
             {"meshes/data.mesh", "meshes/m0.mesh", "meshes/m1.mesh", "meshes/m2.mesh", "meshes/editor.mesh",
              "meshes/component_instrument_display_panel.mesh", "meshes/fx_muzzle_flash.mesh"})
        {
            put_rom(name, mesh_writer().write());
        }
    }

    // Names all five slots whatever the kind, so a slot that stays unloaded was left out by the
    // kind and not for want of a name or a file.
    static c_component_definition named(std::int32_t type)
    {
        c_component_definition d;
        d.type = type;
        d.mesh_data_name = "meshes/data.mesh";
        d.mesh_0_name = "meshes/m0.mesh";
        d.mesh_1_name = "meshes/m1.mesh";
        d.mesh_2_name = "meshes/m2.mesh";
        d.mesh_editor_only_name = "meshes/editor.mesh";
        return d;
    }

    void build(c_component_definition& d, std::uint8_t mirror_flags = 0)
    {
        // Has to be set before build(), which reads the flags to decide what this variant loads.
        d.mirror_flags = mirror_flags;
        d.build(file_lock, &resources, bank, &log);
    }

    // Loaded slots as a string: d(ata) 0 1 2 e(ditor).
    static std::string slots(const c_component_definition& d)
    {
        std::string out;
        out += d.mesh_data.loaded ? "d" : "";
        out += d.mesh_0.loaded ? "0" : "";
        out += d.mesh_1.loaded ? "1" : "";
        out += d.mesh_2.loaded ? "2" : "";
        out += d.mesh_editor_only.loaded ? "e" : "";
        return out;
    }

    c_sound_bank bank;
};

TEST_F(DefinitionMeshes, NamedSlotsByKindInVariant0Only)
{
    // Kind 41 gives "de" although mesh_0_name is set: for wheels that name serves as the stem of
    // the wheel files and is not loaded as a mesh itself.
    const std::pair<std::int32_t, const char*> cases[] = {
        {0, ""}, {1, "d012e"}, {7, "d01e"}, {28, "e"}, {38, "d01"}, {41, "de"}, {44, "d01e"}, {60, ""},
    };
    for (const auto& [type, expected] : cases)
    {
        c_component_definition d = named(type);
        build(d);
        EXPECT_EQ(slots(d), expected) << type;
        EXPECT_FALSE(d.mesh_data_alternative.loaded);
        // 1 to 7 are all the mirrored variants; none of them loads a named mesh of its own.
        for (std::uint8_t mirror = 1; mirror < 8; ++mirror)
        {
            c_component_definition m = named(type);
            build(m, mirror);
            EXPECT_EQ(slots(m), "") << type << " " << int(mirror);
        }
    }
}

TEST_F(DefinitionMeshes, Kind7WithoutFlagBit6IsLocked)
{
    c_component_definition d = named(7);
    build(d);
    EXPECT_EQ(d.is_unlocked, 0);
    c_component_definition unlocked = named(7);
    // Bit 6 is the single difference from the definition above.
    unlocked.flags = 1u << 6;
    build(unlocked);
    EXPECT_EQ(unlocked.is_unlocked, 1);
}

TEST_F(DefinitionMeshes, InstrumentMeshesOnlyForCompositeType2)
{
    // Same kind as the panel below, so the composite type alone decides.
    c_component_definition plain = named(38);
    plain.composite_type = 1;
    build(plain);
    EXPECT_FALSE(plain.instrument_meshes[0].loaded);

    c_component_definition panel = named(38);
    panel.composite_type = 2;
    build(panel);
    EXPECT_TRUE(panel.instrument_meshes[0].loaded);
    EXPECT_FALSE(panel.instrument_meshes[1].loaded); // no such file here
}

TEST_F(DefinitionMeshes, WeaponMeshesOnlyForWeaponTypes2And3)
{
    // 1 and 4 are the neighbours of the accepted range. Slot 4 is the one to look at because it is
    // the muzzle flash, whose file SetUp has written.
    for (std::int32_t weapon_type : {0, 1, 2, 3, 4})
    {
        c_component_definition d = named(44);
        d.weapon_type = weapon_type;
        build(d);
        EXPECT_EQ(d.weapon_meshes[4].loaded, weapon_type == 2 || weapon_type == 3) << weapon_type;
    }
}

TEST_F(DefinitionMeshes, WheelMeshesThroughTheCache)
{
    c_component_definition plain = named(41);
    // A stem without ".mesh"; the file names are built from it. No wheel file is on disk here, and
    // the cached records still exist and carry their names.
    plain.mesh_0_name = "meshes/wheel";
    plain.wheel_type = 0;
    plain.flags = 1u << 23;
    build(plain);
    EXPECT_EQ(plain.wheel_meshes[0]->file_name, "meshes/wheel_l.mesh");
    EXPECT_EQ(plain.wheel_meshes[1]->file_name, "meshes/wheel_m.mesh");
    EXPECT_EQ(plain.wheel_meshes[2]->file_name, "meshes/wheel_h.mesh");
    for (std::size_t slot = 3; slot < wheel_mesh_count; ++slot)
    {
        // An empty file name gives a null pointer, not a record with an empty name.
        EXPECT_FALSE(plain.wheel_meshes[slot]) << slot;
    }

    // Bit 23 is not set here, and wheel type 1 selects the suspension parts and the track.
    c_component_definition track = named(41);
    track.mesh_0_name = "meshes/wheel";
    track.wheel_type = 1;
    build(track);
    EXPECT_EQ(track.wheel_meshes[0]->file_name, "meshes/wheel");
    EXPECT_EQ(track.wheel_meshes[3]->file_name, "meshes/wheel_wishbone.mesh");
    EXPECT_EQ(track.wheel_meshes[6]->file_name, "meshes/wheel_sus_spring.mesh");
    EXPECT_EQ(track.wheel_meshes[7]->file_name, "meshes/component_tank_track.mesh");
    EXPECT_FALSE(track.wheel_meshes[1]);
}

TEST_F(DefinitionMeshes, InventoryMeshesByItemIdEachFileOnce)
{
    c_component_definition first = named(32);
    build(first);
    EXPECT_EQ(first.inventory_item_meshes[74]->file_name,
              "meshes/component_inventory_outfit_plate_vest.mesh");
    EXPECT_EQ(first.inventory_item_meshes[77]->file_name,
              "meshes/component_inventory_outfit_armour_vest.mesh");
    // Ids without an item mesh, like 0 and 50, stay null, so a user of the array has to check
    // before reading through it.
    EXPECT_FALSE(first.inventory_item_meshes[0]);
    EXPECT_FALSE(first.inventory_item_meshes[50]);
    EXPECT_EQ(first.speargun_unloaded_mesh->file_name,
              "meshes/component_inventory_equipment_speargun_unloaded.mesh");
    // Items 23 and 24 share one file; a second definition shares every record.
    EXPECT_EQ(first.inventory_item_meshes[23].get(), first.inventory_item_meshes[24].get());
    // Taken after the first definition has filled the cache. An equal size after the second build
    // means that no file was entered twice.
    const std::uint32_t cached = resources.mesh_cache().size();
    c_component_definition second = named(32);
    build(second);
    EXPECT_EQ(resources.mesh_cache().size(), cached);
    // Compares the addresses: both definitions point at one record, not at two equal ones.
    EXPECT_EQ(second.inventory_item_meshes[1].get(), first.inventory_item_meshes[1].get());
}

} // namespace

namespace
{

// The mesh's own arrays serve the ray test and the recoloured append of one layer.
TEST(ComponentMeshQueries, RayAndAppendUseTheLoadedArrays)
{
    c_component_mesh mesh;
    // A triangle in the plane y = 0, with its right angle at (-1, -1) in x and z.
    const vx_vec3 corners[] = {{-1, 0, -1}, {1, 0, -1}, {-1, 0, 1}};
    mesh.vertices.set_count(3);
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        mesh.vertices.at(i).position = corners[i];
        // Only corner 0 carries a colour that gets replaced; the other two must pass through
        // unchanged.
        mesh.vertices.at(i).colour = i == 0 ? rgba(255, 125, 0, 255) : rgba(9, 9, 9, 255);
        mesh.vertices.at(i).normal = {0, 1, 0};
    }
    mesh.indices.set_count(3);
    for (std::uint16_t i = 0; i < 3; ++i)
    {
        mesh.indices.at(i) = i;
    }
    component_sub_mesh whole;
    whole.index_count = 3;
    // The triangle is on layer 1 alone, so the append calls for other layers have nothing to add.
    mesh.layers[1].emplace_back(whole);

    float distance = 0.0f;
    std::uint32_t tag = 0;
    // Straight down from y = 2 onto y = 0, hence a distance of 2. The point (-0.5, -0.5) lies well
    // inside the triangle. The returned tag is the colour of corner 0.
    ASSERT_TRUE(mesh.raycast_first_hit({{-0.5, 2.0, -0.5}, {0, -1, 0}}, vx_mat4d(), distance, false, tag));
    EXPECT_NEAR(distance, 2.0f, 1e-6f);
    EXPECT_EQ(tag, rgba(255, 125, 0, 255));

    vx_ring_array<vx_vf_pos_clr_normal> out_vertices;
    vx_ring_array<std::uint16_t> out_indices;
    const vx_color slot(1, 2, 3, 4);
    mesh.append_recoloured(0, vx_mat4(), false, slot, slot, slot, out_vertices, out_indices);
    EXPECT_TRUE(out_vertices.empty());
    // A layer number far past the used ones is accepted and adds nothing.
    mesh.append_recoloured(7, vx_mat4(), false, slot, slot, slot, out_vertices, out_indices);
    EXPECT_TRUE(out_vertices.empty());
    mesh.append_recoloured(1, vx_mat4(), true, slot, slot, slot, out_vertices, out_indices);
    ASSERT_EQ(out_vertices.size(), 3u);
    EXPECT_EQ(out_vertices.at(0).colour, rgba(1, 2, 3, 4));
    EXPECT_EQ(out_vertices.at(1).colour, rgba(9, 9, 9, 255));
    // With the third argument true the triangle is written backwards, so the first index is 2
    // instead of 0.
    EXPECT_EQ(out_indices.at(0), 2u);
}

} // namespace
