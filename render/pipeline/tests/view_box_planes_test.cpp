// The orthographic view box: its six planes, the box test, the corner of three planes and the
// debug drawing's quads and lines.

#include "engine/core/vx_debug_drawer.h"
#include "engine/platform/gpu/vx_camera.h"
#include "render/pipeline/view_box_planes.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Stands in for a real drawer and records what the test needs: the first corner and the colour of
// each quad, and the colour of each line. Box calls are ignored, so they would not show in any
// count.
class recording_drawer final : public vx_debug_drawer
{
public:
    void draw_quad(const vx_mat4d&, const vx_vec3d& a, const vx_vec3d&, const vx_vec3d&, const vx_vec3d&,
                   const vx_color& colour) override
    {
        quads.push_back(a);
        quad_colours.push_back(colour);
    }
    void draw_box_min_max(const vx_mat4d&, const vx_vec3d&, const vx_vec3d&, const vx_color&) override {}
    void draw_line(const vx_mat4d&, const vx_vec3d&, const vx_vec3d&, const vx_color& colour) override
    {
        line_colours.push_back(colour);
    }

    std::vector<vx_vec3d> quads;
    std::vector<vx_color> quad_colours;
    std::vector<vx_color> line_colours;
};

// Sets no transform, so the view box lies along the world axes: x from -2 to 2, y from -3 to 3, z
// from 1 to 10. The unequal extents make a mix-up of axes visible.
vx_camera_orthographic origin_camera()
{
    vx_camera_orthographic camera;
    camera.near_plane = 1.0f;
    camera.far_plane = 10.0f;
    camera.set_extents(-2.0f, 2.0f, -3.0f, 3.0f);
    return camera;
}

// The normals point into the box, and a point p is inside a plane when dot(normal, p) is at least
// its distance. The far plane {0, 0, -1} with -10 thus means z <= 10. The order is near, far, top,
// right, bottom, left.
TEST(ViewBoxPlanes, PlanesOfACameraAtTheOrigin)
{
    view_box_planes box;
    camera_view_box_planes(box, origin_camera());
    const struct
    {
        vx_vec3 normal;
        double distance;
    } expected[] = {{{0, 0, 1}, 1},   {{0, 0, -1}, -10}, {{0, -1, 0}, -3},
                    {{-1, 0, 0}, -2}, {{0, 1, 0}, -3},   {{1, 0, 0}, -2}};
    for (std::size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(box.planes[i].normal, expected[i].normal) << i;
        EXPECT_DOUBLE_EQ(box.planes[i].distance, expected[i].distance) << i;
    }
}

// A box is rejected only when it lies wholly behind one plane. For x from 2.5 to 3 the best value
// against the right plane is -2.5, below -2, so it is out; a box from 1 to 5 still reaches -1 and
// stays.
TEST(ViewBoxPlanes, BoxTestAndCorners)
{
    view_box_planes box;
    camera_view_box_planes(box, origin_camera());
    const struct
    {
        vx_aabbd box;
        bool inside;
    } cases[] = {
        {{{-1, -1, 2}, {1, 1, 3}}, true},
        // Straddling the right plane.
        {{{1, -1, 2}, {5, 1, 3}}, true},
        // Wholly behind the right plane, inside every other.
        {{{2.5, -1, 2}, {3, 1, 3}}, false},
        {{{-1, -1, -5}, {1, 1, 0.5}}, false},
    };
    for (const auto& test : cases)
        EXPECT_EQ(box.contains_box(test.box), test.inside) << test.box.min.x;
    // Left, top and near meet where x = -2, y = 3 and z = 1.
    EXPECT_EQ(plane_intersection_point(box.planes[5], box.planes[2], box.planes[0]), vx_vec3d(-2, 3, 1));
    EXPECT_EQ(plane_intersection_point(box.planes[3], box.planes[4], box.planes[1]), vx_vec3d(2, -3, 10));
    // Parallel planes share no single point, and the function answers with the origin. A caller
    // cannot tell this from a real corner at the origin.
    const vx_plane parallel[] = {{1.0, {0, 0, 1}}, {2.0, {0, 0, 1}}, {3.0, {0, 0, -1}}};
    EXPECT_EQ(plane_intersection_point(parallel[0], parallel[1], parallel[2]), vx_vec3d(0, 0, 0));
}

TEST(ViewBoxPlanes, DebugDrawingHasTwoOutlinesTwelveSlicesAndFourEdges)
{
    view_box_planes box;
    camera_view_box_planes(box, origin_camera());
    recording_drawer drawer;
    box.draw_debug(drawer);
    // The 14 quads are 2 outlines followed by 12 slices. The ASSERT protects the fixed indices up
    // to 13 used below.
    ASSERT_EQ(drawer.quads.size(), 14u);
    EXPECT_EQ(drawer.quad_colours[0], vx_color(255, 0, 255, 255));
    EXPECT_EQ(drawer.quad_colours[1], vx_color(255, 0, 255, 255));
    for (std::size_t i = 2; i < 14; ++i)
        EXPECT_EQ(drawer.quad_colours[i], vx_color(100, 0, 100, 100)) << i;
    // The first quad starts at c2 (left, bottom, near); the last slice at t = 0.8649756.
    EXPECT_EQ(drawer.quads[0], vx_vec3d(-2, -3, 1));
    // Slices are placed by a fraction t from near to far: 1 + 9 * 0.8649756 is about 8.785, short
    // of the far plane at 10.
    EXPECT_NEAR(drawer.quads[13].z, 1.0 + 9.0 * 0.8649756, 1e-5);
    EXPECT_EQ(drawer.line_colours.size(), 4u);
}

} // namespace
