/*
 * Pins down what the plain and outlined surface mesh builders write for a shape code: vertex and
 * index order, colours, winding, array sizes, and the stored code and transform. The helper
 * built() picks one of the two builders and returns a fresh mesh, while indices_of() and
 * same_mesh() make meshes comparable in assertions. Rays are also fired at built meshes, since a
 * hit depends on the winding and the index order that the builders produce. Expected index lists
 * are literal, so a builder that reorders its vertices or triangles fails here even if the drawn
 * shape stays the same.
 */
#include "definitions/geometry/block_mesh_buffers.h"
#include "definitions/geometry/surface_shape_polygon.h"
#include "engine/core/math/vx_vec.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

namespace
{

// Copies the indices into a std::vector so that tests can compare them with literal lists and cut
// out slices by iterator.
std::vector<std::uint16_t> indices_of(const block_mesh_buffers& mesh)
{
    std::vector<std::uint16_t> out;
    for (const std::uint16_t index : mesh.indices)
    {
        out.push_back(index);
    }
    return out;
}

bool same_vertex(const vx_vf_pos_clr_normal& a, const vx_vf_pos_clr_normal& b)
{
    return a.position == b.position && a.colour == b.colour && a.normal == b.normal;
}

// Compares indices and vertices only: the shape code and transform are left out, so a test that
// cares about them must check them itself. Order counts, so the same triangles listed differently
// are a mismatch. The size check has to come first because the loop reads b by a's count.
bool same_mesh(const block_mesh_buffers& a, const block_mesh_buffers& b)
{
    if (indices_of(a) != indices_of(b) || a.vertices.size() != b.vertices.size())
    {
        return false;
    }
    for (std::uint32_t i = 0; i < a.vertices.size(); ++i)
    {
        if (!same_vertex(a.vertices.at(i), b.vertices.at(i)))
        {
            return false;
        }
    }
    return true;
}

block_mesh_buffers built(std::uint32_t shape, std::int32_t trans_type, bool outlined, bool double_sided,
                         const vx_mat4& transform = vx_mat4())
{
    block_mesh_buffers mesh;
    if (outlined)
    {
        surface_mesh_build_outlined(mesh, shape, trans_type, transform, double_sided);
    }
    else
    {
        surface_mesh_build(mesh, shape, trans_type, transform, double_sided);
    }
    return mesh;
}

// Every triangle of every shape runs clockwise seen from its vertex normal's side.
TEST(BlockSurfaceMesh, EveryTriangleWindsAgainstItsNormal)
{
    // Starts at 1 because code 0 builds no triangles and would fail the non-empty check below.
    for (std::uint32_t shape = 1; shape < surface_shape_table_size; ++shape)
    {
        for (const bool outlined : {false, true})
        {
            for (const bool double_sided : {false, true})
            {
                const block_mesh_buffers mesh = built(shape, 1, outlined, double_sided);
                SCOPED_TRACE(testing::Message() << shape << (outlined ? " outlined" : " plain")
                                                << (double_sided ? " double" : ""));
                ASSERT_GT(mesh.indices.size(), 0u);
                // Must hold before the loop, which reads k + 1 and k + 2 without a further bound
                // check.
                ASSERT_EQ(mesh.indices.size() % 3, 0u);
                for (std::uint32_t k = 0; k < mesh.indices.size(); k += 3)
                {
                    const vx_vf_pos_clr_normal& a = mesh.vertices.at(mesh.indices.at(k));
                    const vx_vf_pos_clr_normal& b = mesh.vertices.at(mesh.indices.at(k + 1));
                    const vx_vf_pos_clr_normal& c = mesh.vertices.at(mesh.indices.at(k + 2));
                    // Clockwise winding makes the cross product point away from the normal. For
                    // the whole face, the edges (0.25, 0, 0) and (0.25, 0, 0.25) give (0, -0.0625,
                    // 0), and the dot product with (0, 1, 0) is -0.0625. A triangle without area
                    // gives 0 and fails as well, because the comparison is strict.
                    const vx_vec3 winding = vx_vec3_cross(b.position - a.position, c.position - a.position);
                    EXPECT_LT(winding.dot(a.normal), 0.0f) << "triangle " << k / 3;
                }
            }
        }
    }
}

// The sizes follow from the outline's corner count n. A plain polygon has n vertices; an outlined
// one has 3n, with six indices for each rim edge plus the fill. A quad thus gives 12 vertices and
// 4 * 6 + 6 = 30 indices, a triangle 9 and 3 * 6 + 3 = 21. Double-sided doubles both numbers. Code
// 67, one past the table, and 0xFFFFFFFF must give an empty mesh.
TEST(BlockSurfaceMesh, Counts)
{
    struct count_case
    {
        std::uint32_t shape;
        bool outlined;
        bool double_sided;
        std::uint32_t vertices;
        std::uint32_t indices;
    };
    const count_case cases[] = {
        {1, false, false, 4, 6},         {1, true, false, 12, 30},  {1, false, true, 8, 12},
        {2, true, false, 9, 21},         {3, false, false, 25, 72}, {3, true, true, 50, 144},
        {4, false, false, 12, 30},       {4, true, false, 20, 54},  {5, true, false, 20, 54},
        {6, false, false, 4, 6},         {6, true, false, 12, 30},  {7, true, false, 9, 21},
        {8, false, false, 3, 3},         {10, true, false, 9, 21},  {9, true, false, 12, 30},
        {66, false, false, 3, 3},        {65, false, true, 8, 12},  {67, false, false, 0, 0},
        {0xFFFFFFFFu, true, true, 0, 0},
    };
    for (const count_case& c : cases)
    {
        const block_mesh_buffers mesh = built(c.shape, 0, c.outlined, c.double_sided);
        EXPECT_EQ(mesh.vertices.size(), c.vertices) << c.shape << " " << c.outlined << c.double_sided;
        EXPECT_EQ(mesh.indices.size(), c.indices) << c.shape << " " << c.outlined << c.double_sided;
        // The code is stored as passed in, even when it lies outside the table and nothing is
        // built.
        EXPECT_EQ(mesh.shape, c.shape);
    }
}

TEST(BlockSurfaceMesh, CodeZeroKeepsTheCodeAndTransform)
{
    vx_mat4 transform;
    transform.set_translation({1.0f, 2.0f, 3.0f});
    // The mesh is filled first, so the checks below show that building code 0 drops the old
    // contents and releases the vertex storage, rather than merely leaving an empty mesh empty.
    block_mesh_buffers mesh = built(1, 0, false, false);
    surface_mesh_build(mesh, 0, 0, transform, true);
    EXPECT_TRUE(mesh.indices.empty());
    EXPECT_TRUE(mesh.vertices.empty());
    EXPECT_EQ(mesh.vertices.capacity(), 0u);
    EXPECT_EQ(mesh.shape, 0u);
    EXPECT_EQ(mesh.transform, transform);
}

TEST(BlockSurfaceMesh, WholeFaceRunsClockwiseFromAbove)
{
    const block_mesh_buffers mesh = built(1, 0, false, false);
    ASSERT_EQ(mesh.vertices.size(), 4u);
    EXPECT_EQ(mesh.vertices.at(0).position, (vx_vec3{-0.125f, 0.125f, -0.125f}));
    EXPECT_EQ(mesh.vertices.at(1).position, (vx_vec3{0.125f, 0.125f, -0.125f}));
    EXPECT_EQ(mesh.vertices.at(2).position, (vx_vec3{0.125f, 0.125f, 0.125f}));
    EXPECT_EQ(indices_of(mesh), (std::vector<std::uint16_t>{0, 1, 2, 2, 3, 0}));

    float distance = -1.0f;
    // With x = 0.01 and z = 0.02 the ray stays off the diagonal x = z that the two triangles
    // share, so it passes through the inside of one of them. It starts at y = 1 and the face is at
    // 0.125, hence 0.875.
    const vx_ray down({0.01, 1.0, 0.02}, {0.0f, -1.0f, 0.0f});
    EXPECT_TRUE(mesh.raycast_first_hit(down, vx_mat4d(), distance));
    EXPECT_NEAR(distance, 0.875f, 1e-6f);

    float untouched = 7.0f;
    // From below, the ray meets the back of the face, which does not count as a hit, and the
    // distance argument must keep its old value.
    const vx_ray up({0.01, -1.0, 0.02}, {0.0f, 1.0f, 0.0f});
    EXPECT_FALSE(mesh.raycast_first_hit(up, vx_mat4d(), untouched));
    EXPECT_EQ(untouched, 7.0f);

    // Placed one metre up: the hit moves with the placement.
    vx_mat4d placement;
    placement.set_translation({0.0, 0.5, 0.0});
    EXPECT_TRUE(mesh.raycast_first_hit(down, placement, distance));
    // The placement lifts the face to 0.125 + 0.5 = 0.625, so the ray from y = 1 travels 0.375.
    EXPECT_NEAR(distance, 0.375f, 1e-6f);

    const block_mesh_buffers empty = built(0, 0, false, false);
    EXPECT_FALSE(empty.raycast_first_hit(down, vx_mat4d(), untouched));
}

TEST(BlockSurfaceMesh, DoubleSidedMirrorsTheFront)
{
    const block_mesh_buffers mesh = built(1, 0, false, true);
    ASSERT_EQ(mesh.vertices.size(), 8u);
    // The back side reuses the front's triangles in the same order, with 4 added to each index and
    // each triangle's three indices reversed: 0, 1, 2 becomes 6, 5, 4 and 2, 3, 0 becomes 4, 7, 6.
    // The reversal has to go together with the negated normals, or the back would wind the wrong
    // way for its normal.
    EXPECT_EQ(indices_of(mesh), (std::vector<std::uint16_t>{0, 1, 2, 2, 3, 0, 6, 5, 4, 4, 7, 6}));
    for (std::uint32_t v = 0; v < 4; ++v)
    {
        const vx_vf_pos_clr_normal& front = mesh.vertices.at(v);
        const vx_vf_pos_clr_normal& copy = mesh.vertices.at(4 + v);
        EXPECT_EQ(copy.position, front.position);
        EXPECT_EQ(copy.colour, front.colour);
        EXPECT_EQ(copy.normal, -front.normal);
    }
    float distance = 0.0f;
    // The same upward direction misses the single-sided face; here the mirrored copy catches it.
    EXPECT_TRUE(mesh.raycast_first_hit({{0.0, -1.0, 0.0}, {0.0f, 1.0f, 0.0f}}, vx_mat4d(), distance));
}

TEST(BlockSurfaceMesh, TransferMarkerIsTheSameOutlinedAndOnlyItsRingTakesTheType)
{
    for (std::int32_t trans_type = 0; trans_type <= 4; ++trans_type)
    {
        EXPECT_TRUE(same_mesh(built(3, trans_type, false, false), built(3, trans_type, true, false)));
    }
    const block_mesh_buffers none = built(3, 0, false, false);
    const block_mesh_buffers fluid = built(3, 2, false, false);
    ASSERT_EQ(none.vertices.size(), 25u);
    for (std::uint32_t v = 0; v < 25; ++v)
    {
        // Vertices 9 to 24 are the 16 ring vertices coloured by transfer type; the nine before
        // them keep the marker colour whatever the type.
        const bool ring = v >= 9 && v <= 24;
        EXPECT_EQ(none.vertices.at(v).position, fluid.vertices.at(v).position);
        EXPECT_EQ(fluid.vertices.at(v).colour, ring ? 0xFF808000u : surface_colour_marker) << v;
    }
    EXPECT_EQ(none.vertices.at(9).colour, surface_colour_white);
    // Type 7 lies beyond the types 0 to 4 looped over above and turns the ring opaque black.
    EXPECT_EQ(built(3, 7, false, false).vertices.at(24).colour, 0xFF000000u);

    // Every other code ignores the transfer type.
    for (const std::uint32_t shape : {1u, 4u, 6u, 9u, 40u})
    {
        EXPECT_TRUE(same_mesh(built(shape, 0, true, true), built(shape, 2, true, true))) << shape;
    }
}

// Both outlined frames have 54 indices in three groups: a frame ring of 24, a pane of 6 and an
// outline ring of 24. Only the place of the outline ring differs, so code 4 from index 24 onwards
// must equal the first 30 indices of code 5.
TEST(BlockSurfaceMesh, WindowFramesWriteTheirGroupsInOrder)
{
    const block_mesh_buffers square = built(4, 0, true, false);
    const block_mesh_buffers diamond = built(5, 0, true, false);
    const std::vector<std::uint16_t> a = indices_of(square);
    const std::vector<std::uint16_t> b = indices_of(diamond);
    ASSERT_EQ(a.size(), 54u);
    // Code 4 opens with the outline ring, code 5 ends with it.
    EXPECT_EQ(std::vector<std::uint16_t>(a.begin(), a.begin() + 6),
              (std::vector<std::uint16_t>{12, 13, 17, 17, 16, 12}));
    EXPECT_EQ(std::vector<std::uint16_t>(b.begin(), b.begin() + 6),
              (std::vector<std::uint16_t>{0, 1, 5, 5, 4, 0}));
    EXPECT_EQ(std::vector<std::uint16_t>(b.begin() + 24, b.begin() + 30),
              (std::vector<std::uint16_t>{8, 9, 10, 10, 11, 8}));
    EXPECT_EQ(std::vector<std::uint16_t>(a.begin() + 24, a.end()),
              std::vector<std::uint16_t>(b.begin(), b.begin() + 30));
    EXPECT_EQ(square.vertices.at(8).colour, surface_colour_window);
    // The z value is a third of the way from the centre to the edge: -0.125 / 3 = -0.0416667.
    EXPECT_EQ(diamond.vertices.at(5).position, (vx_vec3{0.0f, 0.125f, -0.0416667f}));
}

// An outlined triangle is laid out in three blocks of three vertices: the corners at 0 to 2, the
// inset corners in the outline colour at 3 to 5, and the same inset corners in white at 6 to 8.
// The inset positions are stored twice because colour belongs to the vertex, and sharing them
// would blend the rim into the fill.
TEST(BlockSurfaceMesh, OutlinedPolygonUsesTheTableInsets)
{
    const block_mesh_buffers mesh = built(10, 0, true, false);
    const surface_shape_polygon& entry = surface_shape_table()[10];
    ASSERT_EQ(mesh.vertices.size(), 9u);
    EXPECT_EQ(mesh.vertices.at(1).position, entry.corners[1]);
    EXPECT_EQ(mesh.vertices.at(4).position, entry.inset_corners[1]);
    EXPECT_EQ(mesh.vertices.at(7).position, entry.inset_corners[1]);
    EXPECT_EQ(mesh.vertices.at(4).colour, surface_colour_outline);
    EXPECT_EQ(mesh.vertices.at(7).colour, surface_colour_white);
    const std::vector<std::uint16_t> indices = indices_of(mesh);
    EXPECT_EQ(std::vector<std::uint16_t>(indices.begin(), indices.begin() + 6),
              (std::vector<std::uint16_t>{0, 1, 4, 4, 3, 0}));
    EXPECT_EQ(std::vector<std::uint16_t>(indices.end() - 3, indices.end()),
              (std::vector<std::uint16_t>{6, 7, 8}));
}

TEST(BlockSurfaceMesh, TransformMovesPositionsAndScalesNormals)
{
    vx_mat4 transform;
    transform.set_scale(2.0f, 2.0f, 2.0f);
    transform.set_translation({1.0f, 0.0f, 0.0f});
    const block_mesh_buffers mesh = built(1, 0, false, false, transform);
    // The corner (-0.125, 0.125, -0.125) is doubled and then moved by 1 along x: -0.25 + 1 = 0.75.
    // The normal takes the scale but not the translation and is not brought back to unit length,
    // so it comes out as (0, 2, 0).
    EXPECT_EQ(mesh.vertices.at(0).position, (vx_vec3{0.75f, 0.25f, -0.25f}));
    EXPECT_EQ(mesh.vertices.at(0).normal, (vx_vec3{0.0f, 2.0f, 0.0f}));
    EXPECT_EQ(mesh.transform, transform);
}

TEST(BlockSurfaceMesh, RebuildLeavesOnlyTheNewMesh)
{
    // The first build is the larger one, 50 vertices for the double-sided code 3, so any leftovers
    // would show in the comparison with a fresh code 2 mesh.
    block_mesh_buffers mesh = built(3, 1, false, true);
    surface_mesh_build(mesh, 2, 0, vx_mat4(), false);
    EXPECT_TRUE(same_mesh(mesh, built(2, 0, false, false)));
    EXPECT_EQ(mesh.shape, 2u);
    mesh.destroy();
    EXPECT_TRUE(mesh.vertices.empty());
    EXPECT_EQ(mesh.indices.capacity(), 0u);
}

TEST(BlockSurfaceMesh, RayTestReportsTheFirstTriangleInIndexOrder)
{
    // Two stacked copies of the top face: the later one is nearer to a ray from above.
    block_mesh_buffers mesh = built(1, 0, false, false);
    // The bound is fixed at 4 because the loop body appends to the same array. Each vertex is
    // copied before the append, so growth of the array cannot disturb the source.
    for (std::uint32_t v = 0; v < 4; ++v)
    {
        vx_vf_pos_clr_normal raised = mesh.vertices.at(v);
        raised.position.y += 0.5f;
        mesh.vertices.emplace_back(raised);
    }
    for (const std::uint16_t i : {4, 5, 6, 6, 7, 4})
    {
        mesh.indices.emplace_back(i);
    }
    float distance = 0.0f;
    EXPECT_TRUE(mesh.raycast_first_hit({{0.0, 2.0, 0.0}, {0.0f, -1.0f, 0.0f}}, vx_mat4d(), distance));
    // The lower face at 0.125 gives 2 - 0.125 = 1.875; picking the nearest hit instead would give
    // 1.375 from the raised copy.
    EXPECT_NEAR(distance, 1.875f, 1e-6f);

    // An index past the vertices skips its triangle instead of reading beyond them.
    mesh.indices.at(0) = 500;
    // Slots 0 and 3 open the two lower triangles, and the mesh has only 8 vertices, so both
    // triangles drop out and the raised face at 0.625 is reported.
    mesh.indices.at(3) = 600;
    EXPECT_TRUE(mesh.raycast_first_hit({{0.0, 2.0, 0.0}, {0.0f, -1.0f, 0.0f}}, vx_mat4d(), distance));
    EXPECT_NEAR(distance, 1.375f, 1e-6f);
}

} // namespace

namespace
{

// Each build makes its arrays once at their final size: no spare slots are kept.
TEST(BlockSurfaceMesh, ArraysHoldNoSpareSlots)
{
    for (std::uint32_t shape = 0; shape < surface_shape_table_size; ++shape)
    {
        for (const bool outlined : {false, true})
        {
            for (const bool double_sided : {false, true})
            {
                // Built in place rather than through built(), so the capacities checked are the
                // ones the builder itself left behind.
                block_mesh_buffers mesh;
                if (outlined)
                {
                    surface_mesh_build_outlined(mesh, shape, 0, vx_mat4(), double_sided);
                }
                else
                {
                    surface_mesh_build(mesh, shape, 0, vx_mat4(), double_sided);
                }
                EXPECT_EQ(mesh.vertices.capacity(), mesh.vertices.size())
                    << shape << outlined << double_sided;
                EXPECT_EQ(mesh.indices.capacity(), mesh.indices.size()) << shape << outlined << double_sided;
            }
        }
    }
}

} // namespace
