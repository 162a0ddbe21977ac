/*
 * Exercises the lights, edit grids, screens and tile markers of a tile through their public calls
 * and compares the results with fixed numbers. GPU work is checked without a device: objects queue
 * their requests in a deferred manager, and the tests read the queued events back by type. Saved
 * forms are checked by writing an object to an archive or tile document and searching the text,
 * comparing sizes or reading it into a fresh object. The helpers in the unnamed namespace hold
 * those paths, so a writer and its reader must stay paired on mode and node. In tests that use a
 * recording manager it is declared before the object, because a destroyed object may still queue
 * its releases there.
 */
#include "engine/core/math/vx_mat.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "engine/platform/gpu/c_resource_manager_deferred_events.h"
#include "engine/platform/gpu/vx_resource_manager.h"
#include "engine/serialise/vx_archive.h"
#include "engine/serialise/vx_binary_stream.h"
#include "engine/serialise/vx_xml_document.h"
#include "world/objects/tile/c_scene_object_edit_grid.h"
#include "world/objects/tile/c_scene_object_light_omni.h"
#include "world/objects/tile/c_scene_object_light_spot.h"
#include "world/objects/tile/c_scene_object_light_tube.h"
#include "world/objects/tile/c_scene_object_screen.h"
#include "world/objects/tile/c_scene_object_tile_marker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{

using deferred = c_resource_manager_deferred;

// Finds nothing: objects here have no parents.
struct empty_container final : c_scene_object_container
{
    c_scene_object* find_object(std::string_view) override { return nullptr; }
    c_scene_object* find_object_by_id(std::int32_t) override { return nullptr; }
};

// A deferred manager whose queue the test reads, discarded (no GL) at the end.
struct recording_manager
{
    // Empties the queue while both members still exist; a destructor body runs before its members
    // are destroyed.
    ~recording_manager() { resources.discard_all(manager); }

    // Collects the queued events of one type, oldest first if the queue is walked in that order.
    // The pointers refer to events owned by the queue, so they are good only while those events
    // stay queued. The result is a snapshot: call it again after further requests, as the release
    // tests do.
    template <typename Event>
    std::vector<const Event*> events() const
    {
        std::vector<const Event*> out;
        resources.for_each_queued(
            [&](const deferred::event& e)
            {
                // The cast yields null for events of another type, which are skipped.
                if (const auto* found = dynamic_cast<const Event*>(&e))
                {
                    out.push_back(found);
                }
            });
        return out;
    }

    // Declared before the deferred queue so that it is destroyed after it.
    vx_resource_manager manager;
    deferred resources;
};

// The object's archive record in XML form.
std::string written_archive_xml(c_scene_object& object)
{
    // The second argument is true for writing here and false in the reading helper.
    vx_archive out(e_archive_mode::xml, true);
    object.serialise_xml(out, out.child_node(out.root(), "item"));
    vx_array<std::uint8_t> bytes;
    // EXPECT is used because the fatal ASSERT macros contain a plain return and cannot compile in
    // a function that returns a value.
    EXPECT_TRUE(out.copy_output(bytes));
    return std::string(bytes.begin(), bytes.end());
}

// The tile-file form of the object, printed as text. It goes through sync_tile_xml, a different
// path from the archive's serialise_xml, and the two can carry different keys: fuel keys of a
// marker appear only here.
std::string written_tile_xml(c_scene_object& object)
{
    vx_xml_document document(true);
    object.sync_tile_xml(document, document.append_element(document.root(), "item"));
    return document.print();
}

// Reads `text` (one element "item") into the object through its tile-file path.
template <typename T>
void read_tile_xml(T& object, const std::string& text)
{
    vx_xml_document document(false);
    // A failed ASSERT leaves just this helper, so the calling test would carry on with an object
    // that was never filled.
    ASSERT_TRUE(document.parse_text(text));
    object.sync_tile_xml(document, vx_xml_document::first_child(document.root(), "item"));
}

// The object's archive record in binary form.
vx_array<std::uint8_t> archive_bytes(c_scene_object& object)
{
    vx_archive out(e_archive_mode::binary, true);
    // Written straight at the root, with no "item" child as in the XML form; read_archive has to
    // start from the same node.
    object.serialise_xml(out, out.root());
    vx_array<std::uint8_t> bytes;
    EXPECT_TRUE(out.copy_output(bytes));
    return bytes;
}

// Counterpart of archive_bytes: binary mode, reading, from the root. The same serialise_xml call
// serves both directions, and the archive's flag decides which.
void read_archive(c_scene_object& object, const vx_array<std::uint8_t>& bytes)
{
    vx_archive in(e_archive_mode::binary, false);
    ASSERT_TRUE(in.load_input(bytes));
    object.serialise_xml(in, in.root());
}

// Size of the record that sync_state writes. The vector is declared before the stream because the
// stream writes into it, and the size is taken while the stream is still open.
std::uint32_t state_bytes(c_scene_object& object)
{
    std::vector<std::uint8_t> bytes;
    vx_physics_scene physics;
    vx_binary_stream stream(vx_binary_output{bytes});
    object.sync_state(physics, stream);
    return static_cast<std::uint32_t>(bytes.size());
}

} // namespace

// ---- lights

TEST(TileLights, SpotLightRuntimeFromRangeAndHalfAngle)
{
    // The stored fov is a half angle, so the camera gets twice it: 0.5 becomes 1.0. The cone scale
    // is diagonal, with range * tan(fov) across and range along the axis: 20 * tan(0.5) = 20 *
    // 0.5463 = 10.926, then 20.
    c_scene_object_light_spot spot;
    spot.range = 20.0f;
    spot.fov = 0.5f;
    empty_container container;
    spot.create_runtime(nullptr, nullptr, container);
    EXPECT_FLOAT_EQ(spot.shadow_camera.far_plane, 20.0f);
    EXPECT_FLOAT_EQ(spot.shadow_camera.field_of_view, 1.0f);
    const float expected[16] = {10.9260f, 0, 0, 0, 0, 10.9260f, 0, 0, 0, 0, 20.0f, 0, 0, 0, 0, 1.0f};
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_NEAR(spot.cone_scale[i], expected[i], 1e-3f) << "element " << i;
    }
    // Without a manager nothing is requested.
    EXPECT_TRUE(spot.ies_texture.empty());
    EXPECT_TRUE(spot.shadow_target.empty());
}

// One bad value is enough to skip the whole lens update: the first case has an infinite range with
// a good angle, the second a good range with a NaN angle. The camera and scale are compared with
// freshly constructed ones, so a half-applied update would show.
TEST(TileLights, NonFiniteLensLeavesCameraAndScaleAlone)
{
    for (const auto& [range, fov] :
         {std::pair{std::numeric_limits<float>::infinity(), 0.5f}, std::pair{20.0f, std::nanf("")}})
    {
        c_scene_object_light_spot spot;
        spot.range = range;
        spot.fov = fov;
        empty_container container;
        spot.create_runtime(nullptr, nullptr, container);
        EXPECT_EQ(spot.cone_scale, vx_mat4());
        EXPECT_FLOAT_EQ(spot.shadow_camera.far_plane, vx_camera_perspective().far_plane);
        EXPECT_FLOAT_EQ(spot.shadow_camera.field_of_view, vx_camera_perspective().field_of_view);
    }
}

// Input in degrees is converted to radians and held between 0.1 and a quarter turn. 120 degrees is
// 2.094 and stops at 1.5707964; 2 degrees is 0.0349 and rises to 0.1; 30 degrees is 0.5236 and
// passes unchanged.
TEST(TileLights, TypedFovIsDegreesClampedToTheCone)
{
    struct fov_case
    {
        float typed;
        float stored;
    };
    for (const fov_case& c :
         {fov_case{120.0f, 1.5707964f}, fov_case{2.0f, 0.1f}, fov_case{30.0f, 0.52359876f}})
    {
        c_scene_object_light_spot spot;
        spot.fov = 0.5f;
        spot.range = 20.0f;
        empty_container container;
        spot.create_runtime(nullptr, nullptr, container);
        // Kept from before the edit: typing an angle updates the camera but leaves the cone scale
        // as create_runtime computed it.
        const vx_mat4 scale = spot.cone_scale;
        spot.set_fov_degrees(c.typed);
        EXPECT_FLOAT_EQ(spot.fov, c.stored) << c.typed;
        // The row gives the camera v itself, not twice it.
        EXPECT_FLOAT_EQ(spot.shadow_camera.field_of_view, c.stored) << c.typed;
        EXPECT_EQ(spot.cone_scale, scale) << c.typed;
    }
}

// Values equal to the defaults are left out of the archive. The search covers the whole text, so
// the ids chosen here must not contain "color", "radius" or "fov" themselves.
TEST(TileLights, DefaultColourAndRadiusWriteOnlyBaseKeys)
{
    c_scene_object_light_omni omni;
    omni.id = "lamp";
    EXPECT_EQ(written_archive_xml(omni).find("color"), std::string::npos) << written_archive_xml(omni);
    EXPECT_EQ(written_archive_xml(omni).find("radius"), std::string::npos) << written_archive_xml(omni);
    c_scene_object_light_tube tube;
    tube.id = "tube";
    EXPECT_EQ(written_archive_xml(tube).find("color"), std::string::npos) << written_archive_xml(tube);
    c_scene_object_light_spot spot;
    spot.id = "spot";
    EXPECT_EQ(written_archive_xml(spot).find("color"), std::string::npos) << written_archive_xml(spot);
    EXPECT_EQ(written_archive_xml(spot).find("fov"), std::string::npos) << written_archive_xml(spot);
    // The other half of the rule: once changed from the default, both keys must appear.
    omni.radius = 2.0f;
    omni.color = {1.0f, 0.0f, 0.0f};
    EXPECT_NE(written_archive_xml(omni).find("radius=\"2\""), std::string::npos) << written_archive_xml(omni);
    EXPECT_NE(written_archive_xml(omni).find("<color x=\"1\""), std::string::npos)
        << written_archive_xml(omni);
}

// Checks the length of the record for the three light kinds, not the value of the byte.
TEST(TileLights, StateRecordIsOneByte)
{
    c_scene_object_light_omni omni;
    c_scene_object_light_spot spot;
    c_scene_object_light_tube tube;
    EXPECT_TRUE(omni.is_on && spot.is_on && tube.is_on);
    EXPECT_EQ(state_bytes(omni), 1u);
    EXPECT_EQ(state_bytes(spot), 1u);
    EXPECT_EQ(state_bytes(tube), 1u);
}

// Follows the two GPU handles of a spot light through their life: requested once, kept by a
// repeated create_runtime, destroyed once, and emptied so that a second release queues nothing.
TEST(TileLights, SpotRequestsItsTextureAndTargetAndGivesThemBack)
{
    recording_manager m;
    c_scene_object_light_spot spot;
    spot.texture = "graphics/ies/narrow.txtr";
    empty_container container;
    spot.create_runtime(nullptr, &m.resources, container);
    // A second runtime creation finds both handles filled.
    spot.create_runtime(nullptr, &m.resources, container);
    // Read before the release below; the pointers are used while their events are still queued.
    const auto textures = m.events<deferred::event_create_object_texture>();
    const auto targets = m.events<deferred::event_create_object_target>();
    ASSERT_EQ(textures.size(), 1u);
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(textures[0]->file_name, "graphics/ies/narrow.txtr");
    EXPECT_EQ(targets[0]->width, 256u);
    EXPECT_EQ(targets[0]->height, 256u);
    EXPECT_EQ(targets[0]->colour_format, 0u);
    EXPECT_EQ(targets[0]->depth_format, 2u);

    spot.release_gpu(&m.resources);
    EXPECT_EQ(m.events<deferred::event_destroy_object>().size(), 2u);
    EXPECT_TRUE(spot.ies_texture.empty());
    EXPECT_TRUE(spot.shadow_target.empty());
    // With both handles already empty this must not add to the two destroy events.
    spot.release_gpu(&m.resources);
    EXPECT_EQ(m.events<deferred::event_destroy_object>().size(), 2u);
}

// Here release_gpu is never called. The inner scope ends the light's life while the manager still
// exists, and the destructor has to find the manager by itself, having been given it only through
// create_runtime. Two destroys are expected although the test sets no texture name.
TEST(TileLights, DestroyedSpotGivesBackThroughItsOwnManager)
{
    recording_manager m;
    {
        auto spot = vx_make_owned<c_scene_object_light_spot>();
        empty_container container;
        spot->create_runtime(nullptr, &m.resources, container);
    }
    EXPECT_EQ(m.events<deferred::event_destroy_object>().size(), 2u);
}

TEST(TileLights, NewIesMapReplacesTheTexture)
{
    recording_manager m;
    c_scene_object_light_spot spot;
    spot.texture = "graphics/ies/a.txtr";
    empty_container container;
    spot.create_runtime(nullptr, &m.resources, container);
    spot.set_ies_texture(&m.resources, vx_string("graphics/ies/b.txtr"));
    EXPECT_EQ(spot.texture, "graphics/ies/b.txtr");
    // Just the old texture is given back; the shadow target stays, or there would be two destroys.
    EXPECT_EQ(m.events<deferred::event_destroy_object>().size(), 1u);
    const auto textures = m.events<deferred::event_create_object_texture>();
    // The queue still holds the first request, so the replacement is the second entry.
    ASSERT_EQ(textures.size(), 2u);
    EXPECT_EQ(textures[1]->file_name, "graphics/ies/b.txtr");
}

// ---- edit grids

TEST(TileEditGrids, SizesRoundToQuarterMetres)
{
    c_scene_object_edit_grid grid;
    // Each axis goes to the nearest multiple of 0.25: 7.3 is 29.2 quarters, so 29 and 7.25; 2.13
    // is 8.52 quarters, so 9 and 2.25; 10 is already exact.
    grid.set_size(7.3f, 2.13f, 10.0f);
    EXPECT_EQ(grid.size, (vx_vec3{7.25f, 2.25f, 10.0f}));
    // A preset still chosen replaces the size at the bounds.
    grid.grid_size = 3;
    grid.set_size(7.3f, 2.13f, 10.0f);
    EXPECT_EQ(grid.size, (vx_vec3{16.5f, 6.0f, 18.5f}));

    // The typed form clears the preset first, so the same numbers that were overridden just above
    // now take effect.
    grid.set_size_typed(7.3f, 2.13f, 10.0f);
    EXPECT_EQ(grid.grid_size, 0u);
    EXPECT_EQ(grid.size, (vx_vec3{7.25f, 2.25f, 10.0f}));
    // The grid sits at the origin, so the upper bound is half the height, 1.125.
    EXPECT_DOUBLE_EQ(grid.bounds.max.y, 2.25 / 2);
    float x = 0, y = 0, z = 0;
    grid.get_size(x, y, z);
    EXPECT_EQ((vx_vec3{x, y, z}), grid.size);

    // Input that is not finite is ignored.
    grid.set_size(std::nanf(""), 1.0f, 1.0f);
    // One bad component discards the whole call; the finite 1.0 values beside it are not applied
    // either.
    grid.set_size(1.0f, std::numeric_limits<float>::infinity(), 1.0f);
    EXPECT_EQ(grid.size, (vx_vec3{7.25f, 2.25f, 10.0f}));
}

// Bounds are centred on the position and recomputed by each of the three setters. For the boat, x
// runs from 100 - 22.5 / 2 = 88.75 to 111.25. The preset sizes are multiples of a quarter, exact
// in binary, which allows the 1e-9 tolerance.
TEST(TileEditGrids, BoundsFollowPresetMoveAndTurn)
{
    vx_physics_scene physics;
    c_scene_object_edit_grid boat;
    boat.set_position(physics, {100.0, 2.0, -50.0});
    boat.set_grid_size(2);
    EXPECT_EQ(boat.size, (vx_vec3{22.5f, 20.5f, 57.25f}));
    EXPECT_NEAR(boat.bounds.min.x, 100.0 - 11.25, 1e-9);
    EXPECT_NEAR(boat.bounds.max.x, 100.0 + 11.25, 1e-9);
    EXPECT_NEAR(boat.bounds.max.y - boat.bounds.min.y, 20.5, 1e-9);
    EXPECT_NEAR(boat.bounds.max.z - boat.bounds.min.z, 57.25, 1e-9);
    EXPECT_NEAR(boat.bounds.min.z, -50.0 - 28.625, 1e-9);

    c_scene_object_edit_grid train;
    train.set_grid_size(7);
    // A quarter turn about y swaps the extents on x and z, so the long side of 25 ends up on x.
    // The angle is a rounded float and its cosine is not quite zero, hence the looser 1e-5.
    train.set_rotation(physics, vx_mat3_rotation_y(1.5707964f));
    EXPECT_NEAR(train.bounds.max.x - train.bounds.min.x, 25.0, 1e-5);
    EXPECT_NEAR(train.bounds.max.z - train.bounds.min.z, 5.0, 1e-5);
}

// Order of precedence when a file is read: a known preset wins over the stored size, otherwise the
// stored size is used. Non-finite components become zero one by one, so the z of 2 in the last
// case survives, unlike in set_size, which drops the whole input.
TEST(TileEditGrids, ReadingAppliesThePresetAndDropsNonFiniteSizes)
{
    struct read_case
    {
        const char* text;
        vx_vec3 size;
    };
    const read_case cases[] = {
        {"<item grid_size=\"2\"><size x=\"1\" y=\"1\" z=\"1\"/></item>", {22.5f, 20.5f, 57.25f}},
        {"<item><size x=\"17\" y=\"10\" z=\"17\"/></item>", {17.0f, 10.0f, 17.0f}},
        // Beyond the presets: the stored size.
        {"<item grid_size=\"9\"><size x=\"3\" y=\"4\" z=\"5\"/></item>", {3.0f, 4.0f, 5.0f}},
        {"<item><size x=\"nan\" y=\"inf\" z=\"2\"/></item>", {0.0f, 0.0f, 2.0f}},
    };
    for (const read_case& c : cases)
    {
        c_scene_object_edit_grid grid;
        read_tile_xml(grid, c.text);
        EXPECT_EQ(grid.size, c.size) << c.text;
        EXPECT_NEAR(grid.bounds.max.x - grid.bounds.min.x, c.size.x, 1e-5) << c.text;
        // A NaN or infinity left in the size would carry through into the bounds.
        EXPECT_TRUE(std::isfinite(grid.bounds.max.y)) << c.text;
    }
}

// The fields are set directly, so the source holds a size of 2 that disagrees with preset 5. After
// the round trip the preset's size must have won and the bounds must match it: 1.75 / 2 = 0.875 on
// z.
TEST(TileEditGrids, ArchivePathRecomputesBounds)
{
    c_scene_object_edit_grid grid;
    grid.size = {2.0f, 2.0f, 2.0f};
    grid.grid_size = 5;
    c_scene_object_edit_grid read;
    read_archive(read, archive_bytes(grid));
    EXPECT_EQ(read.grid_size, 5u);
    EXPECT_EQ(read.size, (vx_vec3{0.75f, 0.25f, 1.75f}));
    EXPECT_NEAR(read.bounds.max.z, 0.875, 1e-9);
}

// ---- screens

TEST(TileScreens, SizeAndDefaultBackground)
{
    c_scene_object_screen screen;
    // A screen is flat: the third argument has no field to go to, and the first two are stored
    // without rounding.
    screen.set_size(3.0f, 1.5f, 9.0f);
    EXPECT_FLOAT_EQ(screen.width, 3.0f);
    EXPECT_FLOAT_EQ(screen.height, 1.5f);
    screen.id = "s";
    EXPECT_EQ(written_archive_xml(screen).find("background_color"), std::string::npos)
        << written_archive_xml(screen);
    // Changing the fourth component alone is enough for the colour to be written; it appears first
    // in the element, as w.
    screen.background_color = {0.0f, 0.0f, 0.0f, 0.5f};
    EXPECT_NE(written_archive_xml(screen).find("<background_color w=\"0.5\""), std::string::npos)
        << written_archive_xml(screen);
}

TEST(TileScreens, QuadBytesAndIndices)
{
    recording_manager m;
    c_scene_object_screen screen;
    screen.resolution_x = 512;
    screen.resolution_y = 256;
    empty_container container;
    screen.create_runtime(nullptr, &m.resources, container);

    const auto targets = m.events<deferred::event_create_object_target>();
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0]->width, 512u);
    EXPECT_EQ(targets[0]->height, 256u);
    EXPECT_EQ(targets[0]->colour_format, 4u);
    EXPECT_EQ(targets[0]->depth_format, 0u);
    EXPECT_EQ(m.events<deferred::event_create_object_geometry>().size(), 1u);
    const auto vertices = m.events<deferred::event_update_object_geometry_vertex>();
    const auto indices = m.events<deferred::event_update_object_geometry_index>();
    ASSERT_EQ(vertices.size(), 1u);
    ASSERT_EQ(indices.size(), 1u);
    EXPECT_EQ(vertices[0]->vertex_count, 4u);
    EXPECT_EQ(vertices[0]->vertex_size, 36u);
    // 4 vertices of 36 bytes. Asserted, not just expected, because the memcmp below reads that
    // many bytes from the buffer.
    ASSERT_EQ(vertices[0]->vertex_bytes.size(), 144u);

    // Mirrors the queued vertex layout: position 12 bytes, colour 4, texture coordinates 8, normal
    // 12, in total 36. The static_assert rules out padding, whose bytes would make the memcmp
    // unreliable.
    struct vertex
    {
        float x, y, z;
        std::uint32_t colour;
        float u, v;
        float nx, ny, nz;
    };
    static_assert(sizeof(vertex) == 36);
    const vertex expected[4] = {{-1, -1, 0, 0xffffffffu, 0, 0, 0, 0, -1},
                                {-1, 1, 0, 0xffffffffu, 0, 1, 0, 0, -1},
                                {1, 1, 0, 0xffffffffu, 1, 1, 0, 0, -1},
                                {1, -1, 0, 0xffffffffu, 1, 0, 0, 0, -1}};
    // A bytewise comparison is stricter than comparing floats: a -0.0 in place of 0 would fail
    // here.
    EXPECT_EQ(std::memcmp(vertices[0]->vertex_bytes.data(), expected, sizeof expected), 0);
    ASSERT_EQ(indices[0]->index_count, 6u);
    // Copied out because the event holds raw bytes; six 16-bit indices take 12 bytes. The
    // triangles 1-0-3 and 3-2-1 share the edge between corners 1 and 3 and turn the same way, so
    // they cover the square with one facing.
    std::uint16_t six[6];
    std::memcpy(six, indices[0]->index_bytes.data(), sizeof six);
    EXPECT_EQ(std::vector<std::uint16_t>(six, six + 6), (std::vector<std::uint16_t>{1, 0, 3, 3, 2, 1}));

    // Requested once: a second runtime finds the handles filled.
    screen.create_runtime(nullptr, &m.resources, container);
    EXPECT_EQ(m.events<deferred::event_create_object_geometry>().size(), 1u);
    EXPECT_EQ(m.events<deferred::event_create_object_target>().size(), 1u);
}

// Each axis is capped at 4096 on its own, so 100000 x 64 becomes 4096 x 64 without keeping the
// proportions. A zero on either axis means no target is requested at all.
TEST(TileScreens, ResolutionFromFilesIsBounded)
{
    struct resolution_case
    {
        std::uint32_t x, y;
        std::size_t targets;
        std::uint32_t width, height;
    };
    for (const resolution_case& c :
         {resolution_case{100000, 100000, 1, 4096, 4096}, resolution_case{100000, 64, 1, 4096, 64},
          resolution_case{0, 256, 0, 0, 0}, resolution_case{0, 0, 0, 0, 0}})
    {
        recording_manager m;
        c_scene_object_screen screen;
        screen.resolution_x = c.x;
        screen.resolution_y = c.y;
        empty_container container;
        screen.create_runtime(nullptr, &m.resources, container);
        const auto targets = m.events<deferred::event_create_object_target>();
        ASSERT_EQ(targets.size(), c.targets) << c.x << " x " << c.y;
        // With no target the list is empty and indexing it would be out of range.
        if (c.targets != 0)
        {
            EXPECT_EQ(targets[0]->width, c.width);
            EXPECT_EQ(targets[0]->height, c.height);
        }
        // The keys keep what was read.
        EXPECT_EQ(screen.resolution_x, c.x);
        // The quad is made either way, and both objects go back on release.
        screen.release_gpu(&m.resources);
        // The extra one is the quad's geometry: two destroys with a target, one without.
        EXPECT_EQ(m.events<deferred::event_destroy_object>().size(), c.targets + 1);
    }
}

// ---- markers

TEST(TileMarkers, KindDecidesWhichKeysTheFileCarries)
{
    struct marker_case
    {
        const char* name;
        const char* text;
        std::uint32_t loot_type;
        std::uint32_t fluid_type;
        bool fluid_is_sell;
        // Text expected after a read and a write. It includes the closing "/>", so an additional
        // key at the end of the element would break the match. Defaults are omitted: fluid type 1
        // does not appear, while 2 does.
        const char* written;
    };
    const marker_case cases[] = {
        {"LootKept", "<item marker_type=\"9\" loot_type=\"1\"/>", 1, 1, false,
         "<item marker_type=\"9\" loot_type=\"1\"/>"},
        {"LootDroppedForOtherKinds", "<item marker_type=\"8\" loot_type=\"1\"/>", 0, 1, false,
         "<item marker_type=\"8\"/>"},
        {"FuelWithoutTypeIsDiesel", "<item marker_type=\"14\" fluid_is_sell=\"true\"/>", 0, 1, true,
         "<item marker_type=\"14\" fluid_is_sell=\"true\"/>"},
        {"FuelJet", "<item marker_type=\"14\" fluid_type=\"2\"/>", 0, 2, false,
         "<item marker_type=\"14\" fluid_type=\"2\"/>"},
        {"FuelKeysIgnoredForOtherKinds", "<item marker_type=\"9\" fluid_type=\"5\" fluid_is_sell=\"true\"/>",
         0, 1, false, "<item marker_type=\"9\"/>"},
    };
    for (const marker_case& c : cases)
    {
        c_scene_object_tile_marker marker;
        read_tile_xml(marker, c.text);
        EXPECT_EQ(marker.loot_type, c.loot_type) << c.name;
        EXPECT_EQ(marker.fluid_type, c.fluid_type) << c.name;
        EXPECT_EQ(marker.fluid_is_sell, c.fluid_is_sell) << c.name;
        // An absent icon reads as none.
        EXPECT_EQ(marker.icon, 0u) << c.name;
        EXPECT_NE(written_tile_xml(marker).find(c.written), std::string::npos)
            << c.name << ": " << written_tile_xml(marker);
    }
}

// Compares two markers that differ in kind but share the icon, so that a difference in length can
// come only from the keys specific to the kind. The fuel values differ from their defaults, 2 and
// true, so they would have been written if the archive form had them.
TEST(TileMarkers, ArchiveFormCarriesNoFuel)
{
    c_scene_object_tile_marker fuel;
    fuel.marker_type = 14;
    fuel.fluid_type = 2;
    fuel.fluid_is_sell = true;
    fuel.icon = 3;
    const vx_array<std::uint8_t> fuel_bytes = archive_bytes(fuel);

    c_scene_object_tile_marker loot;
    loot.marker_type = 9;
    loot.loot_type = 1;
    loot.icon = 3;
    const vx_array<std::uint8_t> loot_bytes = archive_bytes(loot);
    // Same base and common keys; the loot marker adds its 4-byte loot type, the fuel marker nothing.
    EXPECT_EQ(loot_bytes.size(), fuel_bytes.size() + 4);

    // Starts from defaults, so the three values checked below must have come from the bytes.
    c_scene_object_tile_marker read;
    read_archive(read, loot_bytes);
    EXPECT_EQ(read.marker_type, 9u);
    EXPECT_EQ(read.loot_type, 1u);
    EXPECT_EQ(read.icon, 3u);
}

// Numbers without a label give an empty string instead of failing: 10 among the kinds, 13 among
// the icons. The comparison is exact, including the capitals, which are not uniform across the
// table.
TEST(TileMarkers, LabelTables)
{
    EXPECT_EQ(c_scene_object_tile_marker::kind_label(14), "fuel purchase");
    EXPECT_EQ(c_scene_object_tile_marker::kind_label(9), "Loot");
    EXPECT_EQ(c_scene_object_tile_marker::kind_label(10), "");
    EXPECT_EQ(c_scene_object_tile_marker::icon_label(12), "Lighthouse");
    EXPECT_EQ(c_scene_object_tile_marker::icon_label(13), "");
}

TEST(TileObjectIds, TypedIdsLowerOnlyAsciiLetters)
{
    EXPECT_EQ(lower_case_ascii("Gate_Shut-2"), "gate_shut-2");
    // The bytes c3 89 are a capital E with acute accent in UTF-8. They must pass through untouched
    // while the T between them is lowered; changing single bytes above 0x7f could corrupt the
    // text. The T also ends the hex escape before it, which a letter from A to F would not.
    EXPECT_EQ(lower_case_ascii("\xc3\x89T\xc3\x89"), "\xc3\x89t\xc3\x89");
    EXPECT_EQ(lower_case_ascii(""), "");
}
