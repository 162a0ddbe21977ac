/*
 * Checks the map geometry file format, its companion file names and the upload of its layers. The
 * format tests share one small sample that is written to bytes, optionally damaged, and read back
 * into an object that already holds data. The upload tests draw nothing: they inspect the events
 * left in the deferred manager's queue, so sizes, offsets and index order are compared byte for
 * byte.
 */
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "engine/platform/gpu/c_resource_manager_deferred_events.h"
#include "engine/platform/gpu/vx_resource_manager.h"
#include "engine/serialise/vx_binary_stream.h"
#include "tile_folder.h"
#include "world/tiles/map_geometry_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

// Six entries placed in the first area, the last area and the last contour layer, so a reader that
// loses its place between layers shows up. Area 10 has vertices but no indices, which the upload
// tests rely on.
map_geometry_data filled()
{
    map_geometry_data data;
    data.areas[0].vertices.push_back({1.0f, 2.0f, 3.0f});
    data.areas[0].vertices.push_back({-4.0f, 0.0f, 5.5f});
    data.areas[0].indices.push_back(1);
    data.areas[0].indices.push_back(0);
    data.areas[10].vertices.push_back({7.0f, 8.0f, 9.0f});
    data.contours[9].push_back({{1.0f, 1.0f, 1.0f}, {0.25f, 0.75f}});
    return data;
}

std::vector<std::uint8_t> bytes_of(map_geometry_data& data)
{
    std::vector<std::uint8_t> bytes;
    // A refused write is reported here, but the test carries on with whatever the vector holds.
    EXPECT_TRUE(data.write_file_bytes(bytes));
    return bytes;
}

map_geometry_data read(const std::vector<std::uint8_t>& bytes)
{
    // Reading into a filled object proves that old entries are dropped: without that, 64 zero
    // bytes would leave six entries instead of none.
    map_geometry_data data = filled();
    vx_binary_stream stream(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
    data.serialise(stream);
    return data;
}

// Sums every list of every layer, so a test can show that nothing landed in a layer it does not
// check by name.
std::uint32_t total_entries(const map_geometry_data& data)
{
    std::uint32_t total = 0;
    for (const map_geometry_mesh& area : data.areas)
    {
        total += area.vertices.size() + area.indices.size();
    }
    for (const auto& contour : data.contours)
    {
        total += contour.size();
    }
    return total;
}

} // namespace

// The 64 bytes are 32 two-byte counts: a vertex and an index count for each of eleven areas, then
// one count for each of ten contour layers.
TEST(MapGeometryFile, EmptyLayersAreSixtyFourZeroBytes)
{
    map_geometry_data data;
    EXPECT_EQ(bytes_of(data), std::vector<std::uint8_t>(64, 0));
    EXPECT_EQ(total_entries(read(std::vector<std::uint8_t>(64, 0))), 0u);
}

TEST(MapGeometryFile, FilledLayersRoundTrip)
{
    map_geometry_data data = filled();
    const std::vector<std::uint8_t> bytes = bytes_of(data);
    // Beyond the counts come two 12-byte vertices, two 2-byte indices, one more vertex and one
    // 20-byte contour vertex (position and uv), 124 bytes in all.
    EXPECT_EQ(bytes.size(), 64u + 2 * 12 + 2 * 2 + 12 + 20);
    map_geometry_data back;
    vx_binary_stream stream(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
    back.serialise(stream);
    EXPECT_FALSE(stream.overrun());
    EXPECT_EQ(back.areas[0].vertices.at(1), (vx_vec3{-4.0f, 0.0f, 5.5f}));
    EXPECT_EQ(back.areas[0].indices.at(0), 1u);
    EXPECT_EQ(back.areas[10].vertices.at(0), (vx_vec3{7.0f, 8.0f, 9.0f}));
    EXPECT_EQ(back.contours[9].at(0).uv, (vx_vec2{0.25f, 0.75f}));
    EXPECT_EQ(total_entries(back), total_entries(data));
}

namespace
{

std::vector<std::uint8_t> filled_bytes()
{
    map_geometry_data data = filled();
    return bytes_of(data);
}

// The bytes with the u16 at `offset` set to `count`.
std::vector<std::uint8_t> with_count(std::vector<std::uint8_t> bytes, std::size_t offset, std::uint16_t count)
{
    // Low byte first: 40000 is 0x9C40, stored as 0x40 then 0x9C.
    bytes[offset] = static_cast<std::uint8_t>(count);
    bytes[offset + 1] = static_cast<std::uint8_t>(count >> 8);
    return bytes;
}

std::vector<std::uint8_t> cut(std::vector<std::uint8_t> bytes, std::size_t size)
{
    bytes.resize(size);
    return bytes;
}

} // namespace

// One damaged file and the entries that must survive reading it. The name becomes part of the
// test's name, so it has to be unique and made of letters and digits.
struct damaged_case
{
    const char* name;
    std::vector<std::uint8_t> bytes;
    // Entries read: fill vertices, fill indices, the last contour layer, all the others.
    std::uint32_t fill_vertices;
    std::uint32_t fill_indices;
    std::uint32_t last_contour;
    std::uint32_t rest;
};

class MapGeometryDamaged : public ::testing::TestWithParam<damaged_case>
{
};

TEST_P(MapGeometryDamaged, Reads)
{
    const map_geometry_data back = read(GetParam().bytes);
    EXPECT_EQ(back.areas[0].vertices.size(), GetParam().fill_vertices);
    EXPECT_EQ(back.areas[0].indices.size(), GetParam().fill_indices);
    EXPECT_EQ(back.contours[9].size(), GetParam().last_contour);
    // Taking away the three lists checked above leaves the entries of all other layers, so stray
    // data anywhere fails the case.
    EXPECT_EQ(total_entries(back) - back.areas[0].vertices.size() - back.areas[0].indices.size() -
                  back.contours[9].size(),
              GetParam().rest);
}

// Offset of the last contour count in a file of empty layers.
constexpr std::size_t last_count = 62;

// A count may be at most 32768; a larger one makes its layer empty. The cut sizes follow the
// file's order: 2 + 24 + 2 + 4 = 32 bytes end exactly after the fill indices, while 2 + 24 + 1 =
// 27 stop halfway through the index count, which then reads as no indices.
INSTANTIATE_TEST_SUITE_P(
    Cases, MapGeometryDamaged,
    ::testing::Values(damaged_case{"CountOf40000ReadsEmpty",
                                   with_count(std::vector<std::uint8_t>(64, 0), 0, 40000), 0, 0, 0, 0},
                      damaged_case{"CountOf32769ReadsEmpty",
                                   with_count(std::vector<std::uint8_t>(64, 0), last_count, 32769), 0, 0, 0,
                                   0},
                      // Entries the bytes do not reach stay zero; no more than 32768 are made.
                      damaged_case{"CountOf32768BeyondTheBytes",
                                   with_count(std::vector<std::uint8_t>(64, 0), last_count, 32768), 0, 0,
                                   32768, 0},
                      // Cut inside the second fill vertex: it stays zero, and nothing after it is read.
                      damaged_case{"CutInsideALayer", cut(filled_bytes(), 2 + 12 + 6), 2, 0, 0, 0},
                      damaged_case{"CutAfterTheFillLayer", cut(filled_bytes(), 2 + 24 + 2 + 4), 2, 2, 0, 0},
                      damaged_case{"CutInsideACount", cut(filled_bytes(), 2 + 24 + 1), 2, 0, 0, 0},
                      damaged_case{"NoBytes", {}, 0, 0, 0, 0}),
    [](const ::testing::TestParamInfo<damaged_case>& info) { return std::string(info.param.name); });

// The damaged cases compare counts only; this one looks at the values. Six bytes of the second
// vertex remain, including its whole x of -4, yet the vertex must be entirely zero rather than
// partly filled.
TEST(MapGeometryFile, CutVertexStaysZero)
{
    const map_geometry_data back = read(cut(filled_bytes(), 2 + 12 + 6));
    ASSERT_EQ(back.areas[0].vertices.size(), 2u);
    EXPECT_EQ(back.areas[0].vertices.at(0), (vx_vec3{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(back.areas[0].vertices.at(1), (vx_vec3{}));
}

TEST(MapGeometryFile, WriterRefusesAnOverlongLayer)
{
    map_geometry_data data;
    // One entry more than the limit.
    for (std::uint32_t i = 0; i < map_geometry_list_max + 1; ++i)
    {
        data.contours[3].push_back({});
    }
    std::vector<std::uint8_t> bytes = {1, 2, 3};
    EXPECT_FALSE(data.fits_file());
    EXPECT_FALSE(data.write_file_bytes(bytes));
    // A refused write must leave the caller's bytes as they were. Removing one entry then brings
    // the layer to exactly the limit, which is accepted.
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{1, 2, 3}));
    data.contours[3].pop_back();
    EXPECT_TRUE(data.write_file_bytes(bytes));
}

using MapGeometryLoad = tile_folder;

TEST_F(MapGeometryLoad, ProjectIslandGeometry)
{
    // Loading over a filled object shows that the file's contents replace the old ones. The total
    // of 38 also proves that the layers not named here are empty.
    map_geometry_data data = filled();
    data.load(file_lock, map_geometry_path(vx_string("data/tiles/island12.xml")));
    EXPECT_EQ(data.areas[0].vertices.size(), 4u); // fill
    EXPECT_EQ(data.areas[0].indices.size(), 6u);
    EXPECT_EQ(data.areas[2].vertices.size(), 8u); // sand
    EXPECT_EQ(data.areas[2].indices.size(), 12u);
    EXPECT_EQ(data.contours[0].size(), 8u);
    EXPECT_EQ(total_entries(data), 4u + 6 + 8 + 12 + 8);
}

TEST_F(MapGeometryLoad, MissingOrRefusedPathsReadEmpty)
{
    // The file holds well-formed geometry, so an empty result for the paths naming it comes from
    // the path and not from the content.
    put_rom("escape_map_geometry.bin", filled_bytes());
    for (const char* path : {"data/tiles/missing_map_geometry.bin", "data/tiles/../escape_map_geometry.bin",
                             "escape_map_geometry.bin", "data/tiles/island12.xml"})
    {
        map_geometry_data data = filled();
        data.load(file_lock, vx_string(path));
        EXPECT_EQ(total_entries(data), 0u) << path;
    }
}

// Only the last extension is replaced, so a.b.xml keeps its a.b; a name without an extension just
// gets the suffix.
TEST(MapGeometryPaths, CompanionNames)
{
    EXPECT_EQ(map_geometry_path(vx_string("data/tiles/island12.xml")),
              "data/tiles/island12_map_geometry.bin");
    EXPECT_EQ(map_geometry_path(vx_string("data/tiles/a.b.xml")), "data/tiles/a.b_map_geometry.bin");
    EXPECT_EQ(map_geometry_path(vx_string("data/tiles/plain")), "data/tiles/plain_map_geometry.bin");
}

// Upload through the deferred manager, whose queue records what is asked of it.
class MapGeometryUpload : public ::testing::Test
{
protected:
    using deferred = c_resource_manager_deferred;

    ~MapGeometryUpload() override
    {
        // The handle is given up first, then the queue is emptied. Both need the members, which
        // are still alive while this body runs.
        resources.queue_destroy_object(handle);
        resources.discard_all(manager);
    }

    // Picks the queued events of one type. The pointers refer to the queue's own events, so use
    // them before the queue is emptied.
    template <typename Event>
    std::vector<const Event*> events()
    {
        std::vector<const Event*> out;
        resources.for_each_queued(
            [&](const deferred::event& e)
            {
                if (const auto* found = dynamic_cast<const Event*>(&e))
                {
                    out.push_back(found);
                }
            });
        return out;
    }

    // Declared before the queue and the handle, and therefore destroyed after them.
    vx_resource_manager manager;
    c_resource_manager_deferred resources;
    c_resource_handle handle;
};

TEST_F(MapGeometryUpload, AreaLayerBecomesColouredVertices)
{
    map_geometry_data data = filled();
    map_geometry_upload_mesh(data.areas[0], resources, handle);
    EXPECT_EQ(events<deferred::event_create_object_geometry>().size(), 1u);
    const auto vertices = events<deferred::event_update_object_geometry_vertex>();
    const auto indices = events<deferred::event_update_object_geometry_index>();
    ASSERT_EQ(vertices.size(), 1u);
    ASSERT_EQ(indices.size(), 1u);
    EXPECT_EQ(vertices[0]->vertex_size, 16u);
    EXPECT_EQ(vertices[0]->vertex_count, 2u);
    float second[3];
    std::uint32_t colour = 0;
    // A vertex is 12 bytes of position and 4 of colour, so the second starts at byte 16 and its
    // colour at 28.
    std::memcpy(second, vertices[0]->vertex_bytes.data() + 16, sizeof second);
    std::memcpy(&colour, vertices[0]->vertex_bytes.data() + 28, 4);
    EXPECT_EQ(second[0], -4.0f);
    EXPECT_EQ(second[2], 5.5f);
    EXPECT_EQ(colour, 0xFFFFFFFFu);
    EXPECT_EQ(indices[0]->index_count, 2u);
    EXPECT_EQ(indices[0]->index_bytes.data()[0], 1u);
    // The layer keeps its data.
    EXPECT_EQ(data.areas[0].vertices.size(), 2u);
}

// An area needs both vertices and indices. Otherwise not even the object's creation is queued, and
// the handle stays empty.
TEST_F(MapGeometryUpload, LayersWithoutGeometryMakeNothing)
{
    map_geometry_data data = filled();
    map_geometry_upload_mesh(data.areas[10], resources, handle); // vertices, no indices
    map_geometry_upload_mesh(data.areas[5], resources, handle);  // empty
    EXPECT_EQ(resources.queued_count(), 0u);
    EXPECT_EQ(handle.object, nullptr);
}

// The quads expected are the vertices divided by four, rounded down.
struct contour_case
{
    const char* name;
    std::uint32_t vertices;
    std::uint32_t quads;
};

class MapGeometryContourUpload : public MapGeometryUpload, public ::testing::WithParamInterface<contour_case>
{
};

// Vertices left over after the last whole quad are dropped: seven give one quad, with 4 vertices
// and 6 indices uploaded.
TEST_P(MapGeometryContourUpload, WholeQuadsOnly)
{
    vx_ring_array<map_geometry_contour_vertex> contour;
    for (std::uint32_t i = 0; i < GetParam().vertices; ++i)
    {
        // Position x and the second uv value both carry the vertex's number, so a vertex can be
        // recognised in the uploaded bytes.
        contour.push_back({{static_cast<float>(i), 0.0f, 0.0f}, {0.5f, static_cast<float>(i)}});
    }
    map_geometry_upload_contours(contour, resources, handle);
    const auto vertices = events<deferred::event_update_object_geometry_vertex>();
    const auto indices = events<deferred::event_update_object_geometry_index>();
    if (GetParam().quads == 0)
    {
        EXPECT_EQ(resources.queued_count(), 0u);
        return;
    }
    ASSERT_EQ(vertices.size(), 1u);
    ASSERT_EQ(indices.size(), 1u);
    // The 24 bytes are position (12), colour (4) and uv (8), hence the offsets 12 and 16 below.
    EXPECT_EQ(vertices[0]->vertex_size, 24u);
    EXPECT_EQ(vertices[0]->vertex_count, 4 * GetParam().quads);
    EXPECT_EQ(indices[0]->index_count, 6 * GetParam().quads);
    // Vertex 3: position x 3, white, uv (0.5, 3).
    float x = 0.0f;
    float uv[2];
    std::uint32_t colour = 0;
    std::memcpy(&x, vertices[0]->vertex_bytes.data() + 3 * 24, 4);
    std::memcpy(&colour, vertices[0]->vertex_bytes.data() + 3 * 24 + 12, 4);
    std::memcpy(uv, vertices[0]->vertex_bytes.data() + 3 * 24 + 16, 8);
    EXPECT_EQ(x, 3.0f);
    EXPECT_EQ(colour, 0xFFFFFFFFu);
    EXPECT_EQ(uv[0], 0.5f);
    EXPECT_EQ(uv[1], 3.0f);
    std::uint16_t six[6];
    // Six 2-byte indices make 12 bytes a quad. Checking the last quad shows that the base advances
    // by four: with eight vertices it is 4, and the indices are 5, 4, 7, 7, 6, 5.
    std::memcpy(six, indices[0]->index_bytes.data() + 12 * (GetParam().quads - 1), sizeof six);
    const std::uint16_t base = static_cast<std::uint16_t>(4 * (GetParam().quads - 1));
    const std::uint16_t expected[6] = {
        static_cast<std::uint16_t>(base + 1), base,
        static_cast<std::uint16_t>(base + 3), static_cast<std::uint16_t>(base + 3),
        static_cast<std::uint16_t>(base + 2), static_cast<std::uint16_t>(base + 1)};
    EXPECT_EQ(std::vector<std::uint16_t>(six, six + 6), std::vector<std::uint16_t>(expected, expected + 6));
}

// Three and four, seven and eight sit on either side of a completed quad.
INSTANTIATE_TEST_SUITE_P(Cases, MapGeometryContourUpload,
                         ::testing::Values(contour_case{"Three", 3, 0}, contour_case{"Four", 4, 1},
                                           contour_case{"Seven", 7, 1}, contour_case{"Eight", 8, 2},
                                           contour_case{"None", 0, 0}),
                         [](const ::testing::TestParamInfo<contour_case>& info)
                         { return std::string(info.param.name); });
