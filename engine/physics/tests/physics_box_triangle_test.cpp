// The box-triangle routine on its own, in the box's frame, against distances worked out by hand:
// the box's core is 0.26 x 0.11 x 0.16 (half extents), its margin 0.04.

#include "engine/physics/vx_physics_box_triangle.h"

#include <LinearMath/btMatrix3x3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace
{

const btVector3 box_core(0.26, 0.11, 0.16);
constexpr btScalar box_margin = 0.04;

struct box_triangle_case
{
    const char* name;
    btVector3 corners[3];
    btScalar triangle_margin;
    int points;        // how many the routine gives
    btVector3 normal;  // every point's
    btScalar distance; // every point's (faces level with each other, or a single point)
};

void PrintTo(const box_triangle_case& c, std::ostream* out)
{
    *out << c.name;
}

// A large level triangle at height y, wound either way.
box_triangle_case level_triangle(const char* name, btScalar y, bool flipped, int points, btScalar distance)
{
    box_triangle_case c{name,
                        {btVector3(-10, y, -10), btVector3(-10, y, 20), btVector3(20, y, -10)},
                        0,
                        points,
                        btVector3(0, 1, 0),
                        distance};
    if (flipped)
    {
        std::swap(c.corners[1], c.corners[2]);
    }
    return c;
}

class PhysicsBoxTriangleTest : public ::testing::TestWithParam<box_triangle_case>
{
};

TEST_P(PhysicsBoxTriangleTest, PointsHaveTheNormalAndDepthOfTheNearestFeatures)
{
    const box_triangle_case& c = GetParam();
    const vx_box_triangle_contacts found =
        vx_box_triangle_collide(box_core, box_margin, c.corners, c.triangle_margin, 0.02);
    ASSERT_EQ(found.count, c.points);
    if (c.points == 0)
    {
        return;
    }
    for (int i = 0; i < found.count; ++i)
    {
        const vx_box_triangle_contact& p = found.points[static_cast<std::size_t>(i)];
        EXPECT_LT(p.normal.angle(c.normal), 1e-6) << i;
        EXPECT_NEAR(p.distance, c.distance, 1e-9) << i;
        // The point on the triangle is on its (grown) surface: within its margin of its plane.
        const btVector3 face = (c.corners[1] - c.corners[0]).cross(c.corners[2] - c.corners[0]).normalized();
        EXPECT_LE(std::fabs((p.point_on_triangle - c.corners[0]).dot(face)), c.triangle_margin + 1e-9) << i;
        // The point on the box is on its rounded surface: its margin from the core.
        btVector3 on_box = p.point_on_triangle + p.normal * p.distance;
        btVector3 clamped = on_box;
        clamped.setMax(-box_core);
        clamped.setMin(box_core);
        EXPECT_NEAR(on_box.distance(clamped), box_margin, 1e-6) << i;
    }
}

// The box's lowest core face is at y = -0.11, its lowest surface at -0.15.
const btScalar apart_y = 0.03;
const btScalar apart_z = 0.035;

INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsBoxTriangleTest,
    ::testing::Values(
        // The bottom face's four core corners, 1 cm in.
        level_triangle("face_on_a_large_triangle", -0.14, false, 4, -0.01),
        level_triangle("face_on_a_triangle_wound_the_other_way", -0.14, true, 4, -0.01),
        // Cores overlapping: deeper than the margins.
        level_triangle("sunk_past_the_margins", -0.08, false, 4, -0.07),
        level_triangle("apart_within_reach", -0.16, false, 4, 0.01),
        level_triangle("apart_out_of_reach", -0.18, false, 0, 0),
        // Triangle margin 0.02: its surface 2 cm over its plane.
        box_triangle_case{"triangle_margin",
                          {btVector3(-10, -0.16, -10), btVector3(-10, -0.16, 20), btVector3(20, -0.16, -10)},
                          0.02,
                          4,
                          btVector3(0, 1, 0),
                          -0.01},
        // A small triangle under one corner: the face clipped to it.
        box_triangle_case{
            "face_over_a_corner_of_a_small_triangle",
            {btVector3(0.2, -0.14, 0.1), btVector3(0.2, -0.14, 0.5), btVector3(0.6, -0.14, 0.1)},
            0,
            4,
            btVector3(0, 1, 0),
            -0.01},
        // A steep spike whose tip is 1 cm into the bottom face: the box's face is the reference.
        box_triangle_case{"spike_into_the_face",
                          {btVector3(0.05, -0.14, 0.02), btVector3(-0.3, -1, 0.2), btVector3(0.3, -1, -0.2)},
                          0,
                          1,
                          btVector3(0, 1, 0),
                          -0.01},
        // Below a triangle's edge but beside it: the core's bottom edge nearest the triangle's edge,
        // slantwise.
        box_triangle_case{"beside_an_edge",
                          {btVector3(-1, -0.11 - apart_y, -0.16 - apart_z),
                           btVector3(1, -0.11 - apart_y, -0.16 - apart_z), btVector3(0, -0.11 - apart_y, -2)},
                          0,
                          1,
                          btVector3(0, apart_y, apart_z).normalized(),
                          std::sqrt(apart_y* apart_y + apart_z * apart_z) - box_margin},
        box_triangle_case{"without_area",
                          {btVector3(-1, -0.14, 0), btVector3(0, -0.14, 0), btVector3(1, -0.14, 0)},
                          0,
                          0,
                          btVector3(0, 1, 0),
                          0}),
    [](const auto& info) { return std::string(info.param.name); });

// A box turned about z on a level triangle: as deep as its lowest core edge and its margin reach.
TEST(PhysicsBoxTriangle, TurnedBoxIsAsDeepAsItsLowestCoreEdgeAndMargin)
{
    for (const btScalar angle : {0.3, -0.3, 1.2})
    {
        const btMatrix3x3 turn(btQuaternion(btVector3(0, 0, 1), angle));
        const btVector3 up = turn.transpose() * btVector3(0, 1, 0); // world up in the box's frame
        const btScalar core_reach = std::fabs(up.x()) * box_core.x() + std::fabs(up.y()) * box_core.y() +
                                    std::fabs(up.z()) * box_core.z();
        // The ground 1 cm higher than the rounded lowest edge.
        const btScalar ground = -(core_reach + box_margin) + 0.01;
        btVector3 corners[3] = {btVector3(-10, ground, -10), btVector3(-10, ground, 20),
                                btVector3(20, ground, -10)};
        for (btVector3& corner : corners)
        {
            corner = turn.transpose() * corner;
        }
        const vx_box_triangle_contacts found =
            vx_box_triangle_collide(box_core, box_margin, corners, 0, 0.02);
        ASSERT_GE(found.count, 1) << angle;
        btScalar deepest = BT_LARGE_FLOAT;
        for (int i = 0; i < found.count; ++i)
        {
            EXPECT_LT(found.points[static_cast<std::size_t>(i)].normal.angle(up), 1e-6) << angle;
            deepest = std::min(deepest, found.points[static_cast<std::size_t>(i)].distance);
        }
        EXPECT_NEAR(deepest, -0.01, 1e-9) << angle;
    }
}

} // namespace
