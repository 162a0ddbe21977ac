// The ocean patch quadtree: the grid from the far distance, the coverage of the cells, the altitude
// bias, the stretch toward finer neighbours and the caps on what comes from outside.

#include "render/collector/ocean_patch_quadtree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{

constexpr float nan_value = std::numeric_limits<float>::quiet_NaN();
constexpr float inf_value = std::numeric_limits<float>::infinity();

ocean_patch_scratch build(const vx_vec3d& camera, float far, float offset = -0.05f)
{
    ocean_patch_scratch scratch;
    ocean_patches_build(scratch, camera, far, offset, nullptr);
    return scratch;
}

TEST(OceanPatchQuadtree, TheFarDistanceSizesTheGridWithinItsCap)
{
    struct row
    {
        float far;
        std::int32_t cells;
    };
    const row rows[] = {
        {8000.0f, 64}, {208.0f, 1},     {209.0f, 2},     {1.0f, 1},  {20000.0f, 128}, {65536.0f, 512},
        {1.0e9f, 512}, {inf_value, 64}, {nan_value, 64}, {0.0f, 64}, {-5.0f, 64},     {-inf_value, 64},
    };
    for (const row& r : rows)
        EXPECT_EQ(ocean_grid_cells(r.far), r.cells) << r.far;
    EXPECT_EQ(render_far_distance_checked(nan_value), 8000.0f);
    EXPECT_EQ(render_far_distance_checked(1.0e9f), 65536.0f);
    EXPECT_EQ(render_far_distance_checked(500.0f), 500.0f);
}

TEST(OceanPatchQuadtree, PatchesCoverTheGridOnceWithoutGaps)
{
    for (const float far : {8000.0f, 1.0e9f})
    {
        const std::int32_t n = ocean_grid_cells(far);
        const ocean_patch_scratch scratch = build({0.0, 2.0, 0.0}, far);
        const auto side = static_cast<std::size_t>(2 * n);
        std::vector<std::uint8_t> covered(side * side, 0);
        std::int64_t area = 0;
        for (const ocean_patch& patch : scratch.patches)
        {
            area += static_cast<std::int64_t>(patch.size) * patch.size;
            for (std::int32_t x = patch.corner.x; x < patch.corner.x + patch.size; ++x)
            {
                for (std::int32_t z = patch.corner.y; z < patch.corner.y + patch.size; ++z)
                    ++covered[static_cast<std::size_t>(x + n) * side + static_cast<std::size_t>(z + n)];
            }
        }
        EXPECT_EQ(area, static_cast<std::int64_t>(side * side)) << far;
        for (const std::uint8_t count : covered)
            ASSERT_EQ(count, 1u) << far;
    }
    // A far distance past the cap builds the cap's tree: a few hundred patches, not millions.
    const std::size_t at_cap = build({0.0, 2.0, 0.0}, 65536.0f).patches.size();
    EXPECT_EQ(build({0.0, 2.0, 0.0}, 3.0e38f).patches.size(), at_cap);
    EXPECT_LT(at_cap, 1000u);
    EXPECT_LT(build({0.0, 2.0, 0.0}, 8000.0f).patches.size(), at_cap);
}

TEST(OceanPatchQuadtree, PatchesArePlacedAroundTheRoundedCamera)
{
    const ocean_patch_scratch scratch = build({1000.0, 2.0, -330.0}, 8000.0f);
    // The centre cell: x rounds to 1040, z to -416; the cell at (0, 0) is a single patch there.
    bool found = false;
    for (const ocean_patch& patch : scratch.patches)
    {
        if (patch.corner.x != 0 || patch.corner.y != 0)
            continue;
        found = true;
        EXPECT_EQ(patch.size, 1);
        EXPECT_DOUBLE_EQ(patch.transform.m[12], 1040.0);
        EXPECT_DOUBLE_EQ(patch.transform.m[14], -416.0);
        EXPECT_DOUBLE_EQ(patch.transform.m[13], -0.05f);
        EXPECT_DOUBLE_EQ(patch.box.min.x, 1040.0 - 104.0);
        EXPECT_DOUBLE_EQ(patch.box.max.z, -416.0 + 104.0);
        EXPECT_DOUBLE_EQ(patch.box.min.y, -1.0);
        EXPECT_EQ(patch.lod, 0u);
    }
    EXPECT_TRUE(found);
}

TEST(OceanPatchQuadtree, AltitudeCoarsensByOneCellPerFiftyMetres)
{
    struct row
    {
        double height;
        std::int32_t bias;
    };
    const row rows[] = {{0.0, 0},
                        {1000.0, 0},
                        {1024.0, 0},
                        {1026.0, 1},
                        {1500.0, 10},
                        {-50.0, 0},
                        {4200.0, 64},
                        {1.0e300, 64},
                        {static_cast<double>(nan_value), 64},
                        {static_cast<double>(inf_value), 64},
                        {-static_cast<double>(inf_value), 0}};
    for (const row& r : rows)
        EXPECT_EQ(ocean_altitude_bias(r.height), r.bias) << r.height;

    // At 1500 m the patch under the camera is treated as 10 cells away: level int(10 x 0.4) = 4,
    // and the coarser tree has fewer patches.
    const ocean_patch_scratch ground = build({0.0, 2.0, 0.0}, 8000.0f);
    const ocean_patch_scratch high = build({0.0, 1500.0, 0.0}, 8000.0f);
    EXPECT_LT(high.patches.size(), ground.patches.size());
    for (const ocean_patch& patch : high.patches)
    {
        if (patch.corner.x <= 0 && patch.corner.x + patch.size > 0 && patch.corner.y <= 0 &&
            patch.corner.y + patch.size > 0)
        {
            EXPECT_EQ(patch.lod, 4u);
            // A node at distance d splits only while d + 10 - 6 < s: the centre's patch is 4 wide.
            EXPECT_EQ(patch.size, 4);
        }
    }
    // Every level stays in 0..5 however high the camera is.
    for (const ocean_patch& patch : build({0.0, 1.0e12, 0.0}, 8000.0f).patches)
        EXPECT_LE(patch.lod, 5u);
}

TEST(OceanPatchQuadtree, TheStretchSitsOnTheBiggerSide)
{
    const ocean_patch_scratch scratch = build({0.0, 2.0, 0.0}, 8000.0f, 0.05f);
    std::uint32_t stretched = 0;
    for (const ocean_patch& patch : scratch.patches)
    {
        const std::int32_t s = patch.size;
        const double sx = patch.transform.m[0];
        const double sy = patch.transform.m[5];
        const double sz = patch.transform.m[10];
        if (s < 2)
        {
            EXPECT_EQ(sx, 1.0);
            EXPECT_EQ(sz, 1.0);
            EXPECT_DOUBLE_EQ(patch.transform.m[13], 0.05f);
            continue;
        }
        const double levels = std::log2(static_cast<double>(s));
        EXPECT_DOUBLE_EQ(sy, 1.0 / levels);
        EXPECT_NEAR(patch.transform.m[13], -0.5 * levels + 0.05, 1e-6);
        const std::int32_t ex = ocean_patch_near_edge(patch.corner.x, s);
        const std::int32_t ez = ocean_patch_near_edge(patch.corner.y, s);
        if (ex == ez)
        {
            EXPECT_EQ(sx, s);
            EXPECT_EQ(sz, s);
        }
        else
        {
            ++stretched;
            EXPECT_DOUBLE_EQ(ex < ez ? sx : sz, s * 1.05);
            EXPECT_DOUBLE_EQ(ex < ez ? sz : sx, s);
        }
    }
    EXPECT_GT(stretched, 0u);
    // The nearer edge: x, or x + s when that is nearer the centre (x on a tie).
    EXPECT_EQ(ocean_patch_near_edge(-4, 2), -2);
    EXPECT_EQ(ocean_patch_near_edge(2, 2), 2);
    EXPECT_EQ(ocean_patch_near_edge(-1, 2), -1);
}

} // namespace
