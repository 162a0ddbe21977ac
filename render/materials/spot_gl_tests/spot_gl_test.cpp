// The spot light materials on a real context: a floor lit from above by one spot with a box casting
// its shadow (written as render_spot_sampler.png), the profile and shadow holders left empty, the
// light volume marched inside the cone and composited, and flares hidden behind geometry.

#include "engine/platform/gpu/c_resource_object.h"
#include "engine/platform/gpu/gl.h"
#include "render/materials/c_material_depth.h"
#include "render/materials/gl_tests/materials_gl_context.h"
#include "render/materials/post_gl_tests/post_gl_scene.h"
#include "render/materials/solid_gl_tests/solid_light_scene.h"
#include "render/materials/tests/test_material_families.h"
#include "render/materials/tests/test_post_spot_materials.h"
#include "render/materials/tests/test_solid_light_materials.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{

constexpr int spot_side = 64;
constexpr std::uint32_t ambient_word = 0xFF1E1E1Eu;
constexpr int ambient_level = 30;

// The floor and a tall box seen from straight above (16 m across), the spot 6 m above the floor
// beside the box pointing down, its shadow map drawn by the depth material.
struct spot_scene
{
    std::unique_ptr<test_solid_light_materials> solid = std::make_unique<test_solid_light_materials>();
    std::unique_ptr<test_post_spot_materials> post = std::make_unique<test_post_spot_materials>();
    c_material_depth depth;
    vx_resource_target_multiple* gbuffer = nullptr;
    vx_resource_target* output = nullptr;
    vx_resource_target* shadow = nullptr;
    vx_resource_target* water = nullptr;
    vx_resource_geometry* floor = nullptr;
    vx_resource_geometry* box = nullptr;
    vx_resource_geometry* cone = nullptr;
    vx_camera_orthographic camera;
    vx_camera_perspective light_camera;
    post_screen screen;

    static constexpr vx_vec3 light_position{2.0f, 6.0f, 0.0f};
    static constexpr float range = 12.0f;
    static constexpr float angle = 1.2f;

    void make()
    {
        vx_resource_manager& manager = materials_gl::manager();
        solid->init(manager, graphics_settings(0, false));
        post->init(manager);
        depth.init(manager, true);
        gbuffer = manager.create_target_multiple(spot_side, spot_side, "spot g-buffer");
        gbuffer->add_attachment(render_target_format_rgba8);
        gbuffer->add_attachment(render_target_format_rgba8);
        output = manager.create_target(spot_side, spot_side, render_target_format_rgba8,
                                       render_target_format_depth, "spot output");
        shadow = manager.create_target(128, 128, render_target_format_rgba8, render_target_format_depth,
                                       "spot shadow");
        water = manager.create_target(spot_side, spot_side, render_target_format_rgba8,
                                      render_target_format_depth, "spot water");
        scene_mesh_28 floor_mesh;
        floor_mesh.add_floor(-20.0f, -20.0f, 20.0f, 20.0f, 0.0f, {160, 160, 160, 255});
        floor = floor_mesh.upload();
        scene_mesh_28 box_mesh;
        const std::array<std::uint8_t, 4> grey{160, 160, 160, 255};
        box_mesh.add_box({0.3f, 1.0f, 0.0f}, {0.3f, 1.0f, 1.0f}, {grey, grey, grey, grey, grey, grey});
        box = box_mesh.upload();
        // The light's volume: a box around the cone below the light, in the light's own frame.
        scene_mesh_28 cone_mesh;
        cone_mesh.add_box({0.0f, -3.25f, 0.0f}, {6.0f, 3.75f, 6.0f}, {grey, grey, grey, grey, grey, grey});
        cone = cone_mesh.upload();
        screen.make();
        materials_gl::process_resources();
        camera.near_plane = 1.0f;
        camera.far_plane = 100.0f;
        camera.set_extents(-8.0f, 8.0f, -8.0f, 8.0f);
        scene_place_camera(camera, {0.0f, 30.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 1.0f);
        light_camera.field_of_view = angle;
        light_camera.near_plane = 0.5f;
        light_camera.far_plane = 20.0f;
        scene_place_camera(light_camera, light_position, {0.0f, -1.0f, 0.0f}, 1.0f);
    }

    void fill() const
    {
        const vx_gl_table& g = gl();
        gbuffer->bind_and_clear(0, true);
        g.enable(gl_const::depth_test);
        g.depth_func(gl_const::less);
        g.disable(gl_const::blend);
        g.disable(gl_const::cull_face);
        solid->opaque.bind(camera, camera.view_projection, camera.view_projection);
        for (const vx_resource_geometry* mesh : {floor, box})
            solid->opaque.draw(*mesh, 0, 0, vx_mat4(), vx_mat4(), vx_mat4(), 1.0f, 0, 0, 0, false, false,
                               false, false);
        solid->opaque.end();
        shadow->bind_and_clear(0, true);
        depth.bind(light_camera.view_projection);
        depth.draw(*box, 0, 0, vx_mat4());
        depth.draw(*floor, 0, 0, vx_mat4());
        depth.end();
        water->bind_and_clear(0, true);
    }

    [[nodiscard]] c_render_queue::spot_light_entry entry() const
    {
        c_render_queue::spot_light_entry light;
        light.range = range;
        light.angle = angle;
        light.color = {1.5f, 1.5f, 1.5f};
        return light;
    }

    // The ambient level, then the spot added.
    [[nodiscard]] material_picture light(const c_render_queue::spot_light_entry& light) const
    {
        const vx_gl_table& g = gl();
        output->bind_and_clear(ambient_word, true);
        g.disable(gl_const::depth_test);
        g.enable(gl_const::blend);
        g.blend_func(gl_const::one, gl_const::one);
        g.enable(gl_const::cull_face);
        g.cull_face(gl_const::front);
        EXPECT_TRUE(post->spot.bind(camera, 0.0f, gbuffer, water, {0.1f, 0.3f, 0.4f}, 0));
        post->spot.draw(*cone, scene_math::translation(light_position.x, light_position.y, light_position.z),
                        light, light_camera.view_projection);
        post->spot.end();
        g.disable(gl_const::cull_face);
        g.disable(gl_const::blend);
        return post_read_bytes(*output);
    }

    // Whether a floor point lies inside the light camera's circle.
    [[nodiscard]] float across(const vx_vec3& point) const
    {
        const float* m = light_camera.view_projection.m;
        const float w = m[3] * point.x + m[7] * point.y + m[11] * point.z + m[15];
        const float x = (m[0] * point.x + m[4] * point.y + m[8] * point.z + m[12]) / w;
        const float y = (m[1] * point.x + m[5] * point.y + m[9] * point.z + m[13]) / w;
        return std::sqrt(x * x + y * y);
    }

    [[nodiscard]] double at(const material_picture& picture, const vx_vec3& point) const
    {
        const std::array<int, 2> p = scene_pixel(camera, point, spot_side);
        return scene_luminance(picture.at(p[0], p[1]));
    }

    void release() { screen.release(); }
};

struct spot_holder
{
    c_resource_object_texture texture_object;
    c_resource_object_target target_object;
    c_resource_handle texture;
    c_resource_handle target;
};

// The cone's radius on the floor, in metres: tan(angle / 2) x 6.
float cone_radius()
{
    return std::tan(spot_scene::angle * 0.5f) * spot_scene::light_position.y;
}

} // namespace

// Inside the cone the floor is at least twice as bright as outside; a ring 5 px outside the cone stays
// at the ambient level; the box's shadow inside the cone is at most 60 % of the lit floor.
TEST(SpotGl, SpotSampler)
{
    spot_scene scene;
    scene.make();
    scene.fill();
    spot_holder holder;
    holder.target_object.resource = scene.shadow;
    holder.target.object = &holder.target_object;
    c_render_queue::spot_light_entry light = scene.entry();
    light.shadow_target = &holder.target;
    light.ies_texture = &holder.texture;
    const material_picture picture = scene.light(light);
    materials_gl::write_png("render_spot_sampler", picture);
    EXPECT_EQ(gl().get_error(), gl_const::no_error);

    const vx_vec3 centre{scene.light_position.x, 0.0f, scene.light_position.z};
    const float radius = cone_radius();
    const double lit =
        (scene.at(picture, {centre.x + 1.0f, 0.0f, 0.0f}) + scene.at(picture, {centre.x, 0.0f, 1.5f}) +
         scene.at(picture, {centre.x, 0.0f, -1.5f})) /
        3.0;
    // Five pixels (1.25 m) outside the cone, all round but where the box stands.
    const float ring = radius + 1.25f + 0.2f;
    for (int step = 0; step < 12; ++step)
    {
        const float a = static_cast<float>(step) * 0.5235988f;
        const vx_vec3 outside{centre.x + ring * std::cos(a), 0.0f, centre.z + ring * std::sin(a)};
        EXPECT_GT(scene.across(outside), 1.0f);
        const double level = scene.at(picture, outside);
        EXPECT_NEAR(level, ambient_level, 1.0) << step;
        EXPECT_GE(lit, 2.0 * level);
    }
    const double shadowed = scene.at(picture, {-0.5f, 0.0f, 0.0f});
    EXPECT_LT(scene.across({-0.5f, 0.0f, 0.0f}), 0.85f);
    EXPECT_LE(shadowed, 0.6 * lit) << shadowed << " against " << lit;
    EXPECT_GT(lit, 100.0);
    scene.release();
}

// An empty profile holder lights the cone evenly (as a white profile: twice a half-grey profile's
// light); a shadow holder that holds no target draws nothing. Neither raises a GL error.
TEST(SpotGl, EmptyHolders)
{
    spot_scene scene;
    scene.make();
    scene.fill();
    spot_holder holder;
    holder.target_object.resource = scene.shadow;
    holder.target.object = &holder.target_object;
    vx_resource_texture* grey = materials_gl::manager().get_texture(3, vx_string(""), 0, 0, 0);
    static constexpr std::array<std::uint8_t, 4> half{128, 128, 128, 255};
    grey->set_pixels(2, 1, 1, half);
    materials_gl::process_resources();
    holder.texture_object.resource = grey;

    c_render_queue::spot_light_entry light = scene.entry();
    light.shadow_target = &holder.target;
    light.ies_texture = &holder.texture;
    const material_picture white = scene.light(light);
    holder.texture.object = &holder.texture_object;
    const material_picture halved = scene.light(light);
    for (const vx_vec3& point :
         {vx_vec3{3.0f, 0.0f, 0.0f}, vx_vec3{2.0f, 0.0f, 2.0f}, vx_vec3{4.0f, 0.0f, -1.0f}})
    {
        const double full = scene.at(white, point) - ambient_level;
        const double part = scene.at(halved, point) - ambient_level;
        EXPECT_GT(full, 40.0);
        EXPECT_NEAR(full, part * 255.0 / 128.0, 3.0) << point.x << " " << point.z;
    }
    c_resource_handle empty_target;
    light.shadow_target = &empty_target;
    const material_picture unlit = scene.light(light);
    for (const rgba_pixel& p : unlit.pixels)
        ASSERT_NEAR(p[0], ambient_level, 1);
    EXPECT_EQ(gl().get_error(), gl_const::no_error);
    scene.release();
}

// The light volume marched through the cone lights the air inside it and nothing beside it, up to
// the surface the depth chain holds (its one channel, the raw depth): over the floor the air inside
// the cone is lit, under a roof above the cone nothing is; the composite adds the volumes over an
// image.
TEST(SpotGl, VolumeInsideTheConeAndComposite)
{
    spot_scene scene;
    scene.make();
    scene.fill();
    spot_holder holder;
    holder.target_object.resource = scene.shadow;
    holder.target.object = &holder.target_object;
    c_render_queue::spot_light_entry light = scene.entry();
    light.shadow_target = &holder.target;
    light.ies_texture = &holder.texture;
    vx_resource_target* depth = post_hdr_target(spot_side, spot_side, "volume depth");
    vx_resource_target* volumes = post_hdr_target(spot_side, spot_side, "volumes");
    const vx_gl_table& g = gl();
    // The air marched with every pixel's surface at this height, raw depth in red only.
    const auto march = [&](float surface_height)
    {
        const float raw =
            vx_mat4::transformed_point(scene.camera.view_projection, {0.0f, surface_height, 0.0f}).z * 0.5f +
            0.5f;
        hdr_image surface = post_flat_image(spot_side, spot_side, 0.0f);
        for (int y = 0; y < spot_side; ++y)
            for (int x = 0; x < spot_side; ++x)
                surface.set(x, y, raw, 0.0f, 0.0f);
        post_upload(*depth, surface);
        post_begin_pass(*volumes);
        volumes->bind_and_clear(0xFF000000u, true);
        g.enable(gl_const::blend);
        g.blend_func(gl_const::one, gl_const::one);
        g.enable(gl_const::cull_face);
        g.cull_face(gl_const::back);
        EXPECT_TRUE(
            scene.post->spot_volume.bind(scene.camera, scene.camera, 0.2f, depth, scene.water, {}, 32));
        scene.post->spot_volume.draw(
            *scene.cone,
            scene_math::translation(scene.light_position.x, scene.light_position.y, scene.light_position.z),
            {0.0f, -1.0f, 0.0f}, light, scene.light_camera.view_projection, 0);
        scene.post->spot_volume.end();
        g.disable(gl_const::cull_face);
        return post_read(*volumes);
    };
    const std::array<int, 2> inside = scene_pixel(scene.camera, {3.0f, 0.0f, 0.5f}, spot_side);
    const std::array<int, 2> beside = scene_pixel(scene.camera, {-6.0f, 0.0f, 6.0f}, spot_side);
    const hdr_image roofed = march(15.0f);
    EXPECT_NEAR(roofed.at(inside[0], inside[1], 0), 0.0f, 1e-3f) << "the roof hides the cone";
    const hdr_image air = march(0.0f);
    EXPECT_GT(air.at(inside[0], inside[1], 0), 0.05f);
    EXPECT_NEAR(air.at(beside[0], beside[1], 0), 0.0f, 1e-3f);

    // Composite over a flat image.
    vx_resource_target* image = post_hdr_target(spot_side, spot_side, "composite image");
    post_upload(*image, post_flat_image(spot_side, spot_side, 0.1f));
    image->bind_and_clear(0, false);
    post_upload(*image, post_flat_image(spot_side, spot_side, 0.1f));
    g.bind_framebuffer(gl_const::framebuffer, image->framebuffer());
    g.viewport(0, 0, spot_side, spot_side);
    g.disable(gl_const::depth_test);
    ASSERT_TRUE(scene.post->spot_volume_composite.bind(scene.screen.camera, volumes));
    scene.post->spot_volume_composite.draw(scene.screen.quad);
    scene.post->spot_volume_composite.end();
    g.disable(gl_const::blend);
    const hdr_image composed = post_read(*image);
    EXPECT_NEAR(composed.at(inside[0], inside[1], 0), 0.1f + air.at(inside[0], inside[1], 0), 0.01f);
    EXPECT_NEAR(composed.at(beside[0], beside[1], 0), 0.1f, 2e-3f);
    EXPECT_EQ(g.get_error(), gl_const::no_error);
    scene.release();
}

// A flare in front of the floor shows as a soft disc; moved behind the box (below its top, seen from
// above), the depth test of its own shader hides it.
TEST(SpotGl, FlaresHideBehindGeometry)
{
    spot_scene scene;
    scene.make();
    scene.fill();
    const vx_gl_table& g = gl();
    const auto flare = [&](const vx_vec3& point, bool spot)
    {
        scene.output->bind_and_clear(0xFF000000u, true);
        g.disable(gl_const::depth_test);
        g.enable(gl_const::blend);
        g.blend_func(gl_const::one, gl_const::one);
        // A 2 m quad facing up at the point.
        const vx_mat4 world = scene_math::multiply(
            scene_math::translation(point.x, point.y, point.z),
            scene_math::multiply(scene_math::rotation_x(-1.5707964f), scene_math::scale(1.0f)));
        if (spot)
        {
            EXPECT_TRUE(scene.post->spot_flare.bind(scene.camera, scene.gbuffer));
            scene.post->spot_flare.draw(scene.screen.quad, {1.0f, 0.8f, 0.6f}, point, 1.0f, world);
            scene.post->spot_flare.end();
        }
        else
        {
            EXPECT_TRUE(scene.post->light_flare.bind(scene.camera, 0.0f, 0, scene.gbuffer, scene.water));
            scene.post->light_flare.draw(scene.screen.quad, {1.0f, 0.8f, 0.6f}, point, world);
            scene.post->light_flare.end();
        }
        g.disable(gl_const::blend);
        const material_picture picture = post_read_bytes(*scene.output);
        const std::array<int, 2> p = scene_pixel(scene.camera, point, spot_side);
        return picture.at(p[0], p[1]);
    };
    for (const bool spot : {true, false})
    {
        const rgba_pixel shown = flare({-4.0f, 3.0f, -4.0f}, spot);
        EXPECT_GT(shown[0], 200) << spot;
        EXPECT_GT(shown[0], shown[2]) << spot;
        const rgba_pixel hidden = flare({0.3f, 1.0f, 0.0f}, spot);
        EXPECT_EQ(hidden[0], 0) << spot;
    }
    EXPECT_EQ(g.get_error(), gl_const::no_error);
    scene.release();
}
