/*
 * Tests the frame setup: cascade splits and their light cameras, the heat and water cameras,
 * temporal jitter, the frozen view, and odd aspects or cameras. A fixture keeps one renderer,
 * queue, target set and camera result, and each run overwrites the cameras while the rest carries
 * over. Tests that compare two frames therefore copy what they need before running again, and
 * switches set early in a test still hold later in it.
 */
#include "render/pipeline/c_renderer.h"
#include "render/pipeline/frame_setup.h"
#include "render/queue/c_render_queue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{

// 20 m off the origin looking along +z, 90 degrees wide.
vx_camera_perspective test_camera(const vx_vec3d& at)
{
    vx_camera_perspective camera;
    camera.transform.set_translation(at);
    camera.field_of_view = 1.5707963f;
    camera.near_plane = 0.025f;
    camera.far_plane = 20100.0f;
    // The update comes last, after the transform and lens values that the camera's matrices depend
    // on.
    camera.update(16.0f / 9.0f);
    return camera;
}

double along(const vx_vec3d& p, const vx_vec3& axis)
{
    return p.x * axis.x + p.y * axis.y + p.z * axis.z;
}

// Holds everything render_frame_setup reads and writes. Renderer state persists between runs,
// which the frozen-view check relies on.
struct frame_fixture
{
    std::unique_ptr<c_renderer> renderer = std::make_unique<c_renderer>();
    std::unique_ptr<c_render_queue> queue = std::make_unique<c_render_queue>();
    c_render_target_set targets;
    render_frame_cameras cameras;

    // The texel sizes in the cascade test divide by this same 512.
    frame_fixture() { targets.cascade_sizes.fill(512); }

    bool run(const vx_camera_perspective& camera)
    {
        // One camera fills all three camera arguments, so differences between the resulting
        // cameras come from the setup itself and not from motion.
        return render_frame_setup(cameras, *renderer, *queue, targets, 16.0f / 9.0f, 1280, 720, camera,
                                  camera, camera);
    }
};

} // namespace

TEST(ShadowCascades, SplitsBlendTowardLogarithmicUpTo350)
{
    // The far distance is capped at 350. The expected values fit 0.9 of the logarithmic split plus
    // 0.1 of the even one: for the first, 0.9 x 0.272 + 0.1 x 87.52 = 9.00.
    const auto splits = shadow_cascade_splits(0.025f, 20100.0f);
    EXPECT_NEAR(splits[0], 9.00f, 0.01f);
    EXPECT_NEAR(splits[1], 20.16f, 0.01f);
    EXPECT_NEAR(splits[2], 55.21f, 0.01f);
    EXPECT_EQ(splits[3], 350.0f);
    // A short camera stops at its own far plane.
    EXPECT_EQ(shadow_cascade_splits(0.1f, 100.0f)[3], 100.0f);
}

TEST(ShadowCascades, CornersLieInTheFrustumAndCascadesStayOnWholeTexels)
{
    frame_fixture f;
    ASSERT_TRUE(f.run(test_camera({3.0, 12.0, -7.0})));
    // A copy, because the runs below overwrite f.cameras.
    const shadow_cascades first = f.cameras.cascades;
    EXPECT_FLOAT_EQ(first[0].near_distance, 0.025f);
    frustum_planes planes;
    camera_frustum_planes(planes, f.cameras.camera, f.cameras.aspect);
    for (const shadow_cascade& cascade : first)
    {
        // A corner may lie slightly behind a plane. The tolerance grows with distance, to 0.01 x
        // 351 = 3.51 for a cascade that ends at 350.
        for (const vx_vec3d& corner : cascade.corners)
            for (const vx_plane& plane : planes)
                EXPECT_GE(along(corner, plane.normal) - plane.distance, -0.01 * (1.0 + cascade.far_distance));
    }
    const vx_mat3 sun = f.cameras.sun.transform.to_mat3();
    for (int step = 1; step <= 10; ++step)
    {
        // A tenth of cascade 0's texel each step, along the sun's right axis and forward.
        const shadow_cascade& c0 = first[0];
        const double texel0 = (c0.light_camera.right - c0.light_camera.left) / 512.0;
        // Step 10 has moved the camera by one whole texel of cascade 0, so the loop covers the
        // moves within a texel and the jump to the next.
        ASSERT_TRUE(f.run(test_camera(vx_vec3d{3.0, 12.0, -7.0} +
                                      vx_vec3d{sun.column(0).x, sun.column(0).y, sun.column(0).z} *
                                          (0.1 * texel0 * step))));
        for (std::uint32_t k = 0; k < shadow_cascade_count; ++k)
        {
            const vx_camera_orthographic& light = f.cameras.cascades[k].light_camera;
            const double texel = (light.right - light.left) / 512.0;
            for (int axis = 0; axis < 2; ++axis)
            {
                // The light's position measured in texels must be a whole number. A light that
                // slid by part of a texel would make shadow edges crawl as the camera moves.
                const double units = along(light.transform.translation(), sun.column(axis)) / texel;
                EXPECT_NEAR(units, std::round(units), 1e-3) << k << " " << axis;
                // Compared with the first frame, the light has moved by whole texels, and by no
                // more than one, since the camera moved at most one.
                const double moved =
                    (along(light.transform.translation(), sun.column(axis)) -
                     along(first[k].light_camera.transform.translation(), sun.column(axis))) /
                    texel;
                EXPECT_NEAR(moved, std::round(moved), 1e-3) << k;
                EXPECT_LE(std::abs(moved), 1.0 + 1e-3) << k << " step " << step;
            }
        }
    }
}

TEST(FrameSetup, HeatBoxJitterFrozenAndHiddenOcean)
{
    frame_fixture f;
    f.queue->heat_visible = 1;
    // The box is 300 by 50 on the ground, centred at x 10 and z 20. The expected half sides are
    // 150 + 100 = 250 and 25 + 100 = 125.
    f.queue->heat_bounds = vx_aabbd({-140.0, 0.0, -5.0}, {160.0, 10.0, 45.0});
    // Mode 2 is temporal anti-aliasing, which brings in the projection jitter checked below.
    f.targets.aa_mode = 2;
    const vx_camera_perspective camera = test_camera({0.0, 5.0, 0.0});
    ASSERT_TRUE(f.run(camera));
    EXPECT_FLOAT_EQ(f.cameras.heat.right, 250.0f);
    EXPECT_FLOAT_EQ(f.cameras.heat.bottom, -125.0f);
    EXPECT_DOUBLE_EQ(f.cameras.heat.transform.translation().x, 10.0);
    EXPECT_DOUBLE_EQ(f.cameras.heat.transform.translation().z, 20.0);
    EXPECT_DOUBLE_EQ(f.cameras.heat.transform.translation().y, 250.0);
    // Zero jitter: -1/width and -1/height in elements 8 and 9.
    vx_camera_perspective plain = f.cameras.previous;
    EXPECT_NEAR(f.cameras.camera.projection.m[8] - plain.projection.m[8], -1.0f / 1280.0f, 1e-7f);
    EXPECT_NEAR(f.cameras.camera.projection.m[9] - plain.projection.m[9], -1.0f / 720.0f, 1e-7f);
    // The matrix kept in the renderer is the one without jitter.
    EXPECT_EQ(f.renderer->current_view_proj, plain.view_projection);

    // Frozen: no jitter, last frame's current_view_proj kept.
    const vx_mat4 kept = f.renderer->current_view_proj;
    f.queue->view_flags |= 0x20u;
    // The camera is moved 50 along x, so an update of the kept matrix would show.
    ASSERT_TRUE(f.run(test_camera({50.0, 5.0, 0.0})));
    EXPECT_EQ(f.renderer->current_view_proj, kept);
    EXPECT_EQ(f.cameras.camera.projection.m[8], f.cameras.previous.projection.m[8]);

    f.renderer->hide_ocean = 1;
    f.queue->draw_options.camera_under_water = 1;
    ASSERT_TRUE(f.run(camera));
    // Hiding the ocean raises the camera by 2000, from 5 to 2005. It is then no longer under
    // water, so that option has to be cleared too.
    EXPECT_DOUBLE_EQ(f.cameras.camera.transform.translation().y, 2005.0);
    EXPECT_EQ(f.queue->draw_options.camera_under_water, 0);
    EXPECT_NEAR(f.cameras.water_height.transform.translation().y, 100.0, 1e-9);
}

TEST(FrameSetup, BadAspectsTinyCascadesAndNonFiniteCameras)
{
    frame_fixture f;
    // Zero, negative and non-finite overrides all fall back to the aspect passed in, 1.5.
    for (float bad : {0.0f, -1.0f, NAN, INFINITY})
    {
        f.queue->aspect_override = 1;
        f.queue->aspect_ratio = bad;
        EXPECT_EQ(render_frame_aspect(*f.queue, 1.5f), 1.5f) << bad;
    }
    f.queue->aspect_ratio = 2.0f;
    EXPECT_EQ(render_frame_aspect(*f.queue, 1.5f), 2.0f);

    // A point-sized slice still gives finite texels.
    shadow_cascade cascade;
    const vx_camera_perspective camera = test_camera({});
    // Near and far both at 0 make the eight corners coincide, so the fitted box has no size of its
    // own. The light camera still needs a width above 0, as texel sizes divide by it.
    cascade.near_distance = cascade.far_distance = 0.0f;
    cascade.compute_corners(camera, 1.0f);
    cascade.fit_light_camera(f.cameras.sun, 256);
    EXPECT_TRUE(transform_is_finite(cascade.light_camera.transform));
    EXPECT_GT(cascade.light_camera.right, 0.0f);

    vx_camera_perspective broken = test_camera({});
    // Element 12 is the x translation; one NaN there must make the setup return false.
    broken.transform.m[12] = NAN;
    EXPECT_FALSE(f.run(broken));
}
