/*
 * Checks the table of partial surface outlines, first against a few known corners and then by
 * geometric rules applied to each code from 9 to 66. The rules rebuild nothing: they measure
 * whether the stored corners, normal and inset corners agree with one another. Distance to an edge
 * has no sign, so the rim width and the inner side are tested separately. The last test calls
 * polygon_inset_corner directly with points in a straight line.
 */
#include "definitions/geometry/surface_shape_polygon.h"
#include "engine/core/math/vx_vec.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

namespace
{

constexpr float rim = 0.004518f;
// Single-precision rounding of values near 0.125.
constexpr float close = 2e-6f;

// A tolerance of 0 demands equal values, which is used for corners that are stored and not
// computed.
void expect_near(const vx_vec3& actual, const vx_vec3& expected, float tolerance, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// Distance of p from the line through a and b.
float line_distance(const vx_vec3& p, const vx_vec3& a, const vx_vec3& b)
{
    // The cross product's length is the area of the parallelogram on p - a and d, and dividing by
    // the base d leaves the height. The points a and b must differ, or this becomes 0 / 0.
    const vx_vec3 d = b - a;
    return vx_vec3_cross(p - a, d).length() / d.length();
}

TEST(SurfaceShapeTable, OffsetIsTheStoredConstant)
{
    EXPECT_EQ(std::bit_cast<std::uint32_t>(surface_inset_offset), 0xBB940BBBu);
}

TEST(SurfaceShapeTable, SpecialCodesAreEmpty)
{
    for (std::int32_t shape = 0; shape <= 8; ++shape)
    {
        const surface_shape_polygon& entry = surface_shape_table()[static_cast<std::size_t>(shape)];
        EXPECT_EQ(entry.count, 0u) << shape;
        EXPECT_EQ(entry.normal, vx_vec3()) << shape;
        for (std::size_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ(entry.corners[i], vx_vec3()) << shape;
            EXPECT_EQ(entry.inset_corners[i], vx_vec3()) << shape;
        }
    }
}

TEST(SurfaceShapeTable, KnownInsetCorners)
{
    struct corner_case
    {
        std::int32_t shape;
        std::size_t corner;
        vx_vec3 position;
        vx_vec3 inset;
    };
    // Code 10 shows both cases. At its right-angled corner 0 each edge simply moves in by the rim:
    // -0.125 + 0.004518 = -0.120482. At corner 2 the slanted edge x + 2z = -0.125 moves to
    // -0.1351026, and with x = -0.120482 that leaves z = -0.0073103.
    const corner_case cases[] = {
        {10, 0, {-0.125f, 0.125f, -0.125f}, {-0.120482f, 0.125f, -0.120482f}},
        {10, 1, {0.125f, 0.125f, -0.125f}, {0.1058615f, 0.125f, -0.120482f}},
        {10, 2, {-0.125f, 0.125f, 0.0f}, {-0.120482f, 0.125f, -0.0073103f}},
        {9, 0, {-0.125f, 0.125f, -0.125f}, {-0.120482f, 0.125f, -0.120482f}},
        {9, 2, {0.125f, 0.125f, 0.0f}, {0.120482f, 0.125f, -0.0027923f}},
    };
    for (const corner_case& c : cases)
    {
        const surface_shape_polygon& entry = surface_shape_table()[static_cast<std::size_t>(c.shape)];
        EXPECT_EQ(entry.count, c.shape == 10 ? 3u : 4u);
        expect_near(entry.corners[c.corner], c.position, 0.0f, "corner");
        expect_near(entry.inset_corners[c.corner], c.inset, 2e-6f, "inset");
    }
    const surface_shape_polygon& ten = surface_shape_table()[10];
    EXPECT_EQ(ten.corners[3], vx_vec3());
    EXPECT_EQ(ten.inset_corners[3], vx_vec3());
}

// Every outline lies on the voxel surface, in the plane of its stored normal, runs clockwise seen
// from the normal's side, and its inset corners sit one rim width inside both edges.
TEST(SurfaceShapeTable, OutlinesAreConsistent)
{
    for (std::int32_t shape = 9; shape < surface_shape_table_size; ++shape)
    {
        SCOPED_TRACE(shape);
        const surface_shape_polygon& entry = surface_shape_table()[static_cast<std::size_t>(shape)];
        // Has to stop the test on failure, since n is used below as a divisor and as an array
        // bound.
        ASSERT_TRUE(entry.count == 3 || entry.count == 4);
        const std::uint32_t n = entry.count;
        EXPECT_NEAR(entry.normal.length(), 1.0f, 1e-6f);
        const vx_vec3 winding =
            vx_vec3_cross(entry.corners[1] - entry.corners[0], entry.corners[2] - entry.corners[0]);
        EXPECT_LT(winding.dot(entry.normal), 0.0f);
        for (std::uint32_t i = 0; i < n; ++i)
        {
            const vx_vec3& corner = entry.corners[i];
            const float largest =
                std::fmax(std::fabs(corner.x), std::fmax(std::fabs(corner.y), std::fabs(corner.z)));
            // A largest coordinate of exactly 0.125 puts the corner on the surface of the voxel
            // cube, neither inside nor outside it.
            EXPECT_EQ(largest, 0.125f) << "corner " << i;
            EXPECT_NEAR((corner - entry.corners[0]).dot(entry.normal), 0.0f, 1e-6f) << "corner " << i;

            // Adding n before subtracting keeps the unsigned value from wrapping. For i = 0 and n
            // = 3 this gives 2, while (0 - 1) % 3 on 32-bit unsigned values would give 0.
            const vx_vec3& previous = entry.corners[(i + n - 1) % n];
            const vx_vec3& next = entry.corners[(i + 1) % n];
            const vx_vec3& inset = entry.inset_corners[i];
            EXPECT_NEAR((inset - corner).dot(entry.normal), 0.0f, close) << "inset " << i;
            EXPECT_NEAR(line_distance(inset, previous, corner), rim, close) << "inset " << i;
            EXPECT_NEAR(line_distance(inset, corner, next), rim, close) << "inset " << i;
            // Inside: on the inner side of every edge (clockwise about the normal).
            for (std::uint32_t e = 0; e < n; ++e)
            {
                // All edges are tried, not just the two that meet at the corner, so an inset
                // pushed out across the opposite edge would also be caught.
                const vx_vec3& a = entry.corners[e];
                const vx_vec3& b = entry.corners[(e + 1) % n];
                EXPECT_LT(vx_vec3_cross(b - a, inset - a).dot(entry.normal), 0.0f)
                    << "inset " << i << " edge " << e;
            }
        }
        for (std::uint32_t i = n; i < 4; ++i)
        {
            EXPECT_EQ(entry.corners[i], vx_vec3());
            EXPECT_EQ(entry.inset_corners[i], vx_vec3());
        }
    }
}

TEST(SurfaceShapePolygon, ParallelEdgesMeetFarAway)
{
    const vx_vec3 inset = polygon_inset_corner({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f},
                                               surface_inset_offset);
    // The three points give no plane; the meeting point is the far marker in some frame.
    EXPECT_GT(std::fabs(inset.x) + std::fabs(inset.y) + std::fabs(inset.z), 1e30f);
}

} // namespace
