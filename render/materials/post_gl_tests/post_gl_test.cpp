// The post-processing materials on a real context: our shaders and the materials agree on every name,
// and pixels of a blurred dot, the bright pass, the tone curve, ambient occlusion in a corner, FXAA on
// an edge, temporal smoothing without velocity, the debug view and the post sampler frame.

#include "engine/platform/gpu/gl.h"
#include "render/materials/gl_tests/materials_gl_context.h"
#include "render/materials/material_shared_draws.h"
#include "render/materials/post_gl_tests/post_gl_scene.h"
#include "render/materials/solid_gl_tests/solid_light_scene.h"
#include "render/materials/tests/test_material_families.h"
#include "render/materials/tests/test_post_spot_materials.h"
#include "render/materials/tests/test_solid_light_materials.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

class PostGl : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_materials = std::make_unique<test_post_spot_materials>();
        s_materials->init(materials_gl::manager());
        materials_gl::process_resources();
        s_screen.make();
    }
    static void TearDownTestSuite()
    {
        s_screen.release();
        s_materials.reset();
    }

    // A blur pass from one target into another.
    static void blur(const c_material_blur& material, bool horizontal, const vx_resource_target& from,
                     const vx_resource_target& to, float radius, const vx_resource_target* depth = nullptr)
    {
        post_begin_pass(to);
        ASSERT_TRUE(material.bind(s_screen.camera, radius, c_material_blur::step_of(from, horizontal)));
        material.draw(s_screen.quad, &from, depth);
        material.end();
    }

    static inline std::unique_ptr<test_post_spot_materials> s_materials;
    static inline post_screen s_screen;
};

// Every program links, every registered name resolves and every attribute has a location.
TEST_F(PostGl, ShadersAndMaterialsAgree)
{
    for (const test_post_spot_material& entry : s_materials->all())
    {
        const vx_resource_program& program = *entry.material->program;
        ASSERT_TRUE(program.usable()) << entry.label;
        for (std::uint32_t i = 0; i < program.uniform_count(); ++i)
            EXPECT_GE(program.uniform(i).location, 0)
                << entry.label << " uniform " << program.uniform(i).name;
        for (std::uint32_t i = 0; i < program.attribute_count(); ++i)
            EXPECT_GE(program.attribute(i).location, 0)
                << entry.label << " attribute " << program.attribute(i).name;
        EXPECT_EQ(program.output_count(), 0u) << entry.label;
    }
    EXPECT_EQ(gl().get_error(), gl_const::no_error);
}

// A one-pixel dot through the horizontal then the vertical blur: a spot symmetric about the dot whose
// sum keeps the dot's within 2 %. The depth-aware pair keeps the light off the far side of a depth
// step that the plain pair spreads it over.
TEST_F(PostGl, BlurSpreadsADot)
{
    vx_resource_target* source = post_hdr_target(64, 64, "dot");
    vx_resource_target* middle = post_hdr_target(64, 64, "blur middle");
    vx_resource_target* out = post_hdr_target(64, 64, "blurred");
    vx_resource_target* depth = post_hdr_target(64, 64, "depth step");
    hdr_image dot = post_flat_image(64, 64, 0.0f);
    dot.set(31, 31, 1.0f, 1.0f, 1.0f);
    post_upload(*source, dot);
    hdr_image step = post_flat_image(64, 64, 0.2f);
    for (int y = 0; y < 64; ++y)
        for (int x = 33; x < 64; ++x)
            step.set(x, y, 0.9f, 0.9f, 0.9f);
    post_upload(*depth, step);

    blur(s_materials->blur_h, true, *source, *middle, 4.0f);
    blur(s_materials->blur_v, false, *middle, *out, 4.0f);
    const hdr_image plain = post_read(*out);
    double sum = 0.0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            sum += plain.at(x, y, 0);
    EXPECT_NEAR(sum, 1.0, 0.02);
    EXPECT_GT(plain.at(31, 31, 0), plain.at(32, 31, 0));
    for (int d = 1; d <= 4; ++d)
    {
        EXPECT_NEAR(plain.at(31 - d, 31, 0), plain.at(31 + d, 31, 0), 1e-3) << d;
        EXPECT_NEAR(plain.at(31, 31 - d, 0), plain.at(31, 31 + d, 0), 1e-3) << d;
        EXPECT_NEAR(plain.at(31 - d, 31, 0), plain.at(31, 31 - d, 0), 1e-3) << d;
    }
    EXPECT_GT(plain.at(34, 31, 0), 0.01f);

    blur(s_materials->blur_depth_h, true, *source, *middle, 4.0f, depth);
    blur(s_materials->blur_depth_v, false, *middle, *out, 4.0f, depth);
    const hdr_image aware = post_read(*out);
    EXPECT_LT(aware.at(34, 31, 0), 0.001f);
    EXPECT_GT(aware.at(30, 31, 0), 0.01f);
    materials_gl::write_png("post_blurred_dot", post_read_bytes(*out));
    EXPECT_EQ(gl().get_error(), gl_const::no_error);
}

// The bright pass keeps only what lies above the threshold: 0.4 and 0.9 go black, 3.0 keeps 2.0.
TEST_F(PostGl, BrightPassKeepsOnlyAboveTheThreshold)
{
    vx_resource_target* source = post_hdr_target(64, 64, "bright source");
    vx_resource_target* out = post_hdr_target(64, 64, "bright out");
    hdr_image image = post_flat_image(64, 64, 0.4f);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (x >= 32)
                image.set(x, y, y >= 32 ? 3.0f : 0.9f, y >= 32 ? 3.0f : 0.9f, y >= 32 ? 3.0f : 0.9f);
    post_upload(*source, image);
    post_begin_pass(*out);
    ASSERT_TRUE(s_materials->brightness_filter.bind(s_screen.camera));
    s_materials->brightness_filter.draw(s_screen.quad, source);
    s_materials->brightness_filter.end();
    const hdr_image kept = post_read(*out);
    for (const auto& [x, y, expected] : {std::tuple{10, 10, 0.0f}, std::tuple{10, 50, 0.0f},
                                         std::tuple{50, 10, 0.0f}, std::tuple{50, 50, 2.0f}})
        EXPECT_NEAR(kept.at(x, y, 1), expected, 0.01f) << x << " " << y;
}

// A flat HDR value through the tone map gives the byte our curve says, within 2 / 255; contrast and
// a non-finite exposure (sent as its default 3) too.
TEST_F(PostGl, TonemapFollowsOurCurve)
{
    vx_resource_target* source = post_hdr_target(64, 64, "flat");
    vx_resource_target* out = materials_gl::manager().create_target(64, 64, render_target_format_rgba8,
                                                                    render_target_format_depth, "ldr");
    materials_gl::process_resources();
    const vx_ring_array<const vx_resource_target*> no_bloom;
    struct row
    {
        float value;
        float exposure;
        double expected_exposure;
    };
    const row rows[] = {{0.05f, 3.0f, 3.0}, {0.2f, 3.0f, 3.0}, {1.0f, 3.0f, 3.0},
                        {5.0f, 3.0f, 3.0},  {0.2f, 1.0f, 1.0}, {0.2f, NAN, 3.0}};
    for (const row& r : rows)
    {
        post_upload(*source, post_flat_image(64, 64, r.value));
        render_tonemap_parameters parameters;
        parameters.exposure = r.exposure;
        post_begin_pass(*out);
        ASSERT_TRUE(s_materials->tonemap.bind(s_screen.camera, parameters, 1.0f));
        s_materials->tonemap.draw(s_screen.quad, source, no_bloom);
        s_materials->tonemap.end();
        const material_picture picture = post_read_bytes(*out);
        const double expected = post_curve(r.value, r.expected_exposure);
        for (const auto& [x, y] : {std::pair{1, 1}, std::pair{32, 32}, std::pair{62, 40}})
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(picture.at(x, y)[c], expected, 2.0) << r.value << " exposure " << r.exposure;
    }
}

// FXAA over a hard diagonal edge: pixels along it take values between the two sides, pixels away
// from it keep theirs, and the flat image passes unchanged.
TEST_F(PostGl, FxaaSoftensAnEdge)
{
    vx_resource_target* source = post_hdr_target(64, 64, "edge");
    vx_resource_target* out = post_hdr_target(64, 64, "edge smoothed");
    hdr_image image = post_flat_image(64, 64, 0.0f);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (2 * x > y + 20)
                image.set(x, y, 1.0f, 1.0f, 1.0f);
    post_upload(*source, image);
    post_begin_pass(*out);
    ASSERT_TRUE(s_materials->fxaa.bind(s_screen.camera));
    s_materials->fxaa.draw(s_screen.quad, source);
    s_materials->fxaa.end();
    const hdr_image smooth = post_read(*out);
    materials_gl::write_png("post_fxaa_edge", post_read_bytes(*out));
    int softened = 0;
    for (int y = 4; y < 60; ++y)
        for (int x = 4; x < 60; ++x)
        {
            const float v = smooth.at(x, y, 0);
            const int distance = std::abs(2 * x - (y + 20));
            if (distance > 6)
                EXPECT_NEAR(v, image.at(x, y, 0), 1e-3) << x << " " << y;
            else if (v > 0.05f && v < 0.95f)
                ++softened;
        }
    EXPECT_GT(softened, 40);
}

// Ambient occlusion of a floor meeting a wall: the band along the corner is darker than the open
// floor; the sky stays at 1.
TEST_F(PostGl, SsaoDarkensTheCorner)
{
    auto solid = std::make_unique<test_solid_light_materials>();
    solid->init(materials_gl::manager(), graphics_settings(0, false));
    materials_gl::process_resources();
    scene_mesh_28 mesh;
    mesh.add_floor(-6.0f, -12.0f, 6.0f, 2.0f, 0.0f, {160, 160, 160, 255});
    const std::array<std::uint8_t, 4> grey{160, 160, 160, 255};
    mesh.add_box({0.0f, 3.0f, -6.5f}, {6.0f, 3.0f, 0.5f}, {grey, grey, grey, grey, grey, grey});
    vx_resource_geometry* scene = mesh.upload();
    vx_resource_target_multiple* gbuffer =
        materials_gl::manager().create_target_multiple(64, 64, "corner g-buffer");
    gbuffer->add_attachment(render_target_format_rgba8);
    gbuffer->add_attachment(render_target_format_rgba8);
    vx_resource_target* depth = post_hdr_target(32, 32, "corner depth");
    vx_resource_target* occlusion = post_hdr_target(32, 32, "corner occlusion");
    materials_gl::process_resources();
    vx_camera_perspective camera;
    camera.field_of_view = 1.0f;
    camera.near_plane = 0.5f;
    camera.far_plane = 100.0f;
    scene_place_camera(camera, {0.0f, 4.0f, 4.0f}, {0.0f, -0.45f, -1.0f}, 1.0f);

    gbuffer->bind_and_clear(0, true);
    const vx_gl_table& g = gl();
    g.enable(gl_const::depth_test);
    g.depth_func(gl_const::less);
    g.disable(gl_const::blend);
    g.disable(gl_const::cull_face);
    solid->opaque.bind(camera, camera.view_projection, camera.view_projection);
    solid->opaque.draw(*scene, 0, 0, vx_mat4(), vx_mat4(), vx_mat4(), 1.0f, 0, 0, 0, false, false, false,
                       false);
    solid->opaque.end();
    // The depth at half size into the depth target's colour, as the frame does.
    depth->bind_and_clear(0, true);
    g.depth_func(gl_const::always);
    ASSERT_TRUE(s_materials->downsample_depth.bind(s_screen.camera, camera));
    s_materials->downsample_depth.draw_from_gbuffer(s_screen.quad, gbuffer);
    s_materials->downsample_depth.end();
    g.depth_func(gl_const::less);
    post_begin_pass(*occlusion);
    ASSERT_TRUE(s_materials->ssao.bind(s_screen.camera, camera, 32.0f, 32.0f, 3));
    s_materials->ssao.draw(s_screen.quad, gbuffer, depth);
    s_materials->ssao.end();
    const hdr_image ao = post_read(*occlusion);
    materials_gl::write_png("post_ssao_corner", post_read_bytes(*occlusion));

    const auto mean_at = [&](const vx_vec3& point)
    {
        const std::array<int, 2> at = scene_pixel(camera, point, 32);
        double sum = 0.0;
        for (int dx = -1; dx <= 1; ++dx)
            sum += ao.at(at[0] + dx, at[1], 0);
        return sum / 3.0;
    };
    const double corner = mean_at({0.0f, 0.05f, -5.9f});
    const double open = mean_at({0.0f, 0.0f, -1.5f});
    EXPECT_GT(open, 0.85) << open;
    EXPECT_LT(corner, open - 0.15) << corner << " against " << open;
    EXPECT_EQ(g.get_error(), gl_const::no_error);
}

// Temporal smoothing with a two-attachment g-buffer: unit 1 holds no texture, read as no motion; the
// pass draws, raises no GL error, and a history equal to the image gives the image back.
TEST_F(PostGl, TemporalAaWithoutVelocity)
{
    vx_resource_target_multiple* gbuffer =
        materials_gl::manager().create_target_multiple(64, 64, "two attachments");
    gbuffer->add_attachment(render_target_format_rgba8);
    gbuffer->add_attachment(render_target_format_rgba8);
    vx_resource_target* current = post_hdr_target(64, 64, "taa current");
    vx_resource_target* history = post_hdr_target(64, 64, "taa history");
    vx_resource_target* out = post_hdr_target(64, 64, "taa out");
    materials_gl::process_resources();
    gbuffer->bind_and_clear(0, true);
    post_upload(*current, post_flat_image(64, 64, 0.25f));
    post_upload(*history, post_flat_image(64, 64, 0.25f));
    post_begin_pass(*out);
    ASSERT_TRUE(s_materials->temporal_aa.bind(s_screen.camera));
    s_materials->temporal_aa.draw(s_screen.quad, current, gbuffer, history);
    s_materials->temporal_aa.end();
    EXPECT_EQ(gl().get_error(), gl_const::no_error);
    const hdr_image result = post_read(*out);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{31, 17}, std::pair{63, 63}})
        EXPECT_NEAR(result.at(x, y, 0), 0.25f, 2e-3f) << x << " " << y;
    // Motion blur reads the same absent attachment as no motion.
    post_begin_pass(*out);
    ASSERT_TRUE(s_materials->motion_blur.bind(s_screen.camera));
    s_materials->motion_blur.draw(s_screen.quad, current, gbuffer);
    s_materials->motion_blur.end();
    EXPECT_NEAR(post_read(*out).at(20, 20, 0), 0.25f, 2e-3f);
    EXPECT_EQ(gl().get_error(), gl_const::no_error);
}

// The debug view: index 2 shows the g-buffer colour, index 6 the override colour everywhere.
TEST_F(PostGl, DebugViewByIndex)
{
    vx_resource_target_multiple& gbuffer = materials_gl::gbuffer();
    gbuffer.bind_and_clear(0xFF204080u, true);
    vx_resource_target* out = post_hdr_target(64, 64, "debug out");
    struct row
    {
        std::uint8_t index;
        std::array<float, 3> expected;
    };
    const row rows[] = {{2, {0x80 / 255.0f, 0x40 / 255.0f, 0x20 / 255.0f}}, {6, {0.25f, 0.5f, 0.75f}}};
    for (const row& r : rows)
    {
        post_begin_pass(*out);
        ASSERT_TRUE(s_materials->debug.bind(s_screen.camera, r.index));
        s_materials->debug.draw(s_screen.quad, &gbuffer, &materials_gl::depth_target(),
                                &materials_gl::depth_target(), {0.25f, 0.5f, 0.75f});
        s_materials->debug.end();
        const hdr_image shown = post_read(*out);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(shown.at(10, 50, c), r.expected[static_cast<std::size_t>(c)], 2e-3f) << int(r.index);
    }
}

// Motion blur along a velocity of a tenth of the screen to the right: a bright stripe spreads over
// the pixels beside it along the motion and keeps its total; pixels far from it stay black. Where
// the depth is the sky's nothing moves.
TEST_F(PostGl, MotionBlurAlongTheVelocity)
{
    vx_resource_target_multiple& gbuffer = materials_gl::gbuffer();
    // Velocity (0.102, 0) everywhere, depth 0.5.
    gbuffer.bind_and_clear(0xFF00001Au, true);
    const std::vector<std::uint32_t> half_depth(64 * 64, 0x80000000u);
    const vx_gl_table& g = gl();
    g.active_texture(gl_const::texture0);
    g.bind_texture(gl_const::texture_2d, gbuffer.depth().texture);
    g.pixel_storei(gl_const::unpack_alignment, 4);
    g.tex_sub_image_2d(gl_const::texture_2d, 0, 0, 0, 64, 64, gl_const::depth_stencil,
                       gl_const::unsigned_int_24_8, half_depth.data());
    g.bind_texture(gl_const::texture_2d, 0);
    vx_resource_target* source = post_hdr_target(64, 64, "stripe");
    vx_resource_target* out = post_hdr_target(64, 64, "stripe blurred");
    hdr_image stripe = post_flat_image(64, 64, 0.0f);
    for (int y = 0; y < 64; ++y)
        for (int x = 30; x < 34; ++x)
            stripe.set(x, y, 1.0f, 1.0f, 1.0f);
    post_upload(*source, stripe);
    post_begin_pass(*out);
    ASSERT_TRUE(s_materials->motion_blur.bind(s_screen.camera));
    s_materials->motion_blur.draw(s_screen.quad, source, &gbuffer);
    s_materials->motion_blur.end();
    const hdr_image blurred = post_read(*out);
    materials_gl::write_png("post_motion_blur", post_read_bytes(*out));
    double row = 0.0;
    for (int x = 0; x < 64; ++x)
        row += blurred.at(x, 20, 0);
    EXPECT_NEAR(row, 4.0, 0.6);
    EXPECT_GT(blurred.at(28, 20, 0), 0.1f);
    EXPECT_GT(blurred.at(35, 20, 0), 0.1f);
    EXPECT_LT(blurred.at(31, 20, 0), 0.9f);
    EXPECT_NEAR(blurred.at(20, 20, 0), 0.0f, 1e-3f);
    EXPECT_NEAR(blurred.at(44, 20, 0), 0.0f, 1e-3f);
    EXPECT_EQ(g.get_error(), gl_const::no_error);
}
