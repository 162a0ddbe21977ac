/*
 * Builds small sample trees, finalises them and compares the root with sums worked out by hand,
 * for the volume tree and then the surface tree. Leaf values reach the root only through finalise,
 * where parents aggregate their children. The cases centre on nodes with no weight or area, whose
 * averages would otherwise divide by zero.
 */
#include "engine/core/math/vx_vec.h"
#include "vehicle/geometry/hull_sample_nodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{

// A leaf to insert: its cell coordinates, which are quarter metres, and its volume weight.
struct volume_cell
{
    vx_vec3i cell;
    float weight;
};

TEST(HullVolumeNodeAggregate, GuardsNodesWithoutWeight)
{
    struct aggregate_case
    {
        const char* name;
        std::vector<volume_cell> cells;
        float weight;
        vx_vec3d centre;
        vx_vec3d min;
        vx_vec3d max;
    };
    const vx_vec3d origin;
    // Expected centres are weighted means of cell centres: weights 3 at x = 0 and 1 at x = 1 give
    // 1 / 4 = 0.25. The box reaches half a cell, 0.125, beyond the outermost cells that have
    // weight.
    const aggregate_case cases[] = {
        {"no children", {}, 0.0f, origin, origin, origin},
        {"children of weight 0", {{{3, 4, 5}, 0.0f}, {{-40, 2, 7}, 0.0f}}, 0.0f, origin, origin, origin},
        {"one whole cell",
         {{{4, 0, -8}, 1.0f}},
         1.0f,
         {1.0, 0.0, -2.0},
         {0.875, -0.125, -2.125},
         {1.125, 0.125, -1.875}},
        // The empty cell far out leaves the box of the air alone.
        {"weighted by volume",
         {{{0, 0, 0}, 3.0f}, {{4, 0, 0}, 1.0f}, {{-300, 0, 0}, 0.0f}},
         4.0f,
         {0.25, 0.0, 0.0},
         {-0.125, -0.125, -0.125},
         {1.125, 0.125, 0.125}},
        {"weightless leaf beside weighted",
         {{{0, 0, 0}, 0.0f}, {{1, 0, 0}, 0.5f}},
         0.5f,
         {0.25, 0.0, 0.0},
         {0.125, -0.125, -0.125},
         {0.375, 0.125, 0.125}},
    };
    for (const aggregate_case& c : cases)
    {
        auto tree = std::make_unique<hull_volume_tree>(hull_sample_tree_size, hull_sample_tree_half);
        for (const volume_cell& cell : c.cells)
        {
            tree->insert(cell.cell, cell.weight);
        }
        tree->finalise();
        const hull_volume_node& root = tree->root();
        EXPECT_EQ(root.weight, c.weight) << c.name;
        // Catches a NaN from a division by zero weight, which could otherwise spread to the nodes
        // above.
        EXPECT_TRUE(vx_vec3_is_finite(root.centre) && vx_vec3_is_finite(root.min) &&
                    vx_vec3_is_finite(root.max))
            << c.name;
        EXPECT_TRUE(std::isfinite(root.extent)) << c.name;
        EXPECT_NEAR(root.centre.x, c.centre.x, 1e-9) << c.name;
        EXPECT_NEAR(root.centre.y, c.centre.y, 1e-9) << c.name;
        EXPECT_NEAR(root.centre.z, c.centre.z, 1e-9) << c.name;
        EXPECT_EQ(root.min, c.min) << c.name;
        EXPECT_EQ(root.max, c.max) << c.name;
        // The extent is half the box's diagonal, about 0.2165 for one cell.
        EXPECT_FLOAT_EQ(root.extent, static_cast<float>((c.max - c.min).length() * 0.5)) << c.name;
    }
}

TEST(HullSurfaceNodeAggregate, SumsAreasPerEntryAndGuardsEmptyNodes)
{
    hull_surface_node empty;
    // Leftover values are planted first, so the test shows that aggregating a childless node
    // clears them and does not merely leave zeros alone.
    empty.extent = 1.0f;
    empty.area[3] = 5.0f;
    empty.aggregate();
    EXPECT_EQ(empty.extent, 0.0f);
    EXPECT_EQ(empty.min, vx_vec3d());
    EXPECT_EQ(empty.max, vx_vec3d());
    EXPECT_EQ(empty.centre, vx_vec3d());
    EXPECT_EQ(empty.area[3], 0.0f);

    auto tree = std::make_unique<hull_surface_tree>(hull_sample_tree_size, hull_sample_tree_half);
    const vx_vec3i a{0, 0, 0}, b{4, 0, 0};
    tree->insert(a);
    tree->insert(b);
    hull_surface_node* leaf_a = tree->find(a);
    hull_surface_node* leaf_b = tree->find(b);
    ASSERT_NE(leaf_a, nullptr);
    ASSERT_NE(leaf_b, nullptr);
    // Areas 0.0625 at x = 0 and 0.1875 at x = 1 sum to 0.25 and put the mean centroid at 0.1875 /
    // 0.25 = 0.75.
    leaf_a->area[2] = 0.0625f;
    leaf_a->centroid[2] = {0.0f, 0.25f, 0.0f};
    leaf_b->area[2] = 0.1875f;
    leaf_b->centroid[2] = {1.0f, 0.25f, 0.0f};
    // Below the least area: neither summed nor weighted.
    leaf_b->area[5] = 1e-8f;
    leaf_b->centroid[5] = {100.0f, 0.0f, 0.0f};
    tree->finalise();

    const hull_surface_node& root = tree->root();
    EXPECT_FLOAT_EQ(root.area[2], 0.25f);
    EXPECT_FLOAT_EQ(root.centroid[2].x, 0.75f);
    EXPECT_FLOAT_EQ(root.centroid[2].y, 0.25f);
    EXPECT_EQ(root.area[5], 0.0f);
    // With no area summed, the centroid stays zero; the far value of 100 must leave no trace.
    EXPECT_EQ(root.centroid[5], vx_vec3());
    EXPECT_EQ(root.min, (vx_vec3d{-0.125, -0.125, -0.125}));
    EXPECT_EQ(root.max, (vx_vec3d{1.125, 0.125, 0.125}));
    // The centre is the middle of the box, not an area-weighted mean, so x is 0.5 here although
    // the faces' centroid is at 0.75.
    EXPECT_EQ(root.centre, (vx_vec3d{0.5, 0.0, 0.0}));
    EXPECT_TRUE(std::isfinite(root.extent));
}

} // namespace
