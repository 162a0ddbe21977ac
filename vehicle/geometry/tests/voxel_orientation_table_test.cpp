/*
 * Checks the voxel piece table from its matrices up to its edge links, mostly against values
 * written out by hand. Small helpers build matrices in one expression, and expect_links compares
 * an edge's link list and also verifies the geometry behind it. The tests read through
 * voxel_orientation_table_get and so share one table within a process; the last suite lets threads
 * race for its first build. Corner coordinates count half cells: a cell spans -1 to 1, so moving
 * by one cell adds 2.
 */
#include "definitions/geometry/block_orientation.h"
#include "vehicle/geometry/tests/unit_axes.h"
#include "vehicle/geometry/voxel_orientation_table.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <thread>
#include <vector>

namespace
{

using unit_axes::px, unit_axes::nx, unit_axes::py, unit_axes::ny, unit_axes::pz, unit_axes::nz;

vx_mat3i from_images(const vx_vec3i& x, const vx_vec3i& y, const vx_vec3i& z)
{
    vx_mat3i m;
    const vx_vec3i images[3] = {x, y, z};
    // Each image fills a column, because multiplying a matrix by (1, 0, 0) picks out column 0.
    for (int c = 0; c < 3; ++c)
    {
        m.at(0, c) = images[c].x;
        m.at(1, c) = images[c].y;
        m.at(2, c) = images[c].z;
    }
    return m;
}

vx_mat3i orientation(std::int32_t face, std::int32_t turns)
{
    vx_mat3i m;
    voxel_orientation_to_matrix(face, turns, m);
    return m;
}

TEST(VoxelOrientationTable, OrientationMatrices)
{
    struct matrix_case
    {
        const char* name;
        vx_mat3i actual;
        vx_mat3i expected;
    };
    // Entries 0 to 5 and 6 to 11 are both turn 0 of faces 0 to 5. From 12 on, the face is entry %
    // 6 and the turn entry / 6 - 1, so entry 29 is face 5 with 4 - 1 = 3 turns.
    const matrix_case cases[] = {
        {"(2, 0) identity", orientation(2, 0), vx_mat3i{}},
        {"(0, 0)", orientation(0, 0), from_images(ny, px, pz)},
        {"(4, 1)", orientation(4, 1), from_images(py, pz, px)},
        {"(3, 0)", orientation(3, 0), from_images(nx, ny, pz)},
        {"face 3 tilt", face_orientation_to_matrix(3), from_images(px, ny, nz)},
        {"face code 7", orientation(7, 1), orientation(2, 1)},
        {"turns 4", orientation(4, 4), orientation(4, 0)},
        {"turns -1", orientation(5, -1), orientation(5, 0)},
        {"entry 6 as entry 0", voxel_orientation_entry_matrix(6), voxel_orientation_entry_matrix(0)},
        {"entry 12", voxel_orientation_entry_matrix(12), orientation(0, 1)},
        {"entry 29", voxel_orientation_entry_matrix(29), orientation(5, 3)},
        {"entry 39", voxel_orientation_entry_matrix(39), from_images(nz, nx, py)},
        {"entry 53 as entry 45", voxel_orientation_entry_matrix(53), from_images(nx, py, nz)},
        {"table row 34", voxel_orientation_table_get().matrices[34], from_images(py, nz, nx)},
    };
    for (const matrix_case& c : cases)
    {
        EXPECT_EQ(c.actual, c.expected) << c.name;
    }
    // Entries 6 and 12 both lie on face 0 but a quarter turn apart, which makes them different
    // triangles of one side.
    EXPECT_NE(voxel_orientation_entry_matrix(6), voxel_orientation_entry_matrix(12));
    EXPECT_EQ(orientation(3, 0).column(1), face_orientation_to_matrix(3).column(1));
}

TEST(VoxelOrientationTable, EntryTwoEdgesAndCentre)
{
    const voxel_orientation_entry& entry = voxel_orientation_table_get().entries[2];
    // Entry 2 has the identity matrix, so these are the corners of the unturned side polygon. The
    // ids rise by 6 because the six sides interleave their edges.
    const vx_vec3i corners[] = {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}};
    const std::int32_t ids[] = {2, 8, 14, 20};
    ASSERT_EQ(entry.edges.size(), 4u);
    EXPECT_EQ(entry.id, 2);
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        const voxel_face_edge& edge = entry.edges.at(i);
        EXPECT_EQ(edge.id, ids[i]);
        EXPECT_EQ(edge.entry, 2);
        EXPECT_EQ(edge.start, corners[i]);
        EXPECT_EQ(edge.end, corners[(i + 1) % 4]);
        // Compares addresses: edge_by_id must lead to the edge stored in the entry, not to a copy.
        EXPECT_EQ(voxel_orientation_table_get().edge_by_id[static_cast<std::size_t>(ids[i])], &edge);
    }
    EXPECT_EQ(entry.centre_offset, (vx_vec3{0.0f, 0.25f, 0.0f}));
    // Entry 6 has the corners (1, 1, -1), (1, -1, -1) and (1, 0, 0). Their mean is (1, 0, -2/3),
    // and times 0.25 that is (0.25, 0, -0.1667).
    const vx_vec3 quarter = voxel_orientation_table_get().entries[6].centre_offset;
    EXPECT_FLOAT_EQ(quarter.x, 0.25f);
    EXPECT_FLOAT_EQ(quarter.y, 0.0f);
    EXPECT_NEAR(quarter.z, -0.1666667f, 1e-6f);
}

// A link as written by hand. It leaves out the linked edge's id, which expect_links checks through
// the edge's entry and end points instead.
struct expected_link
{
    std::int32_t turn;
    std::int32_t entry;
    vx_vec3i offset;
};

void expect_links(std::int32_t edge_id, const std::vector<expected_link>& expected)
{
    const voxel_face_edge& edge =
        *voxel_orientation_table_get().edge_by_id[static_cast<std::size_t>(edge_id)];
    // Returns before the loop when the counts differ, since expected is indexed by link position.
    ASSERT_EQ(edge.links.size(), expected.size()) << "edge " << edge_id;
    for (std::uint32_t i = 0; i < edge.links.size(); ++i)
    {
        const voxel_face_edge_link& link = edge.links.at(i);
        EXPECT_EQ(link.turn, expected[i].turn) << "edge " << edge_id << " link " << i;
        EXPECT_EQ(link.entry, expected[i].entry) << "edge " << edge_id << " link " << i;
        EXPECT_EQ(link.offset, expected[i].offset) << "edge " << edge_id << " link " << i;
        // The linked edge is the same segment run the other way, moved by the offset.
        const voxel_face_edge& other =
            *voxel_orientation_table_get().edge_by_id[static_cast<std::size_t>(link.edge)];
        EXPECT_EQ(other.entry, link.entry);
        // Offsets count whole cells and corners half cells, hence the factor 2.
        const vx_vec3i shift{2 * link.offset.x, 2 * link.offset.y, 2 * link.offset.z};
        EXPECT_EQ(edge.start, other.end + shift);
        EXPECT_EQ(edge.end, other.start + shift);
    }
}

TEST(VoxelOrientationTable, LinksInTurnOrder)
{
    // Edge 14 is the third edge of entry 2, from (1, 1, 1) to (-1, 1, 1), along the border of the
    // cell. Turn 4 is the flat continuation, entry 2 again one cell on in z. Turn 6 is the +z side
    // of the same cell, and turn 8 the -y side of the cell above, back to back with entry 2. Where
    // turns tie, a quarter triangle precedes the full side, as 8 before 2.
    const vx_vec3i o{0, 0, 0};
    expect_links(14, {{1, 38, {0, 1, 0}},
                      {2, 11, {0, 1, 1}},
                      {2, 5, {0, 1, 1}},
                      {3, 30, {0, 1, 1}},
                      {4, 8, {0, 0, 1}},
                      {4, 2, {0, 0, 1}},
                      {5, 32, {0, 0, 1}},
                      {6, 10, o},
                      {6, 4, o},
                      {7, 36, o},
                      {8, 21, {0, 1, 0}},
                      {8, 3, {0, 1, 0}}});
    // Edge 48 is the second edge of entry 6, from (1, -1, -1) to the face centre (1, 0, 0). It
    // lies inside a cell face, so just the two cells on either side of that face, offsets o and
    // px, have pieces that meet it.
    expect_links(
        48,
        {{1, 55, px}, {2, 30, px}, {3, 42, px}, {4, 24, o}, {5, 51, o}, {6, 36, o}, {7, 46, o}, {8, 7, px}});
}

TEST(VoxelOrientationTable, EveryEdgeHasEightOrTwelveLinks)
{
    const voxel_orientation_table& table = voxel_orientation_table_get();
    int eight = 0, twelve = 0;
    for (std::size_t id = 0; id < table.edge_by_id.size(); ++id)
    {
        const voxel_face_edge* edge = table.edge_by_id[id];
        // Stops at a gap in the ids before the pointer is followed.
        ASSERT_NE(edge, nullptr) << id;
        EXPECT_EQ(edge->id, static_cast<std::int32_t>(id));
        eight += edge->links.size() == 8 ? 1 : 0;
        twelve += edge->links.size() == 12 ? 1 : 0;
        for (std::uint32_t i = 0; i < edge->links.size(); ++i)
        {
            EXPECT_GE(edge->links.at(i).turn, 1);
            EXPECT_LE(edge->links.at(i).turn, 8);
            if (i > 0)
            {
                EXPECT_LE(edge->links.at(i - 1).turn, edge->links.at(i).turn) << id;
            }
        }
    }
    // Twelve links belong to edges along a cell's border: 24 from the full sides, one from each of
    // 24 quarter triangles and two from each of 12 slopes, 72 in all. The other 192 edges are half
    // diagonals of a cell face.
    EXPECT_EQ(eight, 192);
    EXPECT_EQ(twelve, 72);
}

TEST(VoxelOrientationTable, EntryLookups)
{
    struct lookup_case
    {
        std::int32_t entry;
        vx_vec3i direction;
        std::int32_t opposite;
    };
    // Numbers outside the table, here 60 and -1, take +y as direction and entry 1 as opposite.
    const lookup_case cases[] = {
        {0, px, 1},
        {3, ny, 2},
        {10, pz, 23},
        {23, nz, 10},
        {12, px, 25},
        {21, ny, 20},
        {28, pz, 29},
        {30, {0, 1, -1}, 36},
        {35, {-1, 0, -1}, 41},
        {39, {-1, -1, 0}, 33},
        {41, {1, 0, 1}, 35},
        {42, {1, 1, -1}, 50},
        {48, {1, -1, -1}, 56},
        {53, {-1, -1, -1}, 45},
        {57, {1, 1, 1}, 49},
        {60, py, 1},
        {-1, py, 1},
    };
    for (const lookup_case& c : cases)
    {
        EXPECT_EQ(voxel_entry_direction(c.entry), c.direction) << c.entry;
        EXPECT_EQ(voxel_entry_opposite(c.entry), c.opposite) << c.entry;
    }
    // Opposites must pair up both ways and the directions of a pair must cancel, which covers the
    // entries that the picked cases leave out.
    for (std::int32_t entry = 0; entry < voxel_orientation_entry_count; ++entry)
    {
        EXPECT_EQ(voxel_entry_opposite(voxel_entry_opposite(entry)), entry) << entry;
        const vx_vec3i d = voxel_entry_direction(entry);
        const vx_vec3i back = voxel_entry_direction(voxel_entry_opposite(entry));
        EXPECT_EQ(d + back, (vx_vec3i{0, 0, 0})) << entry;
    }

    // Component sizes of a unit normal with two or three equal components, about 0.7071 and
    // 0.5774, given as bits so that no decimal conversion enters.
    const float slope = std::bit_cast<float>(0x3F3504F3u);
    const float corner = std::bit_cast<float>(0x3F13CD3Au);
    EXPECT_EQ(voxel_entry_unit_normal(4), (vx_vec3{0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(voxel_entry_unit_normal(35), (vx_vec3{-slope, 0.0f, -slope}));
    EXPECT_EQ(voxel_entry_unit_normal(47), (vx_vec3{corner, -corner, corner}));
    EXPECT_EQ(voxel_entry_unit_normal(99), (vx_vec3{0.0f, 1.0f, 0.0f}));

    EXPECT_EQ(voxel_entry_area(0), 0.0625f);
    EXPECT_EQ(voxel_entry_area(29), 0.015625f);
    // The slope area is the float just below 0.125, so bits are compared; a tolerance would hide
    // the difference.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(voxel_entry_area(35)), 0x3DFFFFFFu);
    EXPECT_NE(voxel_entry_area(35), 0.125f);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(voxel_entry_area(50)), 0x3DB504F2u);
    EXPECT_EQ(voxel_entry_area(58), 0.0f);
    const float s = std::sqrt(0.125f);
    EXPECT_EQ(voxel_entry_area(30), s * s);
}

// Its own suite, so that ctest runs it in a process where the table is not built yet.
TEST(VoxelOrientationTableFirstCall, ConcurrentFirstCallsShareOneTable)
{
    // Sized up front so that each thread writes its own element and the vector does not grow while
    // they run.
    std::vector<const voxel_orientation_table*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
    {
        threads.emplace_back([&seen, i] { seen[i] = &voxel_orientation_table_get(); });
    }
    // Every thread must have finished before seen is read.
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    for (const voxel_orientation_table* table : seen)
    {
        EXPECT_EQ(table, seen[0]);
        // Edge 263 is the last edge of the last entry, and the build links it last.
        EXPECT_EQ(table->edge_by_id[263]->links.size(),
                  voxel_orientation_table_get().edge_by_id[263]->links.size());
    }
}

} // namespace
