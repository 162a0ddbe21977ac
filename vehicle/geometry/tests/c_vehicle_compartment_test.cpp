/*
 * Checks how a compartment turns its boundary faces into a volume, a centroid and a list of full
 * cells. The tests add face pieces to a compartment, run scan_volume with an index map, and
 * compare the results with hand-worked numbers. A reference that scans each column of the bounds
 * then has to agree exactly with the shorter walk. Air is followed along z: a floor or up-cut
 * slope opens a column and a ceiling closes it. Stored map entries are overwritten with the
 * compartment's index where there is air.
 */
#include "vehicle/geometry/c_vehicle_compartment.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Encloses the box of air cells [min, max]: each outside neighbour gets the side facing the air.
void enclose_box(c_vehicle_compartment& compartment, const vx_vec3i& min, const vx_vec3i& max)
{
    // Pairs each neighbour direction with the entry for the side that looks back into the box. The
    // neighbour below in z gets 4, which opens a column, and the one above gets 5, which closes
    // it.
    const struct
    {
        vx_vec3i offset;
        std::int32_t entry;
    } walls[] = {{{-1, 0, 0}, 0}, {{1, 0, 0}, 1},  {{0, -1, 0}, 2},
                 {{0, 1, 0}, 3},  {{0, 0, -1}, 4}, {{0, 0, 1}, 5}};
    const auto inside = [&](const vx_vec3i& c)
    { return c.x >= min.x && c.x <= max.x && c.y >= min.y && c.y <= max.y && c.z >= min.z && c.z <= max.z; };
    for (std::int32_t x = min.x; x <= max.x; ++x)
    {
        for (std::int32_t y = min.y; y <= max.y; ++y)
        {
            for (std::int32_t z = min.z; z <= max.z; ++z)
            {
                for (const auto& wall : walls)
                {
                    const vx_vec3i n = vx_vec3i(x, y, z) + wall.offset;
                    // Faces go only on cells outside the box; one between two air cells would
                    // split the room. A single cell therefore gets six pieces.
                    if (!inside(n))
                    {
                        compartment.add_face_piece(n, wall.entry);
                    }
                }
            }
        }
    }
}

// The scan over every column of the bounds, as a reference for the column-only walk.
void scan_full_box(c_vehicle_compartment& compartment, vehicle_compartment_index_map& index_map,
                   std::int32_t index)
{
    // scan_column adds to these totals, so they must start at zero. The centroid is a
    // volume-weighted sum until the division at the end, which is skipped for zero volume to avoid
    // 0 / 0.
    compartment.volume = 0.0f;
    compartment.centroid = vx_vec3();
    for (std::int32_t x = compartment.bounds_min.x; x <= compartment.bounds_max.x; ++x)
    {
        for (std::int32_t y = compartment.bounds_min.y; y <= compartment.bounds_max.y; ++y)
        {
            compartment.scan_column(index_map, index, x, y);
        }
    }
    if (compartment.volume > 0.0f)
    {
        compartment.centroid = compartment.centroid / compartment.volume;
    }
}

// Copies the list in its stored order, so comparing two results also compares the order in which
// cells were found.
std::vector<vx_vec3i> cells_of(const vx_ring_array<vx_vec3i>& list)
{
    return {list.begin(), list.end()};
}

// Cell positions are scaled by 0.25, so (3, -2, 7) has its centroid at (0.75, -0.5, 1.75). The map
// entry in the ceiling cell must stay -1, and the count of 2 shows that the scan inserts nothing.
TEST(CompartmentScanVolume, OneEnclosedCellIsOneWholeVoxel)
{
    const vx_vec3i c(3, -2, 7);
    c_vehicle_compartment compartment;
    compartment.add_face_piece(c - vx_vec3i(0, 0, 1), 4);
    compartment.add_face_piece(c + vx_vec3i(0, 0, 1), 5);
    compartment.add_face_piece(c - vx_vec3i(1, 0, 0), 0);
    compartment.add_face_piece(c + vx_vec3i(1, 0, 0), 1);
    compartment.add_face_piece(c - vx_vec3i(0, 1, 0), 2);
    compartment.add_face_piece(c + vx_vec3i(0, 1, 0), 3);

    // Stored entries take the index where there is air; nothing else changes or is created.
    vehicle_compartment_index_map index_map;
    index_map.insert(vx_make_owned<std::int32_t>(-1), c);
    index_map.insert(vx_make_owned<std::int32_t>(-1), c + vx_vec3i(0, 0, 1));
    compartment.scan_volume(index_map, 4);

    EXPECT_FLOAT_EQ(compartment.volume, 1.5625f);
    EXPECT_FLOAT_EQ(compartment.centroid.x, 0.75f);
    EXPECT_FLOAT_EQ(compartment.centroid.y, -0.5f);
    EXPECT_FLOAT_EQ(compartment.centroid.z, 1.75f);
    EXPECT_EQ(cells_of(compartment.full_cells), std::vector<vx_vec3i>{c});
    EXPECT_EQ(*index_map.find(c), 4);
    EXPECT_EQ(*index_map.find(c + vx_vec3i(0, 0, 1)), -1);
    EXPECT_EQ(index_map.count(), 2u);
}

TEST(CompartmentScanVolume, UpCutSlopeCountsHalfAndOpensTheColumnAbove)
{
    c_vehicle_compartment compartment;
    compartment.add_face_piece({0, 0, 0}, 32);
    compartment.add_face_piece({0, 0, 3}, 5);
    vehicle_compartment_index_map index_map;
    compartment.scan_volume(index_map, 0);
    // Half a voxel at the slope, two whole ones above it up to the ceiling.
    EXPECT_FLOAT_EQ(compartment.volume, 2.5f * 1.5625f);
    EXPECT_EQ(cells_of(compartment.full_cells), (std::vector<vx_vec3i>{{0, 0, 1}, {0, 0, 2}}));
    EXPECT_FLOAT_EQ(compartment.centroid.z, (0.5f * 0.0f + 1.0f * 0.25f + 1.0f * 0.5f) / 2.5f);
}

// A centroid made by dividing by the zero volume would be NaN and fail the comparison, so this
// also covers that guard.
TEST(CompartmentScanVolume, EmptyCompartmentHasNoVolume)
{
    c_vehicle_compartment compartment;
    vehicle_compartment_index_map index_map;
    compartment.scan_volume(index_map, 0);
    EXPECT_EQ(compartment.volume, 0.0f);
    EXPECT_EQ(compartment.centroid, vx_vec3());
    EXPECT_TRUE(compartment.full_cells.empty());
}

struct scan_piece
{
    vx_vec3i cell;
    std::int32_t entry;
};

// Only the columns that hold a piece are walked, from their lowest piece to where the air ends;
// the result is the full box scan's, bit for bit, leaks included.
TEST(CompartmentScanVolume, ColumnWalkEqualsFullBoxScan)
{
    struct box
    {
        vx_vec3i min;
        vx_vec3i max;
    };
    struct scan_case
    {
        // The volumes count cells by hand. For the floor at z = -10, the ceiling of the other room
        // at z = 1 sets the top of the bounds, so air runs from -9 to 2: 12 cells. In the slope
        // case, column x = 3 holds 0.5 + 3 + 0.5 cells and column x = 4 holds 0.5 + 6.
        const char* name;
        std::vector<box> boxes;
        std::vector<scan_piece> pieces;
        float volume;
    };
    const scan_case cases[] = {
        {"one cell", {{{0, 0, 0}, {0, 0, 0}}}, {}, 1.5625f},
        {"two small rooms far apart",
         {{{-250, -250, -3}, {-248, -249, -2}}, {{240, 247, 4}, {241, 248, 6}}},
         {},
         (12 + 12) * 1.5625f},
        {"rooms stacked in z", {{{0, 0, -200}, {1, 1, -199}}, {{0, 0, 200}, {1, 1, 201}}}, {}, 16 * 1.5625f},
        {"long thin", {{{-200, 0, 0}, {200, 0, 0}}}, {}, 401 * 1.5625f},
        // A floor without a ceiling lets the air run to one cell above the bounds.
        {"floor without ceiling", {{{0, 0, 0}, {0, 0, 0}}}, {{{5, 5, -10}, 4}}, (1 + 12) * 1.5625f},
        {"slopes without ceiling",
         {{{0, 0, 20}, {0, 0, 20}}},
         {{{3, 0, 0}, 32}, {{3, 0, 4}, 30}, {{4, 0, 2}, 44}, {{4, 0, 9}, 5}},
         (1 + 0.5f + 3 + 0.5f + 0.5f + 6) * 1.5625f},
    };
    for (const scan_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c_vehicle_compartment walked;
        c_vehicle_compartment boxed;
        vehicle_compartment_index_map walked_map;
        vehicle_compartment_index_map boxed_map;
        for (const box& b : c.boxes)
        {
            enclose_box(walked, b.min, b.max);
            enclose_box(boxed, b.min, b.max);
            // One stored entry per room, at its lowest corner, shows that the scan reaches each
            // room and writes the index there.
            walked_map.insert(vx_make_owned<std::int32_t>(-1), b.min);
            boxed_map.insert(vx_make_owned<std::int32_t>(-1), b.min);
        }
        for (const scan_piece& p : c.pieces)
        {
            walked.add_face_piece(p.cell, p.entry);
            boxed.add_face_piece(p.cell, p.entry);
        }
        walked.scan_volume(walked_map, 9);
        scan_full_box(boxed, boxed_map, 9);
        EXPECT_FLOAT_EQ(walked.volume, c.volume);
        // Exact equality on floats works only if both scans add the same columns in the same
        // order, because rounding depends on the order of the additions.
        EXPECT_EQ(walked.volume, boxed.volume);
        EXPECT_EQ(walked.centroid, boxed.centroid);
        EXPECT_EQ(cells_of(walked.full_cells), cells_of(boxed.full_cells));
        for (const box& b : c.boxes)
        {
            EXPECT_EQ(*walked_map.find(b.min), 9);
            EXPECT_EQ(*boxed_map.find(b.min), 9);
        }
    }
}

} // namespace
