// Tread loops: rows of tracked wheels, their outline and the link count.

#include "vehicle/bodies/c_vehicle_tread_loop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

// Builds a wheel whose axle runs along x and whose in-plane axes are z and then y, so a grid
// position (0, 3, 4) becomes the outline point (4, 3). The tag strides of 4096, 64 and 1 keep the
// pointers distinct while the y and z of two wheels differ by less than 64.
vehicle_tread_wheel tread_wheel(const vx_vec3i& position, std::uint32_t type = 1, float link = 1.25f,
                                const vx_vec3i& axle = {1, 0, 0})
{
    vehicle_tread_wheel wheel;
    // A distinct, never dereferenced tag per position.
    wheel.wheel = reinterpret_cast<c_scene_vehicle_component_base*>(static_cast<std::uintptr_t>(
        0x1000 + (position.x + 64) * 4096 + (position.y + 64) * 64 + position.z + 64));
    wheel.position = position;
    wheel.axle = axle;
    wheel.x_axis = {0, 0, 1};
    wheel.y_axis = {0, 1, 0};
    wheel.wheel_type = type;
    wheel.link_length = link;
    return wheel;
}

// Copies into the ring array the builder takes, so that the cases can be written as brace lists.
vx_ring_array<vehicle_tread_wheel> wheel_list(const std::vector<vehicle_tread_wheel>& wheels)
{
    vx_ring_array<vehicle_tread_wheel> list;
    for (const vehicle_tread_wheel& wheel : wheels)
    {
        list.push_back(wheel);
    }
    return list;
}

// An empty loop_points means that the wheels must give no loop at all.
struct row_case
{
    const char* name;
    std::vector<vehicle_tread_wheel> wheels;
    // Outline point count of each loop, in loop order.
    std::vector<std::uint32_t> loop_points;
};

// A row needs two wheels that share type, axle direction and plane, so in the mixed-type case the
// two wheels of type 1 pair up and the lone type 2 gives nothing. A wheel on the line between two
// others stays in the outline. One strictly inside is dropped: at height 2 the triangle spans 1 to
// 7, and the point (4, 2) lies within it.
TEST(TreadLoopBuild, WheelsFormRowsByTypeAxesAndPlane)
{
    const row_case cases[] = {
        {"two wheels", {tread_wheel({0, 0, 0}), tread_wheel({0, 0, 8})}, {2}},
        {"three collinear", {tread_wheel({0, 0, 0}), tread_wheel({0, 0, 4}), tread_wheel({0, 0, 8})}, {3}},
        {"different wheel types",
         {tread_wheel({0, 0, 0}, 1), tread_wheel({0, 0, 8}, 2), tread_wheel({0, 0, 4}, 1)},
         {2}},
        {"opposite axles", {tread_wheel({0, 0, 0}), tread_wheel({0, 0, 8}, 1, 1.25f, {-1, 0, 0})}, {}},
        {"another plane", {tread_wheel({0, 0, 0}), tread_wheel({4, 0, 8})}, {}},
        {"interior point dropped",
         {tread_wheel({0, 0, 0}), tread_wheel({0, 0, 8}), tread_wheel({0, 8, 4}), tread_wheel({0, 2, 4})},
         {3}},
        {"single wheel", {tread_wheel({0, 0, 0})}, {}},
    };
    for (const row_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        vx_ring_array<vx_owned_ptr<c_vehicle_tread_loop>> loops;
        build_tread_loops(wheel_list(c.wheels), {}, loops);
        // Stops the case on a wrong loop count, since loop_points is indexed by loop below.
        ASSERT_EQ(loops.size(), c.loop_points.size());
        for (std::uint32_t i = 0; i < loops.size(); ++i)
        {
            const c_vehicle_tread_loop& loop = *loops.at(i);
            EXPECT_EQ(loop.wheels.size(), c.loop_points[i]);
            EXPECT_EQ(loop.hull_points.size(), c.loop_points[i]);
            EXPECT_EQ(loop.vertex_frames.size(), c.loop_points[i]);
            EXPECT_EQ(loop.edge_link_counts.size(), c.loop_points[i]);
        }
    }
}

TEST(TreadLoopBuild, TwoWheelsGoAroundBothWays)
{
    vx_ring_array<vx_owned_ptr<c_vehicle_tread_loop>> loops;
    build_tread_loops(wheel_list({tread_wheel({0, 0, 0}), tread_wheel({0, 0, 8})}), {0.0f, 0.0f, 1.0f},
                      loops);
    ASSERT_EQ(loops.size(), 1u);
    const c_vehicle_tread_loop& loop = *loops.at(0);
    // Twice the 2 m between the wheels.
    EXPECT_FLOAT_EQ(loop.perimeter, 4.0f);
    // Outline points are in voxels along x_axis and y_axis, here z and y.
    EXPECT_EQ(loop.hull_points.at(1), (std::array<std::int32_t, 2>{8, 0}));
    // The run out and the run back share one line, so only their opposite normals tell them apart.
    EXPECT_FLOAT_EQ(loop.edge_normals_2d.at(0)[1], 1.0f);
    EXPECT_FLOAT_EQ(loop.edge_normals_2d.at(1)[1], -1.0f);
    // Positions are metres relative to the centre passed in: 0 * 0.25 - 1 = -1 and 8 * 0.25 - 1 =
    // 1.
    EXPECT_DOUBLE_EQ(loop.vertex_positions.at(0).z, -1.0);
    EXPECT_DOUBLE_EQ(loop.vertex_positions.at(1).z, 1.0);
    // With two wheels the tread turns half a circle at each.
    EXPECT_NEAR(loop.vertex_angles.at(0), 3.14159265f, 1e-5f);
    // 4 / 1.25 = 3.2 links, and floor(3.2 + 0.5) = 3.
    EXPECT_EQ(loop.link_count_plus_8, 3 + 8);
}

TEST(TreadLoopBuild, LinkCountRoundsAndScales)
{
    struct link_case
    {
        const char* name;
        float link_length;
        std::int32_t links;
        // Links times length over perimeter: 3 / 1.25 = 2.4 rounds to 2 links, which cover 2.5 m
        // of the 3 m. A length that is not above 0 gives no links and a scale of 1.
        float scale;
    };
    // Points (0, 0), (4, 0), (0, 3) in the plane: edges of 4, 5 and 3 voxels, 3 m around.
    const link_case cases[] = {
        {"3 m with 1.25", 1.25f, 2, 2.0f * 1.25f / 3.0f},
        {"3 m with 1.0", 1.0f, 3, 1.0f},
        {"zero length", 0.0f, 0, 1.0f},
        {"negative length", -1.0f, 0, 1.0f},
        {"not a number", std::nanf(""), 0, 1.0f},
    };
    for (const link_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        vx_ring_array<vx_owned_ptr<c_vehicle_tread_loop>> loops;
        // Only the first wheel carries the case's length and the others keep 1.25, so the expected
        // counts also show that the first wheel decides.
        build_tread_loops(wheel_list({tread_wheel({0, 0, 0}, 1, c.link_length), tread_wheel({0, 0, 4}),
                                      tread_wheel({0, 3, 0})}),
                          {}, loops);
        ASSERT_EQ(loops.size(), 1u);
        const c_vehicle_tread_loop& loop = *loops.at(0);
        EXPECT_FLOAT_EQ(loop.perimeter, 3.0f);
        EXPECT_EQ(loop.link_count_plus_8, c.links + 8);
        EXPECT_NEAR(loop.link_scale, c.scale, 1e-6f);
        // Dividing an edge by a length of 0 or NaN would leave an infinity or NaN here.
        for (const float along : loop.edge_link_counts)
        {
            EXPECT_TRUE(std::isfinite(along));
        }
    }
}

TEST(TreadLoopBuild, PerimeterOfThreePointOneMetres)
{
    // 3.1 m with 1.25 m links: floor(2.48 + 0.5) = 2 links, scale 2.5 / 3.1, 10 with the 8.
    // Two wheels 6.2 voxels apart are not possible on the grid; a link length scaled by 3 / 3.1
    // on the 3 m triangle gives the same ratio.
    vx_ring_array<vx_owned_ptr<c_vehicle_tread_loop>> loops;
    // About 1.2097 m, so 3 / 1.2097 = 2.48 links, the same as 3.1 / 1.25.
    const float link = 1.25f * 3.0f / 3.1f;
    build_tread_loops(
        wheel_list({tread_wheel({0, 0, 0}, 1, link), tread_wheel({0, 0, 4}), tread_wheel({0, 3, 0})}), {},
        loops);
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_EQ(loops.at(0)->link_count_plus_8, 10);
    EXPECT_NEAR(loops.at(0)->link_scale, 2.0f * 1.25f / 3.1f, 1e-5f);
    EXPECT_NEAR(loops.at(0)->link_scale, 0.806f, 1e-3f);
}

TEST(TreadLoopBuild, RebuildReplacesTheLoops)
{
    vx_ring_array<vx_owned_ptr<c_vehicle_tread_loop>> loops;
    const auto wheels = wheel_list({tread_wheel({0, 0, 0}), tread_wheel({0, 0, 8})});
    build_tread_loops(wheels, {}, loops);
    // The same list goes in again; appending instead of replacing would leave two loops.
    build_tread_loops(wheels, {}, loops);
    EXPECT_EQ(loops.size(), 1u);
}

} // namespace
