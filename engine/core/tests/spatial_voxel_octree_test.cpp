/*
 * Tests a voxel octree that files integer cells under nested child nodes and, on finalise, folds
 * the leaves' boxes up to the root. The tests supply the node type, whose aggregate() derives a
 * parent from its children, and compare shape, counts and folded values with results worked out
 * directly from the inserted cells. Boxes and centres are read only after finalise.
 */
#include "engine/core/math/vx_vec.h"
#include "engine/core/spatial/vx_voxel_volume_octree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <tuple>
#include <vector>

namespace
{

// A volume node: one weight per node; the aggregate sums weights, unites boxes and weights centres.
struct volume_node : vx_voxel_volume_node<volume_node>
{
    float weight = 0.0f;

    volume_node() = default;
    explicit volume_node(float w) : weight(w) {}

    double aggregate()
    {
        // The box starts inverted, at the largest and lowest doubles, so the first child's box
        // replaces both corners.
        min = vx_vec3d(1.7976931348623157e308, 1.7976931348623157e308, 1.7976931348623157e308);
        max = vx_vec3d(-1.7976931348623157e308, -1.7976931348623157e308, -1.7976931348623157e308);
        weight = 0.0f;
        vx_vec3d weighted;
        for (const auto& c : child)
        {
            if (!c)
                continue;
            min = vx_vec3d_min(min, c->min);
            max = vx_vec3d_max(max, c->max);
            weight += c->weight;
            weighted += c->centre * c->weight;
        }
        // Children of weight 0.5 at x = 0 and 1.5 at x = 4 give (0 + 6) / 2 = 3.
        centre = weighted / weight;
        const double diagonal = (max - min).length();
        extent = static_cast<float>(diagonal * 0.5);
        return diagonal;
    }
};

using volume_tree = vx_voxel_volume_octree<volume_node>;

TEST(VoxelVolumeOctree, LowestCellTakesChildZeroAtEveryLevel)
{
    struct corner_case
    {
        std::uint32_t edge;
        std::uint32_t half;
    };
    // In the 8/2 row the second argument is not half the edge: it places the lowest cell at -2.
    for (const corner_case& c : std::vector<corner_case>{{16, 8}, {64, 32}, {256, 128}, {8, 2}})
    {
        volume_tree tree(c.edge, c.half);
        const std::int32_t h = static_cast<std::int32_t>(c.half);
        tree.insert({-h, -h, -h}, 1.0f);
        const volume_node* n = &tree.root();
        std::uint32_t levels = 0;
        while (n->child[0])
        {
            for (int k = 1; k < 8; ++k)
                EXPECT_FALSE(n->child[k]);
            n = n->child[0].get();
            ++levels;
        }
        // Each level halves the edge, so a 16-tree has its leaves 4 steps below the root.
        EXPECT_EQ(1u << levels, c.edge);
        EXPECT_EQ(n, tree.find({-h, -h, -h}));

        tree.finalise();
        // Cells lie 0.25 apart and reach 0.125 to each side: for h = 8 the leaf spans -2.125 to
        // -1.875 around -2.
        EXPECT_DOUBLE_EQ(n->min.x, -0.25 * h - 0.125);
        EXPECT_DOUBLE_EQ(n->max.y, -0.25 * h + 0.125);
        EXPECT_DOUBLE_EQ(n->centre.z, -0.25 * h);
        // A leaf's extent is half its edge, not the half diagonal (about 0.217) that aggregate()
        // would give.
        EXPECT_EQ(n->extent, 0.125f);
        EXPECT_EQ(tree.root().min, n->min);
        EXPECT_EQ(tree.root().max, n->max);
    }
}

TEST(VoxelVolumeOctree, XIsTheHighBitOfTheChildIndex)
{
    struct index_case
    {
        vx_vec3i cell;
        int root_child;
    };
    // At the root a coordinate of 0 or more sets its bit, worth 4 for x, 2 for y and 1 for z: {7,
    // -8, 3} gives 4 + 0 + 1 = 5.
    const std::vector<index_case> cases = {
        {{-1, -1, -1}, 0}, {{-1, -1, 0}, 1}, {{-1, 0, -1}, 2},
        {{0, -1, -1}, 4},  {{0, 0, 0}, 7},   {{7, -8, 3}, 5},
    };
    for (const index_case& c : cases)
    {
        volume_tree tree(16, 8);
        tree.insert(c.cell, 1.0f);
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(static_cast<bool>(tree.root().child[k]), k == c.root_child);
    }
}

TEST(VoxelVolumeOctree, CountsDepthsAndMissingCells)
{
    volume_tree tree(16, 8);
    tree.insert({1, 2, 3}, 1.0f);
    tree.insert({1, 2, 3}, 1.0f);
    tree.insert({1, 2, 4}, 1.0f);
    tree.insert({-8, 7, 0}, 1.0f);
    tree.insert({8, 0, 0}, 1.0f);  // outside -8 .. 7: not stored
    tree.insert({0, -9, 0}, 1.0f); // outside
    // The count is of stored inserts, so the repeated cell counts twice and the two outside cells
    // not at all.
    EXPECT_EQ(tree.root().count, 4u);
    EXPECT_EQ(tree.find({1, 2, 3})->count, 2u);
    EXPECT_EQ(tree.find({1, 2, 4})->count, 1u);
    EXPECT_EQ(tree.find({1, 2, 5}), nullptr);
    EXPECT_EQ(tree.find({8, 0, 0}), nullptr);
    EXPECT_EQ(tree.find({INT32_MIN, 0, 0}), nullptr);

    // Depth: the root's children carry 0, each level below one more; a leaf of a 16-tree carries 3.
    const volume_node* n = &tree.root();
    std::vector<std::uint32_t> depths;
    while (true)
    {
        const volume_node* next = nullptr;
        for (const auto& c : n->child)
            if (c)
                next = c.get();
        if (!next)
            break;
        n = next;
        depths.push_back(n->depth);
    }
    EXPECT_EQ(depths, (std::vector<std::uint32_t>{0, 1, 2, 3}));
}

TEST(VoxelVolumeOctree, FinaliseAggregatesRandomCells)
{
    volume_tree tree(64, 32);
    std::mt19937 rng(17);
    std::uniform_int_distribution<int> coord(-32, 31);
    // Random cells can repeat, and the set keeps each once. The root counts all 300 inserts, but
    // its weight is 0.5 per distinct cell, so a repeat must not add weight.
    std::set<std::tuple<int, int, int>> cells;
    for (int i = 0; i < 300; ++i)
    {
        const vx_vec3i c(coord(rng), coord(rng), coord(rng));
        tree.insert(c, 0.5f);
        cells.insert({c.x, c.y, c.z});
    }
    const double diagonal = tree.finalise();

    vx_vec3d lo(1e9, 1e9, 1e9);
    vx_vec3d hi(-1e9, -1e9, -1e9);
    vx_vec3d sum;
    for (const auto& [x, y, z] : cells)
    {
        const vx_vec3d p(0.25 * x, 0.25 * y, 0.25 * z);
        lo = vx_vec3d_min(lo, vx_vec3d(p.x - 0.125, p.y - 0.125, p.z - 0.125));
        hi = vx_vec3d_max(hi, vx_vec3d(p.x + 0.125, p.y + 0.125, p.z + 0.125));
        sum += p;
    }
    const volume_node& root = tree.root();
    EXPECT_EQ(root.count, 300u);
    EXPECT_EQ(root.min, lo);
    EXPECT_EQ(root.max, hi);
    EXPECT_FLOAT_EQ(root.weight, 0.5f * static_cast<float>(cells.size()));
    const vx_vec3d mean = sum / static_cast<double>(cells.size());
    // The tree averages averages level by level, so its rounding differs from that of one flat
    // mean.
    EXPECT_NEAR(root.centre.x, mean.x, 1e-4);
    EXPECT_NEAR(root.centre.y, mean.y, 1e-4);
    EXPECT_NEAR(root.centre.z, mean.z, 1e-4);
    EXPECT_DOUBLE_EQ(diagonal, (hi - lo).length());
    EXPECT_FLOAT_EQ(root.extent, static_cast<float>(diagonal * 0.5));
}

TEST(VoxelVolumeOctree, ClearFreesTheNodesBelowTheRoot)
{
    volume_tree tree(16, 8);
    tree.insert({1, 1, 1}, 1.0f);
    tree.insert({-5, 2, 7}, 1.0f);
    tree.clear();
    for (const auto& c : tree.root().child)
        EXPECT_FALSE(c);
    EXPECT_EQ(tree.find({1, 1, 1}), nullptr);
    EXPECT_EQ(tree.root().count, 2u) << "the owner resets the root's fields";
    tree.insert({1, 1, 1}, 1.0f);
    EXPECT_NE(tree.find({1, 1, 1}), nullptr);
}

} // namespace
