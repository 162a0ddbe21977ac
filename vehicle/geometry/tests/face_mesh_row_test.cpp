/*
 * Appends single voxel pieces to face mesh rows, checks the vertices and 16-bit indices they
 * produce, then uploads a row through a deferred resource manager and counts the queued work. An
 * append goes to the last row while its vertices fit and starts another row otherwise. Upload
 * reads the row's vertices, sets its bounds from them and leaves them in place, so a row can be
 * appended to and uploaded again.
 */
#include "vehicle/geometry/face_mesh_row.h"
#include "vehicle/geometry/voxel_orientation_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

std::vector<std::uint16_t> indices_of(const face_mesh_row& row)
{
    return {row.indices.begin(), row.indices.end()};
}

TEST(FaceMeshRowsAppend, FullSideAtOrigin)
{
    face_mesh_rows rows;
    // Entry 2 looks along +y: the corners lie on the cell's upper side, 0.125 from its centre,
    // while the normal points back along -y.
    face_mesh_rows_append(rows, {0, 0, 0}, 2);
    ASSERT_EQ(rows.size(), 1u);
    const face_mesh_row& row = *rows.at(0);
    const vx_vec3 expected[] = {{-0.125f, 0.125f, -0.125f},
                                {0.125f, 0.125f, -0.125f},
                                {0.125f, 0.125f, 0.125f},
                                {-0.125f, 0.125f, 0.125f}};
    ASSERT_EQ(row.vertices.size(), 4u);
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(row.vertices.at(i).position, expected[i]) << i;
        EXPECT_EQ(row.vertices.at(i).colour, 0xFFFFFFFFu);
        EXPECT_EQ(row.vertices.at(i).normal, (vx_vec3{0.0f, -1.0f, 0.0f}));
    }
    EXPECT_EQ(indices_of(row), (std::vector<std::uint16_t>{0, 1, 2, 2, 3, 0}));

    // The same piece again adds its triangles again, after the first ones.
    face_mesh_rows_append(rows, {0, 0, 0}, 2);
    // Indices are relative to the row's start, so the second piece's are the first's plus 4, the
    // vertex count before the append.
    EXPECT_EQ(row.vertices.size(), 8u);
    EXPECT_EQ(indices_of(row), (std::vector<std::uint16_t>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}));
}

TEST(FaceMeshRowsAppend, PiecesOfEveryKind)
{
    struct kind_case
    {
        std::int32_t entry;
        std::uint32_t vertices;
        std::uint32_t indices;
    };
    const kind_case cases[] = {{0, 4, 6},  {6, 3, 3},  {29, 3, 3}, {30, 4, 6},
                               {41, 4, 6}, {42, 3, 3}, {57, 3, 3}};
    // Unequal coordinates, one of them negative, expose a swapped axis or lost sign. The cell's
    // centre is at a quarter of them: (-0.75, 1.75, 25).
    const vx_vec3i cell{-3, 7, 100};
    for (const kind_case& c : cases)
    {
        face_mesh_rows rows;
        face_mesh_rows_append(rows, cell, c.entry);
        const face_mesh_row& row = *rows.at(0);
        ASSERT_EQ(row.vertices.size(), c.vertices) << c.entry;
        EXPECT_EQ(row.indices.size(), c.indices) << c.entry;
        // The normal faces against the entry's direction. Every corner is a corner of the voxel,
        // except a quarter triangle's third one, the centre of its side.
        const vx_vec3 unit = voxel_entry_unit_normal(c.entry);
        const bool quarter = c.entry >= 6 && c.entry <= 29;
        for (std::uint32_t i = 0; i < row.vertices.size(); ++i)
        {
            const vx_vf_pos_clr_normal& v = row.vertices.at(i);
            EXPECT_NEAR(v.normal.x, -unit.x, 1e-6f) << c.entry;
            EXPECT_NEAR(v.normal.y, -unit.y, 1e-6f) << c.entry;
            EXPECT_NEAR(v.normal.z, -unit.z, 1e-6f) << c.entry;
            // Its third vertex lies half a cell from the centre along the entry's direction, so it
            // would fail the corner checks below, which want 0.125 on each axis.
            if (quarter && i == 2)
            {
                const vx_vec3i d = voxel_entry_direction(c.entry);
                EXPECT_EQ(v.position, (vx_vec3{cell.x * 0.25f + d.x * 0.125f, cell.y * 0.25f + d.y * 0.125f,
                                               cell.z * 0.25f + d.z * 0.125f}))
                    << c.entry;
                continue;
            }
            EXPECT_NEAR(std::abs(v.position.x - cell.x * 0.25f), 0.125f, 1e-6f) << c.entry;
            EXPECT_NEAR(std::abs(v.position.y - cell.y * 0.25f), 0.125f, 1e-6f) << c.entry;
            EXPECT_NEAR(std::abs(v.position.z - cell.z * 0.25f), 0.125f, 1e-6f) << c.entry;
        }
    }
}

TEST(FaceMeshRowsAppend, RowLimitAndUnknownEntries)
{
    face_mesh_rows rows;
    face_mesh_rows_append(rows, {0, 0, 0}, 60);
    ASSERT_EQ(rows.size(), 1u);
    // An unknown entry still leaves a first row behind, but puts nothing in it; the next unknown
    // entry reuses that row.
    EXPECT_TRUE(rows.at(0)->vertices.empty());
    face_mesh_rows_append(rows, {0, 0, 0}, -1);
    EXPECT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows.at(0)->indices.empty());

    // Vertices are pushed directly, with no indices, so the three indices checked later can come
    // only from the append under test.
    rows.at(0)->vertices.set_capacity(65536);
    for (int i = 0; i < 65530; ++i)
    {
        rows.at(0)->vertices.push_back({});
    }
    // 65,533 vertices fit; 65,536 do not.
    face_mesh_rows_append(rows, {1, 0, 0}, 6);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.at(0)->vertices.size(), 65533u);
    EXPECT_EQ(indices_of(*rows.at(0)), (std::vector<std::uint16_t>{65530, 65531, 65532}));
    // Four more vertices would make 65,537, so the whole piece moves to a second row and its
    // indices start again from 0.
    face_mesh_rows_append(rows, {1, 0, 0}, 0);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows.at(0)->vertices.size(), 65533u);
    EXPECT_EQ(rows.at(1)->vertices.size(), 4u);
    EXPECT_EQ(indices_of(*rows.at(1)), (std::vector<std::uint16_t>{0, 1, 2, 2, 3, 0}));
}

} // namespace

namespace
{

TEST(FaceMeshRowUpload, QueuesGeometryAndSetsBounds)
{
    // Declared before the rows, so it outlives them: a row's destruction still queues work on this
    // manager.
    c_resource_manager_deferred manager;
    face_mesh_rows rows;
    face_mesh_rows_append(rows, {0, 0, 0}, 60);
    face_mesh_row& row = *rows.at(0);
    // A marker value: upload of a row without vertices must return before it touches the bounds.
    row.bounds_min = {1.0, 2.0, 3.0};
    row.upload(manager);
    EXPECT_TRUE(row.geometry.empty());
    EXPECT_EQ(manager.queued_count(), 0u);
    EXPECT_EQ(row.bounds_min, (vx_vec3d{1.0, 2.0, 3.0}));

    face_mesh_rows_append(rows, {4, 0, -2}, 2);
    row.upload(manager);
    ASSERT_FALSE(row.geometry.empty());
    EXPECT_EQ(row.geometry.manager, &manager);
    // Create, vertices, indices.
    EXPECT_EQ(manager.queued_count(), 3u);
    // Cell (4, 0, -2) has its centre at (1, 0, -0.5), and the side spans 0.125 either way in x and
    // z. The box is flat in y because the four corners share y = 0.125.
    EXPECT_EQ(row.bounds_min, (vx_vec3d{0.875, 0.125, -0.625}));
    EXPECT_EQ(row.bounds_max, (vx_vec3d{1.125, 0.125, -0.375}));
    EXPECT_EQ(row.vertices.size(), 4u);

    // The geometry is made once.
    row.upload(manager);
    // Just the vertices and indices are queued again, so 3 becomes 5.
    EXPECT_EQ(manager.queued_count(), 5u);

    // Deleting the row queues its geometry's destroy.
    rows = face_mesh_rows();
    // The reference `row` dangles from here on, since the assignment destroyed the row it named.
    EXPECT_EQ(manager.queued_count(), 6u);
}

} // namespace
