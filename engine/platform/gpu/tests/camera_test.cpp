/*
 * Checks how the perspective and orthographic cameras turn their settings into matrices, screen
 * rays and screen positions. A test builds its own cameras, sets a transform or lens and calls
 * update before reading results; only the fresh-camera test leaves update out, to show the state
 * before it. Expected values are worked out from the default lens or from small hand-picked
 * numbers. The last test passes the state of one camera kind to the other with assign.
 */
#include "engine/platform/gpu/vx_camera.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

void expect_near(const vx_vec3& a, const vx_vec3& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

} // namespace

TEST(Camera, FreshCameraHasIdentityMatricesAndZeroRay)
{
    vx_camera_perspective camera;
    EXPECT_EQ(camera.view_projection, vx_mat4());
    EXPECT_EQ(camera.axis_z, vx_vec3());
    EXPECT_FLOAT_EQ(camera.near_plane, 0.1f);
    EXPECT_FLOAT_EQ(camera.far_plane, 1024.0f);
    vx_ray ray;
    // No update has run, so the axes are still zero and even the centre ray gets no direction.
    camera.screen_ray({0.5f, 0.5f}, ray, 1.0f);
    EXPECT_EQ(ray.direction, vx_vec3());
}

TEST(Camera, PerspectiveProjectionElements)
{
    vx_camera_perspective camera;
    camera.update(1.0f);
    const float t = std::tan(0.5f);
    // The default field of view is 1 radian, so its half gives tan(0.5) = 0.5463 and a scale of
    // about 1.8305.
    EXPECT_NEAR(camera.projection[0], 1.0f / t, 1e-5f);
    EXPECT_NEAR(camera.projection[5], 1.0f / t, 1e-5f);
    EXPECT_NEAR(camera.projection[10], -(0.1f + 1024.0f) / (1024.0f - 0.1f), 1e-6f);
    EXPECT_NEAR(camera.projection[14], -(2.0f * 1024.0f * 0.1f) / (1024.0f - 0.1f), 1e-6f);
    EXPECT_EQ(camera.projection[11], -1.0f);
    EXPECT_EQ(camera.projection[15], 0.0f);
    // Together with the six elements checked above, these ten cover the whole matrix.
    for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 12, 13})
    {
        EXPECT_EQ(camera.projection[i], 0.0f) << i;
    }
    camera.update(2.0f);
    // Doubling the aspect halves the horizontal scale, to about 0.915.
    EXPECT_NEAR(camera.projection[0], 1.0f / (2.0f * t), 1e-5f);
}

TEST(Camera, PerspectiveRaysFromTheEye)
{
    vx_camera_perspective camera;
    camera.transform.set_translation({1.0, 2.0, 3.0});
    camera.update(1.0f);
    vx_ray ray;
    camera.screen_ray({0.0f, 0.0f}, ray, 1.0f);
    EXPECT_EQ(ray.origin, vx_vec3d(1.0, 2.0, 3.0));
    expect_near(ray.direction, {0.0f, 0.0f, 1.0f});

    // y grows downwards: the top of the screen tilts towards +axis_y.
    camera.screen_ray({0.0f, -1.0f}, ray, 1.0f);
    const float t = std::tan(0.5f);
    vx_vec3 expected{0.0f, t, 1.0f};
    expected.normalise();
    expect_near(ray.direction, expected);
    EXPECT_GT(ray.direction.y, 0.0f);
}

TEST(Camera, OrthographicMapsTheExtentsAndCastsParallelRays)
{
    vx_camera_orthographic camera;
    camera.transform.set_translation({5.0, 0.0, 0.0});
    camera.update(0.0f);
    EXPECT_FLOAT_EQ(camera.projection[0], 1.0f);
    EXPECT_FLOAT_EQ(camera.projection[5], 1.0f);
    EXPECT_FLOAT_EQ(camera.projection[15], 1.0f);
    vx_ray ray;
    camera.screen_ray({1.0f, 1.0f}, ray, 0.0f);
    // Parallel rays differ in origin, not in direction: with the default extents of -1 to 1, the
    // corner moves the origin from x 5 to 6 and from y 0 to 1.
    EXPECT_EQ(ray.origin, vx_vec3d(6.0, 1.0, 0.0));
    EXPECT_EQ(ray.direction, vx_vec3(0.0f, 0.0f, 1.0f));

    camera.set_extents(0.0f, 100.0f, 0.0f, 50.0f);
    camera.update(0.0f);
    // The offset is -(right + left) / (right - left), here -(100 + 0) / (100 - 0) = -1.
    EXPECT_FLOAT_EQ(camera.projection[12], -1.0f);
    EXPECT_FLOAT_EQ(camera.projection[13], -1.0f);
    camera.screen_ray({-1.0f, 1.0f}, ray, 0.0f);
    // Screen x -1 is the left extent (0, plus the camera's 5) and y +1 is the top one (50); y is
    // not turned over as it is for the perspective ray.
    EXPECT_EQ(ray.origin, vx_vec3d(5.0, 50.0, 0.0));
}

TEST(Camera, WorldToScreenProjectsAndPutsPointsBehindOffScreen)
{
    vx_camera_orthographic ortho;
    ortho.update(0.0f);
    // Identity view and default extents: x and y map unchanged.
    const vx_vec2 p = ortho.world_to_screen({0.5, -0.25, -3.0});
    EXPECT_FLOAT_EQ(p.x, 0.5f);
    EXPECT_FLOAT_EQ(p.y, -0.25f);

    vx_camera_perspective camera;
    camera.update(1.0f);
    // Along the viewing direction (+axis_z) the point is in front and lands in the middle.
    const vx_vec2 front = camera.world_to_screen({1.0, 0.0, 10.0});
    const vx_vec2 behind = camera.world_to_screen({1.0, 0.0, -10.0});
    const vx_vec2 at_eye = camera.world_to_screen({0.0, 0.0, 0.0});
    EXPECT_TRUE(std::isfinite(front.x));
    EXPECT_GT(front.x, -1.0f);
    EXPECT_LT(front.x, 1.0f);
    // A point at or behind the eye has no usable perspective divide, so it gets -2, a value
    // outside the visible -1 to 1 range.
    EXPECT_EQ(behind.x, -2.0f);
    EXPECT_EQ(at_eye.y, -2.0f);
    EXPECT_NE(front.x, -2.0f);
}

TEST(Camera, AssignCopiesTheCameraPartAndKeepsTheLens)
{
    vx_camera_perspective perspective;
    perspective.field_of_view = 0.7f;
    perspective.far_plane = 500.0f;
    perspective.transform.set_translation({1.0, 1.0, 1.0});
    perspective.update(1.5f);
    vx_camera_orthographic ortho;
    ortho.set_extents(-4.0f, 4.0f, -2.0f, 2.0f);
    ortho.assign(perspective);
    EXPECT_EQ(ortho.projection, perspective.projection);
    EXPECT_EQ(ortho.view_projection_d, perspective.view_projection_d);
    EXPECT_EQ(ortho.far_plane, 500.0f);
    EXPECT_EQ(ortho.axis_z, perspective.axis_z);
    // The copied matrices are the perspective ones, but the extents set before assign survive it.
    EXPECT_EQ(ortho.left, -4.0f);
    EXPECT_EQ(ortho.top, 2.0f);

    vx_camera_perspective back;
    back.assign(ortho);
    // The 0.7 of the first camera does not travel through the orthographic one, so this camera
    // keeps its default lens.
    EXPECT_EQ(back.field_of_view, 1.0f);
}
