// Convex polygons: clipping to a half space, areas, random points.

#include "engine/core/math/polygon3d.h"
#include "engine/core/random.h"

#include <gtest/gtest.h>

namespace
{

// ---- polygons ------------------------------------------------------------------------------

polygon3d unit_square()
{
    polygon3d square;
    square.push({0, 0, 0});
    square.push({1, 0, 0});
    square.push({1, 1, 0});
    square.push({0, 1, 0});
    return square;
}

TEST(Polygon3d, ClipKeepsTheSideBelowThePlane)
{
    struct clip_case
    {
        vx_vec3d normal;
        double d;
        std::uint32_t corners;
        double area;
    };
    const clip_case cases[] = {
        {{0, 1, 0}, 0.25, 4, 0.25},
        {{0, -1, 0}, -0.25, 4, 0.75},
        {{0, 1, 0}, 2.0, 4, 1.0},
        {{0, 1, 0}, -1.0, 0, 0.0},
        // Diagonal cuts: a corner triangle, and the square less a corner.
        {{1, 1, 0}, 0.5, 3, 0.125},
        {{1, 1, 0}, 1.5, 5, 0.875},
        // A plane parallel to the square: a zero normal keeps everything (0 <= 0).
        {{0, 0, 1}, 0.0, 4, 1.0},
    };
    for (const clip_case& c : cases)
    {
        SCOPED_TRACE(c.area);
        const polygon3d clipped = polygon3d_clip_half_space(unit_square(), c.normal, c.d);
        EXPECT_EQ(clipped.count, c.corners);
        EXPECT_NEAR(polygon3d_area(clipped), c.area, 1e-12);
    }
}

TEST(Polygon3d, AreasOfTrianglesAndDegenerateShapes)
{
    EXPECT_NEAR(triangle3d_area({0, 0, 0}, {2, 0, 0}, {0, 3, 0}), 3.0, 1e-12);
    EXPECT_EQ(triangle3d_area({0, 0, 0}, {0, 0, 0}, {0, 3, 0}), 0.0);
    EXPECT_NEAR(triangle3d_area({0, 0, 0}, {1, 0, 0}, {2, 0, 0}), 0.0, 1e-12);
    polygon3d two;
    two.push({0, 0, 0});
    two.push({1, 1, 1});
    EXPECT_EQ(polygon3d_area(two), 0.0);
}

TEST(Polygon3d, RandomPointsLieInsideAndUseTheThreadGenerator)
{
    EXPECT_FALSE(polygon3d_random_point(polygon3d{}).has_value());
    polygon3d one;
    one.push({3, 4, 5});
    EXPECT_EQ(*polygon3d_random_point(one), (vx_vec3d{3, 4, 5}));

    random_seed(1);
    const polygon3d square = unit_square();
    double left_half = 0;
    for (int i = 0; i < 2000; ++i)
    {
        const vx_vec3d p = *polygon3d_random_point(square);
        ASSERT_GE(p.x, -1e-12);
        ASSERT_LE(p.x, 1 + 1e-12);
        ASSERT_GE(p.y, -1e-12);
        ASSERT_LE(p.y, 1 + 1e-12);
        ASSERT_EQ(p.z, 0.0);
        left_half += p.x < 0.5 ? 1 : 0;
    }
    // Uniform over the area, not over the two fan triangles' corners.
    EXPECT_NEAR(left_half / 2000.0, 0.5, 0.05);
    // The same seed gives the same points.
    random_seed(1);
    const vx_vec3d first = *polygon3d_random_point(square);
    random_seed(1);
    EXPECT_EQ(*polygon3d_random_point(square), first);
}

} // namespace
