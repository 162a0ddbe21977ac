#include "vehicle/geometry/sea_height_grid.h"

#include "engine/core/rate_limited_log.h"
#include "engine/core/vx_log_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{

// A sea whose surface is the plane y = a x + b z + c, moving at a velocity that grows with x.
class tilted_sea final : public vehicle_ocean
{
public:
    tilted_sea(double a_, double b_, double c_) : a(a_), b(b_), c(c_) {}

    [[nodiscard]] ocean_surface_sample get_surface(const vx_vec3d& position) const override
    {
        ++calls;
        const double y = a * position.x + b * position.z + c;
        return {
            {position.x, y, position.z}, {static_cast<float>(position.x), 0.0f, 1.0f}, static_cast<float>(y)};
    }

    double a;
    double b;
    double c;
    mutable int calls = 0;
};

class captured_log final : public vx_log_output
{
public:
    void write(const char* text) override { lines += text; }
    [[nodiscard]] const char* name() const override { return "captured"; }
    std::string lines;
};

struct grid_shape_case
{
    const char* name;
    vx_aabbd bounds;
    float origin_x;
    float origin_z;
    std::uint32_t count_x;
    std::uint32_t count_z;
    float cell_x;
    float cell_z;
};

TEST(SeaHeightGridBuild, CellsOverTheBounds)
{
    const grid_shape_case cases[] = {
        {"small body", {{1.0, 0.0, 2.0}, {9.0, 1.0, 12.0}}, 0.0f, 0.0f, 3, 4, 3.25f, 3.25f},
        // 13 spaced cells along x become 5 wider ones spanning the same 42.25 m.
        {"long body", {{0.5, 0.0, 0.5}, {40.5, 1.0, 2.0}}, 0.0f, 0.0f, 5, 1, 8.45f, 3.25f},
        {"negative corner", {{-4.0, 0.0, -0.1}, {-1.0, 1.0, 0.1}}, -6.5f, -3.25f, 2, 2, 3.25f, 3.25f},
        {"point", {{5.0, 0.0, 5.0}, {5.0, 0.0, 5.0}}, 3.25f, 3.25f, 1, 1, 3.25f, 3.25f},
        {"huge finite",
         {{-1.0e6, 0.0, 0.0}, {1.0e6, 0.0, 1.0}},
         -1000002.25f,
         -3.25f,
         5,
         2,
         400000.9f,
         3.25f},
    };
    for (const grid_shape_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const tilted_sea sea(0.0, 0.0, 0.0);
        sea_height_grid grid;
        grid.build(&sea, c.bounds);
        EXPECT_FALSE(grid.flat);
        EXPECT_FLOAT_EQ(grid.origin_x, c.origin_x);
        EXPECT_FLOAT_EQ(grid.origin_z, c.origin_z);
        EXPECT_EQ(grid.count_x, c.count_x);
        EXPECT_EQ(grid.count_z, c.count_z);
        EXPECT_NEAR(grid.cell_x, c.cell_x, std::abs(c.cell_x) * 1e-5f);
        EXPECT_NEAR(grid.cell_z, c.cell_z, 1e-5f);
        EXPECT_EQ(grid.points.size(), (c.count_x + 1) * (c.count_z + 1));
        EXPECT_EQ(grid.velocities.size(), grid.points.size());
        EXPECT_EQ(sea.calls, static_cast<int>(grid.points.size()));
        EXPECT_LE(sea.calls, 36);
        // The grid covers the bounds with the margin.
        EXPECT_LE(grid.origin_x, c.bounds.min.x - 0.25);
        EXPECT_GE(grid.origin_x + grid.count_x * grid.cell_x, c.bounds.max.x + 0.25 - 1e-3);
    }
}

TEST(SeaHeightGridBuild, PointsRunWithXOuterAndHeightsAreSampled)
{
    const tilted_sea sea(0.1, -0.2, 3.0);
    sea_height_grid grid;
    grid.build(&sea, {{1.0, 0.0, 2.0}, {9.0, 1.0, 12.0}});
    // Index a * (count_z + 1) + b holds (a * cell, h, b * cell).
    const vx_vec3d p = grid.points.at(2 * 5 + 3);
    EXPECT_DOUBLE_EQ(p.x, 6.5);
    EXPECT_DOUBLE_EQ(p.z, 9.75);
    EXPECT_NEAR(p.y, 0.1 * 6.5 - 0.2 * 9.75 + 3.0, 1e-6);
    EXPECT_FLOAT_EQ(grid.velocities.at(2 * 5 + 3).x, 6.5f);
    EXPECT_NEAR(grid.max_height, 0.1 * 9.75 + 3.0, 1e-5);
    EXPECT_NEAR(grid.min_height, -0.2 * 13.0 + 3.0, 1e-5);
}

TEST(SeaHeightGridQuery, TiltedSeaGivesItsPlane)
{
    const tilted_sea sea(0.1, -0.2, 3.0);
    sea_height_grid grid;
    grid.build(&sea, {{1.0, 0.0, 2.0}, {9.0, 1.0, 12.0}});
    vx_vec3 expected_normal{-0.1f, 1.0f, 0.2f};
    expected_normal.normalise();
    const vx_vec3d samples[] = {{0.3, 50.0, 0.2}, {4.0, 0.0, 4.0}, {5.5, -3.0, 11.9}, {9.74, 0.0, 12.99}};
    for (const vx_vec3d& point : samples)
    {
        SCOPED_TRACE(point.x);
        float height = -1.0f;
        vx_vec3 normal;
        vx_vec3 velocity;
        ASSERT_TRUE(height_grid_query(grid, point, height, normal, velocity));
        EXPECT_NEAR(height, 0.1 * point.x - 0.2 * point.z + 3.0, 1e-4);
        EXPECT_NEAR(normal.x, expected_normal.x, 1e-5f);
        EXPECT_NEAR(normal.y, expected_normal.y, 1e-5f);
        EXPECT_NEAR(normal.z, expected_normal.z, 1e-5f);
        EXPECT_FLOAT_EQ(velocity.z, 1.0f);
        float plain = -1.0f;
        ASSERT_TRUE(grid.height_at(point, plain));
        EXPECT_FLOAT_EQ(plain, height);
    }
}

TEST(SeaHeightGridQuery, PointsOnOrPastTheEdgeAreOutside)
{
    const tilted_sea sea(0.0, 0.0, 2.0);
    sea_height_grid grid;
    grid.build(&sea, {{1.0, 0.0, 2.0}, {9.0, 1.0, 12.0}});
    const vx_vec3d outside[] = {
        {0.0, 0.0, 5.0},  // dx = 0
        {5.0, 0.0, 0.0},  // dz = 0
        {9.75, 0.0, 5.0}, // dx = width
        {5.0, 0.0, 13.0}, // dz = depth
        {-1.0, 0.0, 5.0},
        {std::numeric_limits<double>::quiet_NaN(), 0.0, 5.0},
        {5.0, 0.0, std::numeric_limits<double>::infinity()},
    };
    for (const vx_vec3d& point : outside)
    {
        SCOPED_TRACE(point.x + point.z);
        float height = 7.0f;
        vx_vec3 normal{9.0f, 9.0f, 9.0f};
        vx_vec3 velocity{8.0f, 8.0f, 8.0f};
        EXPECT_FALSE(height_grid_query(grid, point, height, normal, velocity));
        EXPECT_EQ(height, 0.0f);
        EXPECT_EQ(normal, (vx_vec3{9.0f, 9.0f, 9.0f}));
        EXPECT_EQ(velocity, (vx_vec3{8.0f, 8.0f, 8.0f}));
        height = 7.0f;
        EXPECT_FALSE(grid.height_at(point, height));
        EXPECT_EQ(height, 0.0f);
    }
}

TEST(SeaHeightGridQuery, TriangleOfACellSplitsOnTheDiagonal)
{
    // A sea that differs at one corner so the two triangles give different heights.
    class bump_sea final : public vehicle_ocean
    {
    public:
        [[nodiscard]] ocean_surface_sample get_surface(const vx_vec3d& position) const override
        {
            const bool corner = position.x == 0.0 && position.z == 0.0;
            return {{position.x, corner ? 4.0 : 0.0, position.z}, {}, corner ? 4.0f : 0.0f};
        }
    };
    const bump_sea sea;
    sea_height_grid grid;
    grid.build(&sea, {{1.0, 0.0, 2.0}, {9.0, 1.0, 12.0}});
    ASSERT_EQ(grid.origin_x, 0.0f);
    ASSERT_EQ(grid.origin_z, 0.0f);
    // Cell (0, 0): fractions (0.9, 0.05) lie below the diagonal, in triangle k + 1 with the corner
    // (0, 0) at 4 m; (0.9, 0.2) lies above it, in triangle k, flat at 0.
    const float cell = grid.cell_x;
    EXPECT_EQ(grid.triangle_index_at({0.9 * cell, 0.0, 0.05 * cell}), 1);
    EXPECT_EQ(grid.triangle_index_at({0.9 * cell, 0.0, 0.2 * cell}), 0);
    // Cell (1, 2) of 4 along z: k = (1 * 4 + 2) * 2.
    EXPECT_EQ(grid.triangle_index_at({1.9 * cell, 0.0, 2.05 * cell}), 13);
    float height = 0.0f;
    ASSERT_TRUE(grid.height_at({0.9 * cell, 0.0, 0.05 * cell}, height));
    EXPECT_NEAR(height, 4.0 * 0.05, 1e-4);
    ASSERT_TRUE(grid.height_at({0.9 * cell, 0.0, 0.2 * cell}, height));
    EXPECT_NEAR(height, 0.0, 1e-5);
}

// The cell and diagonal rule by plain division, as a query must decide it.
std::int32_t divided_triangle(const sea_height_grid& grid, const vx_vec3d& point)
{
    const double dx = point.x - static_cast<double>(grid.origin_x);
    const double dz = point.z - static_cast<double>(grid.origin_z);
    if (!(dx > 0.0 && dx < static_cast<double>(grid.count_x) * grid.cell_x && dz > 0.0 &&
          dz < static_cast<double>(grid.count_z) * grid.cell_z))
        return -1;
    const auto i = std::min(static_cast<std::uint32_t>(dx / grid.cell_x), grid.count_x - 1);
    const auto j = std::min(static_cast<std::uint32_t>(dz / grid.cell_z), grid.count_z - 1);
    const auto k = static_cast<std::int32_t>((i * grid.count_z + j) * 2);
    const double fx = (dx - i * static_cast<double>(grid.cell_x)) / grid.cell_x;
    const double fz = (dz - j * static_cast<double>(grid.cell_z)) / grid.cell_z;
    return fx + fz >= 1.0 ? k : k + 1;
}

TEST(SeaHeightGridQuery, TrianglesAgreeWithTheDivisionOnEdgesAndDiagonals)
{
    // Plain cells, cells widened past the cell limit, and a grid far from the origin; points on
    // every cell edge and diagonal, a few units of the last place either side, and scattered.
    const tilted_sea sea(0.0, 0.0, 0.0);
    const std::vector<vx_aabbd> bounds{{{1.0, 0.0, 2.0}, {9.0, 1.0, 12.0}},
                                       {{-37.3, 0.0, -11.9}, {41.7, 1.0, 13.1}},
                                       {{20000.2, 0.0, -9000.7}, {20011.9, 1.0, -8971.3}}};
    for (const vx_aabbd& box : bounds)
    {
        sea_height_grid grid;
        grid.build(&sea, box);
        SCOPED_TRACE(grid.cell_x);
        std::vector<vx_vec3d> points;
        const double cx = grid.cell_x;
        const double cz = grid.cell_z;
        for (std::uint32_t i = 0; i <= grid.count_x; ++i)
        {
            for (std::uint32_t j = 0; j <= grid.count_z; ++j)
            {
                const double x = grid.origin_x + i * cx;
                const double z = grid.origin_z + j * cz;
                for (const double t : {0.0, 0.25, 0.5, 0.75, 0.999})
                {
                    points.push_back({x + t * cx, 0.0, z + (1.0 - t) * cz});
                    points.push_back({x + t * cx, 0.0, z});
                    points.push_back({x, 0.0, z + t * cz});
                }
            }
        }
        for (std::uint32_t n = 0; n < 4000; ++n)
        {
            const double u = std::fmod(n * 0.6180339887498949, 1.0);
            const double v = std::fmod(n * 0.7548776662466927, 1.0);
            points.push_back(
                {grid.origin_x + u * grid.count_x * cx, 0.0, grid.origin_z + v * grid.count_z * cz});
        }
        std::size_t checked = 0;
        for (const vx_vec3d& base : points)
        {
            vx_vec3d point = base;
            for (int step = 0; step < 4; ++step)
                point.x = std::nextafter(point.x, -1.0e300);
            for (int a = 0; a < 9; ++a, point.x = std::nextafter(point.x, 1.0e300))
            {
                vx_vec3d probe = point;
                for (int step = 0; step < 4; ++step)
                    probe.z = std::nextafter(probe.z, -1.0e300);
                for (int b = 0; b < 9; ++b, probe.z = std::nextafter(probe.z, 1.0e300))
                {
                    ASSERT_EQ(grid.triangle_index_at(probe), divided_triangle(grid, probe))
                        << probe.x << ", " << probe.z;
                    ++checked;
                }
            }
        }
        EXPECT_GT(checked, 300000u);
        // Cells set by hand after the build are divided by, not multiplied by the old reciprocal.
        grid.cell_x *= 1.5f;
        for (std::size_t n = 0; n < points.size(); n += 7)
            ASSERT_EQ(grid.triangle_index_at(points[n]), divided_triangle(grid, points[n]));
    }
}

TEST(SeaHeightGridFlat, QueriesIgnoreThePoint)
{
    const tilted_sea sea(0.0, 0.0, -1.5);
    sea_height_grid grid;
    grid.build(&sea, {{1.0, 0.0, 2.0}, {9.0, 1.0, 12.0}});
    grid.flat = true;
    grid.max_height = 2.5f;
    grid.flat_velocity = {1.0f, 0.0f, -1.0f};
    const vx_vec3d far_points[] = {{1.0e6, 0.0, -1.0e6}, {0.0, 0.0, 0.0}, {4.0, 0.0, 4.0}};
    for (const vx_vec3d& point : far_points)
    {
        float height = 0.0f;
        vx_vec3 normal;
        vx_vec3 velocity;
        ASSERT_TRUE(height_grid_query(grid, point, height, normal, velocity));
        EXPECT_EQ(height, 2.5f);
        EXPECT_EQ(normal, (vx_vec3{0.0f, 1.0f, 0.0f}));
        EXPECT_EQ(velocity, (vx_vec3{1.0f, 0.0f, -1.0f}));
        ASSERT_TRUE(grid.height_at(point, height));
        EXPECT_EQ(height, 2.5f);
    }
    // The next build clears the owner's flat switch.
    grid.build(&sea, {{1.0, 0.0, 2.0}, {9.0, 1.0, 12.0}});
    EXPECT_FALSE(grid.flat);
}

TEST(SeaHeightGridBuild, BoundsNotFiniteGiveAFlatSeaLoggedOnce)
{
    captured_log sink;
    rate_limited_log log(sink, 100, 1000);
    const tilted_sea sea(0.0, 0.0, 3.0);
    sea_height_grid grid;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const vx_aabbd bad[] = {
        {{nan, 0.0, 0.0}, {1.0, 1.0, 1.0}},
        {{0.0, 0.0, 0.0}, {1.0, 1.0, inf}},
        {{-inf, 0.0, 0.0}, {1.0, 1.0, 1.0}},
        {{0.0, 0.0, 0.0}, {1.0e300, 1.0, 1.0}},
    };
    for (const vx_aabbd& bounds : bad)
    {
        grid.build(&sea, bounds, &log);
        EXPECT_TRUE(grid.flat);
        float height = 1.0f;
        vx_vec3 normal;
        vx_vec3 velocity{5.0f, 5.0f, 5.0f};
        ASSERT_TRUE(height_grid_query(grid, {3.0, 0.0, 3.0}, height, normal, velocity));
        EXPECT_EQ(height, 0.0f);
        EXPECT_EQ(velocity, vx_vec3{});
    }
    EXPECT_EQ(sea.calls, 0);
    std::size_t lines = 0;
    for (std::size_t at = sink.lines.find('\n'); at != std::string::npos; at = sink.lines.find('\n', at + 1))
    {
        ++lines;
    }
    EXPECT_EQ(lines, 1u) << sink.lines;
    // A good build after it samples again.
    grid.build(&sea, {{1.0, 0.0, 2.0}, {9.0, 1.0, 12.0}}, &log);
    EXPECT_FALSE(grid.flat);
    EXPECT_EQ(grid.points.size(), 20u);
}

TEST(SeaHeightGridBuild, WithoutAnOceanTheSeaIsStillAtZero)
{
    sea_height_grid grid;
    grid.build(nullptr, {{1.0, 0.0, 2.0}, {9.0, 1.0, 12.0}});
    float height = 1.0f;
    vx_vec3 normal;
    vx_vec3 velocity{1.0f, 1.0f, 1.0f};
    ASSERT_TRUE(height_grid_query(grid, {4.0, 0.0, 4.0}, height, normal, velocity));
    EXPECT_EQ(height, 0.0f);
    EXPECT_NEAR(normal.y, 1.0f, 1e-6f);
    EXPECT_EQ(velocity, vx_vec3{});
}

TEST(SeaHeightGridBuild, RebuildKeepsTheBlockWhenTheCountIsTheSame)
{
    const tilted_sea sea(0.0, 0.0, 1.0);
    sea_height_grid grid;
    grid.build(&sea, {{1.0, 0.0, 2.0}, {9.0, 1.0, 12.0}});
    const vx_vec3d* block = &grid.points.at(0);
    const sea_grid_triangle* triangles = grid.triangles.data();
    grid.build(&sea, {{1.5, 0.0, 2.5}, {9.5, 1.0, 12.5}});
    EXPECT_EQ(&grid.points.at(0), block);
    EXPECT_EQ(grid.points.size(), 20u);
    EXPECT_EQ(grid.triangles.data(), triangles);
}

// One grid rebuilt over bounds of other sizes under other seas: every query reads this build's
// plane, whatever an earlier, larger or smaller, build left behind; a grid never built holds no
// triangles.
TEST(SeaHeightGridBuild, RebuildsOfOtherSizesReadOnlyTheirOwnSea)
{
    struct rebuild_case
    {
        const char* name;
        vx_aabbd bounds;
        std::uint32_t count_x;
        std::uint32_t count_z;
        double a;
        double b;
        double c;
    };
    const rebuild_case cases[] = {
        {"5 x 5 cells", {{-20.0, 0.0, -20.0}, {20.0, 1.0, 20.0}}, 5, 5, 0.1, -0.2, 3.0},
        {"1 x 1 cell", {{1.0, 0.0, 2.0}, {2.0, 1.0, 3.0}}, 1, 1, -0.3, 0.05, -1.0},
        {"5 x 4 cells", {{1.0, 0.0, 2.0}, {13.0, 1.0, 10.0}}, 5, 4, 0.0, 0.4, 0.5},
        {"5 x 5 cells again", {{-20.0, 0.0, -20.0}, {20.0, 1.0, 20.0}}, 5, 5, -0.05, 0.0, 2.0},
    };
    sea_height_grid grid;
    EXPECT_TRUE(grid.triangles.empty());
    for (const rebuild_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const tilted_sea sea(c.a, c.b, c.c);
        grid.build(&sea, c.bounds);
        ASSERT_EQ(grid.count_x, c.count_x);
        ASSERT_EQ(grid.count_z, c.count_z);
        ASSERT_EQ(grid.triangles.size(), grid.triangle_count());
        // A point in every cell's two triangles.
        for (std::uint32_t i = 0; i < grid.count_x; ++i)
        {
            for (std::uint32_t j = 0; j < grid.count_z; ++j)
            {
                for (const double share : {0.25, 0.75})
                {
                    const vx_vec3d point{grid.origin_x + (i + share) * grid.cell_x, 0.0,
                                         grid.origin_z + (j + share) * grid.cell_z};
                    float height = 0.0f;
                    ASSERT_TRUE(grid.height_at(point, height)) << i << ", " << j;
                    EXPECT_NEAR(height, c.a * point.x + c.b * point.z + c.c, 1e-4) << i << ", " << j;
                }
            }
        }
    }
}

} // namespace
