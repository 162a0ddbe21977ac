// The chunk meshers over small hand-made bodies: chunk keys, the colour table, faces of single
// voxels, culling, chunk borders, buffer splits past 65,534 vertices, damage colours, sign pixels
// and components' own meshes.

#include "definitions/geometry/c_definition_surface.h"
#include "engine/core/rate_limited_log.h"
#include "vehicle/bodies/body_chunk_meshing.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/bodies/tests/body_chunk_fixture.h"
#include "vehicle/bodies/tests/body_test_support.h"
#include "vehicle/components/c_scene_vehicle_component_sign.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using namespace body_chunk_fixture;

// Keys are multiples of 16 rounded down, also below zero. Division that truncates would put -1
// into chunk 0 together with 1; here -1 gives -16 and -17 gives -32.
TEST(BodyChunkMeshing, KeysFloorToSixteen)
{
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {0, 0}, {15, 0}, {16, 16}, {31, 16}, {-1, -16}, {-16, -16}, {-17, -32}, {-255, -256}, {255, 240},
    };
    for (const auto& [voxel, key] : cases)
    {
        EXPECT_EQ(body_chunk_floor(voxel), key) << voxel;
        // Each axis is floored on its own: voxel 15 gives the key (0, -16, 0).
        EXPECT_EQ(body_chunk_key({voxel, -voxel, 0}), vx_vec3i(key, body_chunk_floor(-voxel), 0)) << voxel;
    }
}

TEST(BodyChunkMeshing, ColourTableKeepsOwnColoursByShape)
{
    struct colour_case
    {
        std::int32_t shape;
        // Vertices 0..11 keeping their own colour: plain view, alternate view (bit j = vertex j).
        std::uint32_t plain;
        std::uint32_t alternate;
    };
    // Read as bit masks: 0x03F is vertices 0 to 5, 0x0FF is 0 to 7 and 0xF00 is 8 to 11. The last
    // rows, -1 and 200 among them, check that shapes without an entry keep no colour and cause no
    // failure.
    const colour_case cases[] = {
        {0, 0x000, 0x000},  {1, 0x000, 0x0FF},  {2, 0x000, 0x03F},   {3, 0xFFF, 0xFFF},  {4, 0xF00, 0xF00},
        {5, 0xF00, 0xF00},  {6, 0x000, 0x0FF},  {7, 0x000, 0x03F},   {20, 0x000, 0x03F}, {21, 0x000, 0x0FF},
        {28, 0x000, 0x03F}, {47, 0x000, 0x03F}, {48, 0x000, 0x0FF},  {66, 0x000, 0x03F}, {65, 0x000, 0x0FF},
        {67, 0x000, 0x000}, {-1, 0x000, 0x000}, {200, 0x000, 0x000},
    };
    for (const colour_case& test : cases)
    {
        std::uint32_t plain = 0;
        std::uint32_t alternate = 0;
        for (std::uint32_t j = 0; j < 12; ++j)
        {
            // Collects twelve answers into one number, so a mismatch prints the whole pattern for
            // the shape.
            plain |= body_surface_vertex_keeps_colour(test.shape, j, false) ? 1u << j : 0u;
            alternate |= body_surface_vertex_keeps_colour(test.shape, j, true) ? 1u << j : 0u;
        }
        EXPECT_EQ(plain, test.plain) << "shape " << test.shape;
        EXPECT_EQ(alternate, test.alternate) << "shape " << test.shape;
    }
    // Past vertex 11 shapes 4 and 5 keep their colour only in the alternate view.
    EXPECT_FALSE(body_surface_vertex_keeps_colour(4, 12, false));
    // Vertex 12 lies outside the twelve-bit masks above, hence the separate checks.
    EXPECT_TRUE(body_surface_vertex_keeps_colour(4, 12, true));
}

TEST(BodyChunkMeshing, FacesOfBlocksByChunk)
{
    struct face_case
    {
        const char* name;
        std::vector<vx_vec3i> blocks;
        vx_vec3i key;
        std::uint32_t faces;
    };
    // A shared face disappears from both blocks: two in a row leave 12 - 2 = 10, and the 3x3x3
    // cube keeps 6 sides of 9. At the border each block loses one face although its neighbour
    // belongs to another chunk, so culling has to look beyond the chunk being meshed.
    const face_case cases[] = {
        {"a single voxel", {{0, 0, 0}}, {0, 0, 0}, 6},
        {"two in a row hide their shared faces", {{0, 0, 0}, {1, 0, 0}}, {0, 0, 0}, 10},
        {"a 3x3x3 cube hides its core", cube(3), {0, 0, 0}, 54},
        {"across the border at 16, low side", {{15, 0, 0}, {16, 0, 0}}, {0, 0, 0}, 5},
        {"across the border at 16, high side", {{15, 0, 0}, {16, 0, 0}}, {16, 0, 0}, 5},
        {"voxel -1 lies in the chunk at -16", {{-1, 3, 0}}, {-16, 0, 0}, 6},
        {"voxel -1 is not in the chunk at 0", {{-1, 3, 0}}, {0, 0, 0}, 0},
        {"a chunk without components", {{0, 0, 0}}, {16, 16, 16}, 0},
    };
    block_fixture fixture;
    for (const face_case& test : cases)
    {
        // A new body for each case, while the definitions are shared through the fixture.
        c_scene_vehicle_body body;
        for (const vx_vec3i& at : test.blocks)
            ASSERT_NE(fixture.place(body, at), nullptr) << test.name;
        body_chunk_output out;
        body_chunk_mesh_stats stats;
        mesh_block_chunk(body, test.key, false, out, nullptr, &stats);
        EXPECT_EQ(stats.surfaces, test.faces) << test.name;
        EXPECT_EQ(out.has_geometry(), test.faces != 0) << test.name;
        std::uint32_t vertices = 0;
        // Summed over all buffers, which also covers the cases that expect no geometry.
        for (const c_vehicle_chunk_mesh_set& buffer : out.buffers)
            vertices += buffer.parts[0].vertices.size();
        EXPECT_EQ(vertices, test.faces * fixture.face_vertices()) << test.name;
    }
}

TEST(BodyChunkMeshing, PaintAndPositionsOfAPlacedBlock)
{
    block_fixture fixture;
    c_scene_vehicle_body body;
    c_scene_vehicle_component_base* block = fixture.place(body, {2, 1, 0});
    // A different colour for each surface, so that a vertex's colour tells which surface it came
    // from.
    for (std::uint32_t i = 0; i < block->surface_colors.size(); ++i)
        block->surface_colors.data()[i] = 0xFF8C5D2Fu + i;
    body_chunk_output out;
    mesh_block_chunk(body, {0, 0, 0}, false, out);
    ASSERT_EQ(out.buffers.size(), 1u);
    const c_vehicle_chunk_mesh_part& part = out.buffers.at(0).parts[0];
    const std::uint32_t per_face = fixture.face_vertices();
    ASSERT_EQ(part.vertices.size(), 6 * per_face);
    for (std::uint32_t v = 0; v < part.vertices.size(); ++v)
    {
        const vx_vf_pos_clr_normal& vertex = part.vertices.at(v);
        // Surfaces are written in definition order with their vertices together, so v / per_face
        // is the surface index. With 4 vertices a face, vertex 9 belongs to surface 2.
        EXPECT_EQ(vertex.colour, 0xFF8C5D2Fu + v / per_face) << v;
        // Inside the voxel's cube about 0.25 * position.
        EXPECT_NEAR(vertex.position.x, 0.5f, 0.1251f);
        // The block at (2, 1, 0) has its centre at (0.5, 0.25, 0) and reaches 0.125 each way; the
        // extra 0.0001 is for rounding.
        EXPECT_NEAR(vertex.position.y, 0.25f, 0.1251f);
        EXPECT_NEAR(vertex.position.z, 0.0f, 0.1251f);
    }
    for (const std::uint16_t index : part.indices)
        EXPECT_LT(index, part.vertices.size());
}

TEST(BodyChunkMeshing, DamagedComponentsOnlyWithTheirLevelInTheFirstByte)
{
    block_fixture fixture;
    c_scene_vehicle_body body;
    c_scene_vehicle_component_base* hit = fixture.place(body, {0, 0, 0});
    c_scene_vehicle_component_base* whole = fixture.place(body, {4, 0, 0});
    c_scene_vehicle_component_base* repaired = fixture.place(body, {8, 0, 0});
    hit->damage = 3;
    repaired->damage = 2;
    // Damage 2 with tolerance 2 must not be drawn, so reaching the tolerance is not enough; damage
    // has to exceed it.
    repaired->damage_tolerance = 2;
    (void)whole;
    body_chunk_output out;
    body_chunk_mesh_stats stats;
    mesh_damage_chunk(body, {0, 0, 0}, out, nullptr, &stats);
    // Six faces are those of the first block alone; the undamaged and the repaired ones add
    // nothing.
    EXPECT_EQ(stats.surfaces, 6u);
    ASSERT_TRUE(out.has_geometry());
    for (const vx_vf_pos_clr_normal& vertex : out.buffers.at(0).parts[0].vertices)
    {
        EXPECT_EQ(vertex.colour & 0xFFu, 3u);
        // The other two blocks have their centres at x = 1 and x = 2, so this also proves that no
        // vertex is theirs.
        EXPECT_NEAR(vertex.position.x, 0.0f, 0.1251f);
    }
    hit->damage = 0;
    body_chunk_output none;
    mesh_damage_chunk(body, {0, 0, 0}, none);
    EXPECT_FALSE(none.has_geometry());
}

TEST(BodyChunkMeshing, ASurfacePastThePaintListKeepsItsVertexColour)
{
    block_fixture fixture;
    c_scene_vehicle_body body;
    c_scene_vehicle_component_base* block = fixture.place(body, {0, 0, 0});
    // Cut from one colour per surface down to two, which leaves surfaces 2 to 5 without paint. The
    // mesher must respect the list's count and not read past it.
    block->surface_colors.set_count(2);
    block->surface_colors.data()[0] = 0x11223344u;
    block->surface_colors.data()[1] = 0x11223344u;
    body_chunk_output out;
    mesh_block_chunk(body, {0, 0, 0}, false, out);
    const c_vehicle_chunk_mesh_part& part = out.buffers.at(0).parts[0];
    const std::uint32_t per_face = fixture.face_vertices();
    // Only the first two faces may show the paint colour; every later vertex has to differ from
    // it.
    for (std::uint32_t v = 0; v < part.vertices.size(); ++v)
        EXPECT_EQ(part.vertices.at(v).colour == 0x11223344u, v < 2 * per_face) << v;
}

TEST(BodyChunkMeshing, BuffersSplitBeforeTheVertexLimitWithEveryIndexInside)
{
    // One voxel carrying 20,000 copies of its +y face: 80,000 vertices in one chunk.
    block_fixture fixture(20000);
    c_scene_vehicle_body body;
    ASSERT_NE(fixture.place(body, {0, 0, 0}), nullptr);
    body_chunk_output out;
    mesh_block_chunk(body, {0, 0, 0}, false, out);
    // All 20,006 faces need 80,024 vertices. A buffer below the limit of 65,534 has room for at
    // most 16,383 whole faces, 65,532 vertices, so two buffers are the fewest possible.
    ASSERT_EQ(out.buffers.size(), 2u);
    std::uint32_t total = 0;
    for (const c_vehicle_chunk_mesh_set& buffer : out.buffers)
    {
        const c_vehicle_chunk_mesh_part& part = buffer.parts[0];
        EXPECT_LE(part.vertices.size(), vehicle_chunk_vertex_limit);
        // A remainder would mean that a face was cut in two, and its triangles can't reach
        // vertices in another buffer.
        EXPECT_EQ(part.vertices.size() % fixture.face_vertices(), 0u);
        total += part.vertices.size();
        std::uint16_t largest = 0;
        for (const std::uint16_t index : part.indices)
            largest = std::max(largest, index);
        // Indices count from the start of their own buffer. If they ran on from the previous one,
        // the second buffer would point past its vertices.
        EXPECT_LT(largest, part.vertices.size());
    }
    // Ensures that the face which triggers the split is neither lost nor written twice.
    EXPECT_EQ(total, 20006 * fixture.face_vertices());
}

TEST(BodyChunkMeshing, OwnMeshesLandInThePositionsChunkAndBadOnesAreLeftOut)
{
    struct own_case
    {
        const char* name;
        std::uint32_t vertices;
        bool bad_triangle;
        std::uint32_t kept_vertices;
        std::uint32_t kept_indices;
        std::uint32_t skipped;
        std::uint32_t dropped;
    };
    // In the second row the third triangle has index 11 with only 6 vertices, so that triangle
    // goes and the 6 good indices stay. In the third row 70,000 vertices can't fit even an empty
    // buffer, so the mesh is left out as a whole.
    const own_case cases[] = {
        {"a small mesh", 6, false, 6, 6, 0, 0},
        {"a triangle past its vertices is dropped", 6, true, 6, 6, 0, 1},
        {"a mesh past the limit is skipped", 70000, false, 0, 0, 1, 0},
    };
    for (const own_case& test : cases)
    {
        block_fixture fixture;
        c_scene_vehicle_body body;
        // Its surfaces at local (0, 0, 0) and (1, 0, 0); placed at 15, the second lies in chunk 16.
        own_mesh_component* own = fixture.place_own(body, {15, 0, 0}, test.vertices, test.bad_triangle);
        ASSERT_NE(own, nullptr);
        body_test::line_log sink;
        rate_limited_log log(sink);
        body_chunk_output low;
        body_chunk_mesh_stats stats;
        mesh_block_chunk(body, {0, 0, 0}, false, low, &log, &stats);
        EXPECT_EQ(stats.skipped_meshes, test.skipped) << test.name;
        EXPECT_EQ(stats.dropped_triangles, test.dropped) << test.name;
        // A skipped mesh writes one log line; a dropped triangle is only counted, so the second
        // case expects no line.
        EXPECT_EQ(sink.lines.size(), test.skipped) << test.name;
        // A buffer exists even when the own mesh is skipped, because the faces of the voxel at 15
        // are still drawn into part 0.
        ASSERT_EQ(low.buffers.size(), 1u) << test.name;
        EXPECT_EQ(low.buffers.at(0).parts[1].vertices.size(), test.kept_vertices) << test.name;
        EXPECT_EQ(low.buffers.at(0).parts[1].indices.size(), test.kept_indices) << test.name;
        body_chunk_output high;
        body_chunk_mesh_stats high_stats;
        mesh_block_chunk(body, {16, 0, 0}, false, high, nullptr, &high_stats);
        EXPECT_EQ(high_stats.surfaces, 5u) << test.name;
        // Counts the vertices of all parts: five faces and nothing more shows that the own mesh
        // was not repeated in the chunk of the second voxel.
        EXPECT_EQ(high.buffers.at(0).total_vertices(), 5 * fixture.face_vertices()) << test.name;
    }
}

TEST(BodyChunkMeshing, SignFaceIsEightyOnePixelQuadsWoundByMirrorParity)
{
    for (const bool mirrored : {false, true})
    {
        block_fixture fixture;
        c_scene_vehicle_body body;
        c_scene_vehicle_component_sign* sign = fixture.place_sign(body, {0, 0, 0}, mirrored);
        ASSERT_NE(sign, nullptr);
        // The cell number goes into the first colour byte, where 0 to 80 fits, so the order of the
        // quads can be read back from the vertices.
        for (std::uint32_t cell = 0; cell < 81; ++cell)
            sign->face_colours[cell] = vx_color(static_cast<std::uint8_t>(cell), 2, 3, 255);
        body_chunk_output out;
        body_chunk_mesh_stats stats;
        mesh_block_chunk(body, {0, 0, 0}, false, out, nullptr, &stats);
        EXPECT_EQ(stats.sign_faces, 1u);
        // Five and not six: the sign face is replaced by its pixels and counted separately.
        EXPECT_EQ(stats.surfaces, 5u);
        const c_vehicle_chunk_mesh_part& part = out.buffers.at(0).parts[0];
        // The pixels follow the surfaces listed before the sign face.
        ASSERT_EQ(part.vertices.size(), 5 * fixture.face_vertices() + 324);
        // Where the pixels begin. With 4 vertices a face that is 8 for face 2 and 12 for the
        // mirrored face 3; the remaining surfaces come after the 324 pixel vertices.
        const std::uint32_t sign_vertices =
            block_fixture::sign_face_index(mirrored) * fixture.face_vertices();
        const std::uint32_t base = sign_vertices;
        for (std::uint32_t q = 0; q < 81; ++q)
        {
            // The first of each quad's four corners. Its height is the voxel's top at 0.125, or
            // its bottom at -0.125 when mirrored, with the normal pointing outward.
            const vx_vf_pos_clr_normal& corner = part.vertices.at(base + 4 * q);
            EXPECT_EQ(corner.colour & 0xFFu, q) << q;
            EXPECT_FLOAT_EQ(corner.position.y, mirrored ? -0.125f : 0.125f);
            EXPECT_FLOAT_EQ(corner.normal.y, mirrored ? -1.0f : 1.0f);
        }
        // The first pixel quad's winding.
        const std::uint32_t index_base = sign_vertices / fixture.face_vertices() * fixture.face_indices();
        // Narrowed to the index type, so that the expected list can be compared directly with the
        // part's 16-bit indices.
        const std::uint16_t b = static_cast<std::uint16_t>(base);
        const std::vector<std::uint16_t> expected =
            mirrored ? std::vector<std::uint16_t>{b,
                                                  std::uint16_t(b + 1),
                                                  std::uint16_t(b + 2),
                                                  std::uint16_t(b + 2),
                                                  std::uint16_t(b + 3),
                                                  b}
                     : std::vector<std::uint16_t>{
                           b, std::uint16_t(b + 2), std::uint16_t(b + 1), std::uint16_t(b + 2),
                           b, std::uint16_t(b + 3)};
        // The two expected orders run opposite ways round the quad: b, b+1, b+2 when mirrored
        // against b, b+2, b+1. The mirrored face looks down instead of up, and without the
        // reversal its front would point into the block.
        std::vector<std::uint16_t> seen;
        for (std::uint32_t i = 0; i < 6; ++i)
            seen.push_back(part.indices.at(index_base + i));
        EXPECT_EQ(seen, expected) << mirrored;
    }
}

} // namespace
