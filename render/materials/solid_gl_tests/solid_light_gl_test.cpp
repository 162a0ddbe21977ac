// The opaque, skinned, instanced, editor and light materials on a real context: our shaders and the
// materials agree on every name, and pixels of an opaque box with its wireframe, a skinned strip bent
// by its palette, the sun with one shadow cascade over a hand-made g-buffer, an omni light's pool, a
// tube light's band, the lighting sampler frame and the two heat-map writers.

#include "engine/platform/gpu/gl.h"
#include "render/materials/c_material_depth.h"
#include "render/materials/gl_tests/materials_gl_context.h"
#include "render/materials/solid_gl_tests/solid_light_scene.h"
#include "render/materials/tests/material_test_geometry.h"
#include "render/materials/tests/test_material_families.h"
#include "render/materials/tests/test_solid_light_materials.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>

namespace
{

// Names a material registers that our shader leaves unused, by label.
const std::map<std::string, std::set<std::string>> solid_light_unused_names = {
    // Registered and never set by the material; the shader reads the velocity from the vertex.
    {"animated_vertices", {"mat_vp_orig"}},
    // Registered and never set by the heat-map apply.
    {"heatmap_apply", {"mat_world", "light_pos_range"}},
    // The still variant has no wind.
    {"foliage_still",
     {"time_phase", "wind_intensity", "wind_normal_a", "wind_normal_b", "wind_blend_factor"}},
};

class SolidLightGl : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_materials = std::make_unique<test_solid_light_materials>();
        c_persistent_data_graphics::data settings = graphics_settings(2, true);
        settings.shadow_quality = 2;
        settings.ssao_quality = 1;
        s_materials->init(materials_gl::manager(), settings);
        materials_gl::process_resources();
    }
    static void TearDownTestSuite() { s_materials.reset(); }

    static inline std::unique_ptr<test_solid_light_materials> s_materials;
};

} // namespace

// Every program links, every registered name resolves (but the allowed ones) and each output sits at
// its index; the velocity-off, SSAO-off and no-shadow variants link too.
TEST_F(SolidLightGl, ShadersAndMaterialsAgree)
{
    auto off = std::make_unique<test_solid_light_materials>();
    c_persistent_data_graphics::data settings = graphics_settings(0, false);
    settings.shadow_quality = 0;
    settings.ssao_quality = 0;
    off->init(materials_gl::manager(), settings);
    materials_gl::process_resources();
    for (test_solid_light_materials* set : {s_materials.get(), off.get()})
    {
        for (const test_solid_light_material& entry : set->all())
        {
            const vx_resource_program& program = *entry.material->program;
            ASSERT_TRUE(program.usable()) << entry.label;
            EXPECT_EQ(std::string(program.base_path().view()), "shaders/" + entry.program);
            if (set != s_materials.get())
                continue;
            const auto allowed = solid_light_unused_names.contains(entry.label)
                                     ? solid_light_unused_names.at(entry.label)
                                     : std::set<std::string>{};
            for (std::uint32_t i = 0; i < program.uniform_count(); ++i)
                EXPECT_EQ(program.uniform(i).location >= 0, !allowed.contains(program.uniform(i).name))
                    << entry.label << " uniform " << program.uniform(i).name;
            for (std::uint32_t i = 0; i < program.attribute_count(); ++i)
                EXPECT_GE(program.attribute(i).location, 0)
                    << entry.label << " attribute " << program.attribute(i).name;
            for (std::uint32_t i = 0; i < program.output_count(); ++i)
                EXPECT_EQ(gl().get_frag_data_location(program.program(), program.output(i).name.c_str()),
                          static_cast<gl_int>(program.output(i).index))
                    << entry.label << " output " << program.output(i).name.c_str();
        }
    }
}

namespace
{

using pixel_colour = std::array<std::uint8_t, 4>;

bool solid_near(const rgba_pixel& got, const std::array<int, 3>& expected, int tolerance)
{
    for (std::size_t c = 0; c < 3; ++c)
        if (std::abs(int(got[c]) - expected[c]) > tolerance)
            return false;
    return true;
}

// An orthographic camera over a 64-pixel square around (32, 32) looking down -z.
vx_camera_orthographic solid_box_camera()
{
    vx_camera_orthographic camera;
    camera.near_plane = 1.0f;
    camera.far_plane = 400.0f;
    camera.set_extents(-32.0f, 32.0f, -32.0f, 32.0f);
    scene_place_camera(camera, {32.0f, 32.0f, 200.0f}, {0.0f, 0.0f, -1.0f}, 1.0f);
    return camera;
}

} // namespace

// A box whose faces name paint slots 1, 2 and 3 fills "gcolor_out" with the three override colours;
// the wireframe pass draws its edges black over it, and the fill mode comes back.
TEST_F(SolidLightGl, OpaqueBoxWithOverrideColoursAndWireframe)
{
    scene_mesh_28 box;
    const pixel_colour slot_1{10, 10, 10, 1};
    const pixel_colour slot_2{10, 10, 10, 2};
    const pixel_colour slot_3{10, 10, 10, 3};
    box.add_box({0, 0, 0}, {12, 12, 12}, {slot_1, slot_1, slot_2, slot_2, slot_3, slot_3});
    vx_resource_geometry* geometry = box.upload();
    const vx_camera_orthographic camera = solid_box_camera();
    const vx_mat4 world = scene_math::multiply(
        scene_math::translation(32, 32, 0),
        scene_math::multiply(scene_math::rotation_x(0.5f), scene_math::rotation_y(-0.6f)));
    c_material_opaque& opaque = s_materials->opaque;
    const std::uint32_t red = 0xFF2020E0u;
    const std::uint32_t green = 0xFF20D020u;
    const std::uint32_t blue = 0xFFE02020u;

    const auto draw = [&](bool wireframe)
    {
        materials_gl::begin(materials_gl::gbuffer(), 0);
        const vx_gl_table& g = gl();
        g.disable(gl_const::depth_test);
        g.enable(gl_const::cull_face);
        g.cull_face(gl_const::back);
        opaque.bind(camera, camera.view_projection, camera.view_projection);
        opaque.draw(*geometry, 0, 0, world, world, world, 1.0f, red, green, blue, false, false, false,
                    wireframe);
        opaque.end();
        g.disable(gl_const::cull_face);
        return materials_gl::read_colour(materials_gl::gbuffer(), 1);
    };
    const material_picture filled = draw(false);
    const material_picture wired = draw(true);
    materials_gl::write_png("solid_opaque_box", filled);
    materials_gl::write_png("solid_opaque_box_wireframe", wired);

    // The three visible faces, each in its slot's colour, and nothing of the vertex colour.
    const std::array<std::array<int, 3>, 3> expected{{{224, 32, 32}, {32, 208, 32}, {32, 32, 224}}};
    std::array<int, 3> counts{};
    int black_filled = 0;
    int covered = 0;
    for (const rgba_pixel& p : filled.pixels)
    {
        for (std::size_t s = 0; s < 3; ++s)
            counts[s] += solid_near(p, expected[s], 1) ? 1 : 0;
        covered += p[3] > 0 ? 1 : 0;
        black_filled += p[3] > 0 && solid_near(p, {0, 0, 0}, 2) ? 1 : 0;
    }
    for (std::size_t s = 0; s < 3; ++s)
        EXPECT_GT(counts[s], 60) << "slot " << s + 1;
    EXPECT_EQ(counts[0] + counts[1] + counts[2], covered);
    EXPECT_EQ(black_filled, 0);
    // The wireframe: black edges over the box (lines may reach a pixel past the filled edge), the faces'
    // colours between them.
    int black_wired = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const rgba_pixel p = wired.at(x, y);
            if (p[3] == 0 || !solid_near(p, {0, 0, 0}, 2))
                continue;
            ++black_wired;
            bool on_box = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    on_box = on_box || (x + dx >= 0 && y + dy >= 0 && x + dx < 64 && y + dy < 64 &&
                                        filled.at(x + dx, y + dy)[3] > 0);
            EXPECT_TRUE(on_box) << "an edge away from the box at " << x << " " << y;
        }
    EXPECT_GT(black_wired, 60);
    int coloured_wired = 0;
    for (const rgba_pixel& p : wired.pixels)
        for (const auto& e : expected)
            coloured_wired += solid_near(p, e, 1) ? 1 : 0;
    EXPECT_GT(coloured_wired, covered / 2);
    // Filled again after the wireframe: the fill mode came back.
    EXPECT_EQ(draw(false).pixels, filled.pixels);
}

// A strip of two bones, the upper bent 90 degrees about the joint by its palette, lands where the
// skinned positions computed here say, within a pixel; where the unbent strip would be stays empty.
TEST_F(SolidLightGl, SkinnedStripBentByItsPalette)
{
    std::vector<scene_vertex_52> vertices;
    std::vector<std::uint16_t> indices;
    const float rows[] = {0.0f, 0.5f, 1.0f, 1.5f, 2.0f};
    for (const float y : rows)
    {
        const float upper = y > 1.0f ? 1.0f : (y == 1.0f ? 0.5f : 0.0f);
        for (const float x : {-0.2f, 0.2f})
            vertices.push_back(
                {{x, y, 0.0f}, {200, 200, 200, 255}, {}, {0, 0, 1}, {1.0f - upper, upper, 0, 0}});
    }
    for (std::uint16_t r = 0; r + 1 < 5; ++r)
    {
        const auto a = static_cast<std::uint16_t>(r * 2);
        for (const int i : {0, 1, 3, 0, 3, 2})
            indices.push_back(static_cast<std::uint16_t>(a + i));
    }
    vx_resource_geometry* strip = scene_upload_52(vertices, indices);
    std::array<vx_mat4, 2> bones{};
    bones[1] = scene_math::multiply(
        scene_math::translation(0, 1, 0),
        scene_math::multiply(scene_math::rotation_z(1.5707963f), scene_math::translation(0, -1, 0)));
    const vx_mat4 world = scene_math::multiply(scene_math::translation(32, 10, 0), scene_math::scale(16.0f));
    const vx_camera_orthographic camera = solid_box_camera();

    materials_gl::begin(materials_gl::gbuffer(), 0);
    c_material_opaque_anim& anim = s_materials->opaque_anim;
    anim.bind(camera, camera.view_projection, camera.view_projection);
    anim.draw(*strip, 0, 0, world, world, world, 1.0f, false, 0, false, bones.data(), bones.data(), 2, 1.0f,
              -1, 1.0f);
    anim.end();
    const material_picture picture = materials_gl::read_colour(materials_gl::gbuffer(), 1);
    materials_gl::write_png("solid_skinned_strip", picture);

    // The skinned corners, and the box they span.
    float min_x = 1e9f, min_y = 1e9f, max_x = -1e9f, max_y = -1e9f;
    for (const scene_vertex_52& v : vertices)
    {
        const vx_vec3 p{v.position[0], v.position[1], v.position[2]};
        const vx_vec3 a = scene_math::transform_point(bones[0], p);
        const vx_vec3 b = scene_math::transform_point(bones[1], p);
        const vx_vec3 skinned{a.x * v.weights[0] + b.x * v.weights[1],
                              a.y * v.weights[0] + b.y * v.weights[1], 0.0f};
        const vx_vec3 w = scene_math::transform_point(world, skinned);
        min_x = std::min(min_x, w.x);
        max_x = std::max(max_x, w.x);
        min_y = std::min(min_y, w.y);
        max_y = std::max(max_y, w.y);
        // A covered pixel within one pixel of each corner.
        bool near = false;
        for (int dy = -1; dy <= 0; ++dy)
            for (int dx = -1; dx <= 0; ++dx)
            {
                const int x = static_cast<int>(std::lround(w.x)) + dx;
                const int y = static_cast<int>(std::lround(w.y)) + dy;
                near = near || (x >= 0 && y >= 0 && x < 64 && y < 64 && picture.at(x, y)[3] > 0);
            }
        EXPECT_TRUE(near) << "corner at " << w.x << " " << w.y;
    }
    int low_x = 64, low_y = 64, high_x = -1, high_y = -1;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (picture.at(x, y)[3] > 0)
            {
                low_x = std::min(low_x, x);
                low_y = std::min(low_y, y);
                high_x = std::max(high_x, x + 1);
                high_y = std::max(high_y, y + 1);
            }
    EXPECT_NEAR(low_x, min_x, 1.0f);
    EXPECT_NEAR(high_x, max_x, 1.0f);
    EXPECT_NEAR(low_y, min_y, 1.0f);
    EXPECT_NEAR(high_y, max_y, 1.0f);
    // The unbent strip's top end would be at (32, 42).
    EXPECT_EQ(picture.at(32, 40)[3], 0);
}

namespace
{

constexpr int lit_side = 128;

// The lighting scene: a floor and a box in a 128 x 128 g-buffer seen from above and in front, the sun
// travelling down toward -x with one shadow cascade drawn by the depth material, an omni light beside
// the box on its sunny side, a tube light across the floor in front of it and the sky above the
// horizon.
struct lighting_scene
{
    vx_resource_target_multiple* gbuffer = nullptr;
    vx_resource_target* output = nullptr;
    vx_resource_target* atlas = nullptr;
    vx_resource_target* water = nullptr;
    vx_resource_target* ssao = nullptr;
    vx_resource_geometry* floor = nullptr;
    vx_resource_geometry* box = nullptr;
    vx_resource_geometry* sphere = nullptr;
    vx_resource_geometry* tube_mesh = nullptr;
    vx_drawable_geometry_quad<vx_vf_pos_uv> quad;
    c_material_depth depth;
    vx_camera_perspective camera;
    vx_camera_orthographic screen;
    vx_camera_orthographic sun;
    vx_mat4 sun_view_projection;

    static constexpr vx_vec3 horizon{0.75f, 0.82f, 0.9f};
    static constexpr vx_vec3 zenith{0.25f, 0.45f, 0.8f};
    static constexpr vx_vec3 omni_position{2.5f, 0.8f, -4.0f};
    static constexpr float omni_radius = 3.0f;
    static constexpr vx_vec3 tube_a{-6.0f, 0.3f, -1.0f};
    static constexpr vx_vec3 tube_b{0.5f, 0.3f, -1.0f};
    static constexpr float tube_radius = 1.5f;

    void make()
    {
        vx_resource_manager& manager = materials_gl::manager();
        gbuffer = manager.create_target_multiple(lit_side, lit_side, "lit g-buffer");
        gbuffer->add_attachment(render_target_format_rgba8);
        gbuffer->add_attachment(render_target_format_rgba8);
        gbuffer->add_attachment(render_target_format_rg16f);
        output = manager.create_target(lit_side, lit_side, render_target_format_rgba8,
                                       render_target_format_depth, "lit output");
        atlas = manager.create_target(2 * lit_side, 2 * lit_side, render_target_format_rgba8,
                                      render_target_format_depth, "shadow atlas");
        water = manager.create_target(lit_side, lit_side, render_target_format_rgba8,
                                      render_target_format_depth, "water depth");
        ssao = manager.create_target(lit_side, lit_side, render_target_format_rgba8,
                                     render_target_format_depth, "ssao");
        depth.init(manager, true);
        quad.create_buffers(manager);
        const std::array<std::array<float, 5>, 4> corners{
            {{-1, -1, 0, 0, 0}, {1, -1, 0, 1, 0}, {1, 1, 0, 1, 1}, {-1, 1, 0, 0, 1}}};
        for (std::size_t i = 0; i < 4; ++i)
            quad.vertex_buffer->vertices()[i] = {{corners[i][0], corners[i][1], corners[i][2]},
                                                 {corners[i][3], corners[i][4]}};
        scene_mesh_28 floor_mesh;
        floor_mesh.add_floor(-60.0f, -150.0f, 60.0f, 12.0f, 0.0f, {160, 160, 160, 255});
        floor = floor_mesh.upload();
        scene_mesh_28 box_mesh;
        const pixel_colour paint{0, 0, 0, 1};
        box_mesh.add_box({0.0f, 1.0f, -5.0f}, {1.0f, 1.0f, 1.0f}, {paint, paint, paint, paint, paint, paint});
        box = box_mesh.upload();
        scene_mesh_28 sphere_mesh;
        sphere_mesh.add_sphere(1.0f, 8, 16);
        sphere = sphere_mesh.upload();
        // The tube's mesh: a box around the segment grown by the range.
        scene_mesh_28 tube_box;
        const pixel_colour white{255, 255, 255, 255};
        tube_box.add_box({(tube_a.x + tube_b.x) * 0.5f, tube_a.y, tube_a.z},
                         {(tube_b.x - tube_a.x) * 0.5f + tube_radius, tube_radius, tube_radius},
                         {white, white, white, white, white, white});
        tube_mesh = tube_box.upload();
        materials_gl::process_resources();

        camera.field_of_view = 1.0471976f;
        camera.near_plane = 0.5f;
        camera.far_plane = 300.0f;
        scene_place_camera(camera, {0.0f, 5.0f, 8.0f}, {0.0f, -4.5f, -14.0f}, 1.0f);
        screen.view_projection = vx_mat4();
        sun.near_plane = 1.0f;
        sun.far_plane = 80.0f;
        sun.set_extents(-12.0f, 12.0f, -12.0f, 12.0f);
        const vx_vec3 travel = scene_math::normalise({-1.0f, -1.0f, 0.0f});
        scene_place_camera(sun, {30.0f * -travel.x, 30.0f * -travel.y, -5.0f}, travel, 1.0f);
        sun_view_projection = sun.view_projection;
    }

    void release() { quad.release_buffers(materials_gl::manager()); }

    // The g-buffer: floor and box; the shadow atlas: the box's depth in cascade 0 (its lower-left
    // quarter); water depth 1 everywhere, no occlusion.
    void fill(const test_solid_light_materials& m) const
    {
        const vx_gl_table& g = gl();
        gbuffer->bind_and_clear(0, true);
        g.enable(gl_const::depth_test);
        g.depth_func(gl_const::less);
        g.disable(gl_const::blend);
        g.disable(gl_const::cull_face);
        m.opaque.bind(camera, camera.view_projection, camera.view_projection);
        const vx_mat4 identity;
        m.opaque.draw(*floor, 0, 0, identity, identity, identity, 1.0f, 0, 0, 0, false, false, false, false);
        m.opaque.draw(*box, 0, 0, identity, identity, identity, 1.0f, 0xFF2848C8u, 0, 0, false, false, false,
                      false);
        m.opaque.end();
        atlas->bind_and_clear(0, true);
        g.viewport(0, 0, lit_side, lit_side);
        depth.bind(sun_view_projection);
        depth.draw(*box, 0, 0, identity);
        depth.end();
        water->bind_and_clear(0, true);
        ssao->bind_and_clear(0xFFFFFFFFu, true);
    }

    [[nodiscard]] directional_light_inputs sun_inputs() const
    {
        directional_light_inputs in;
        in.screen_camera = &screen;
        in.frame_camera = &camera;
        in.main_light_camera = &sun;
        for (light_shadow_cascade& cascade : in.cascades)
        {
            cascade.far_distance = 1000.0f;
            cascade.world_to_shadow = sun_view_projection;
        }
        in.cascades[0].far_distance = 200.0f;
        in.shadow_atlas = atlas;
        in.sky_horizon = horizon;
        in.sky_zenith = zenith;
        in.ambient_low = 0xFF322828u;
        in.ambient_high = 0xFF6E5A5Au;
        in.light_colour = {1.0f, 0.95f, 0.85f};
        in.light_intensity = 0.7f;
        in.fog_density = 0.002f;
        in.underwater_colour = {0.1f, 0.3f, 0.4f};
        in.ash_colour = {0.3f, 0.3f, 0.3f};
        in.gbuffer = gbuffer;
        in.ssao = ssao;
        in.water_depth = water;
        in.camera_world = {0.0f, 5.0f, 8.0f};
        in.ssao_flag = 1;
        return in;
    }

    // The sun over the cleared output; with the omni and the tube light added when asked.
    [[nodiscard]] material_picture light(const test_solid_light_materials& m, bool omni, bool tube) const
    {
        const vx_gl_table& g = gl();
        output->bind_and_clear(0xFFFF00FFu, true);
        g.disable(gl_const::depth_test);
        g.disable(gl_const::blend);
        EXPECT_TRUE(m.light.bind(sun_inputs()));
        m.light.draw(quad);
        m.light.end();
        g.enable(gl_const::blend);
        g.blend_func(gl_const::one, gl_const::one);
        g.enable(gl_const::cull_face);
        g.cull_face(gl_const::front);
        if (omni)
        {
            c_render_queue::omni_light_entry entry;
            entry.color = {1.6f, 1.3f, 0.9f};
            entry.radius = omni_radius;
            const vx_mat4 world = scene_math::multiply(
                scene_math::translation(omni_position.x, omni_position.y, omni_position.z),
                scene_math::scale(omni_radius * 1.15f));
            EXPECT_TRUE(
                m.omni.bind(&camera, &camera, gbuffer, water, {0.1f, 0.3f, 0.4f}, horizon, zenith, 0));
            m.omni.draw(*sphere, world, omni_position, entry);
            m.omni.end();
        }
        if (tube)
        {
            c_render_queue::tube_light_entry entry;
            entry.end_a = tube_a;
            entry.end_b = tube_b;
            entry.radius = tube_radius;
            entry.color = {0.6f, 1.2f, 1.6f};
            EXPECT_TRUE(m.tube.bind(&camera, &camera, gbuffer));
            m.tube.draw(*tube_mesh, vx_mat4(), entry);
            m.tube.end();
        }
        g.disable(gl_const::cull_face);
        g.disable(gl_const::blend);
        return scene_read_colour(*output, 0, lit_side);
    }

    // Mean luminance of the 3 x 3 pixels around a floor point.
    [[nodiscard]] double floor_luminance(const material_picture& picture, const vx_vec3& point) const
    {
        const std::array<int, 2> at = scene_pixel(camera, point, lit_side);
        double sum = 0.0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                sum += scene_luminance(picture.at(at[0] + dx, at[1] + dy));
        return sum / 9.0;
    }

    // The sky's expected colour at a pixel: horizon to zenith by the view ray's height.
    [[nodiscard]] std::array<int, 3> sky_at(int x, int y) const
    {
        const vx_mat4 inverse = camera.view_projection.inverse();
        const vx_vec3 ndc{(static_cast<float>(x) + 0.5f) / lit_side * 2.0f - 1.0f,
                          (static_cast<float>(y) + 0.5f) / lit_side * 2.0f - 1.0f, 1.0f};
        const float* m = inverse.m;
        const float w = m[3] * ndc.x + m[7] * ndc.y + m[11] * ndc.z + m[15];
        const vx_vec3 far{(m[0] * ndc.x + m[4] * ndc.y + m[8] * ndc.z + m[12]) / w,
                          (m[1] * ndc.x + m[5] * ndc.y + m[9] * ndc.z + m[13]) / w,
                          (m[2] * ndc.x + m[6] * ndc.y + m[10] * ndc.z + m[14]) / w};
        const vx_vec3 ray = scene_math::normalise({far.x, far.y - 5.0f, far.z - 8.0f});
        const float t = std::clamp(ray.y, 0.0f, 1.0f);
        return {static_cast<int>(std::lround((horizon.x + (zenith.x - horizon.x) * t) * 255.0f)),
                static_cast<int>(std::lround((horizon.y + (zenith.y - horizon.y) * t) * 255.0f)),
                static_cast<int>(std::lround((horizon.z + (zenith.z - horizon.z) * t) * 255.0f))};
    }
};

double luminance_difference(const material_picture& a, const material_picture& b, int x, int y)
{
    return scene_luminance(a.at(x, y)) - scene_luminance(b.at(x, y));
}

} // namespace

// The lighting sampler: sun with one shadow cascade, omni light and tube light over a hand-made
// g-buffer, the sky above the horizon. Written as render_lighting_sampler.png.
TEST_F(SolidLightGl, LightingSampler)
{
    lighting_scene scene;
    scene.make();
    scene.fill(*s_materials);
    const material_picture sun = scene.light(*s_materials, false, false);
    const material_picture with_omni = scene.light(*s_materials, true, false);
    const material_picture frame = scene.light(*s_materials, true, true);
    materials_gl::write_png("render_lighting_sampler", frame);
    materials_gl::write_png("solid_lighting_sun_only", sun);
    const std::vector<float> depth = scene_read_depth(*scene.gbuffer, lit_side);

    // The floor in the box's shadow against the open floor.
    const double shadow = scene.floor_luminance(frame, {-2.0f, 0.0f, -5.0f});
    const double open = (scene.floor_luminance(frame, {-2.0f, 0.0f, -10.0f}) +
                         scene.floor_luminance(frame, {-6.0f, 0.0f, -6.0f}) +
                         scene.floor_luminance(frame, {4.0f, 0.0f, -10.0f})) /
                        3.0;
    EXPECT_LE(shadow, 0.6 * open) << shadow << " against " << open;

    // The omni pool: its centre at least 1.5 times the floor 30 pixels away, the light's own share
    // largest at the centre and gone at the radius.
    const std::array<int, 2> pool =
        scene_pixel(scene.camera, {scene.omni_position.x, 0.0f, scene.omni_position.z}, lit_side);
    const double centre = scene_luminance(frame.at(pool[0], pool[1]));
    EXPECT_GE(centre, 1.5 * scene_luminance(frame.at(pool[0] + 30, pool[1]))) << centre;
    EXPECT_GE(centre, 1.5 * scene_luminance(frame.at(pool[0], pool[1] - 30))) << centre;
    EXPECT_GT(luminance_difference(with_omni, sun, pool[0], pool[1]), 60.0);
    for (const vx_vec3& edge : {vx_vec3{scene.omni_position.x + 3.05f, 0.0f, scene.omni_position.z},
                                vx_vec3{scene.omni_position.x, 0.0f, scene.omni_position.z - 3.05f}})
    {
        const std::array<int, 2> at = scene_pixel(scene.camera, edge, lit_side);
        EXPECT_LE(std::abs(luminance_difference(with_omni, sun, at[0], at[1])), 1.5) << at[0] << " " << at[1];
    }
    for (int step = 1; step <= 6; ++step)
    {
        const vx_vec3 nearer{scene.omni_position.x + 0.5f * static_cast<float>(step - 1), 0.0f,
                             scene.omni_position.z};
        const vx_vec3 farther{scene.omni_position.x + 0.5f * static_cast<float>(step), 0.0f,
                              scene.omni_position.z};
        const std::array<int, 2> a = scene_pixel(scene.camera, nearer, lit_side);
        const std::array<int, 2> b = scene_pixel(scene.camera, farther, lit_side);
        EXPECT_GE(luminance_difference(with_omni, sun, a[0], a[1]) + 1.0,
                  luminance_difference(with_omni, sun, b[0], b[1]))
            << "the pool falls off away from its centre, step " << step;
    }

    // The tube's band along its axis, brighter than the floor 20 pixels off it.
    for (const float x : {-5.0f, -3.5f, -2.0f})
    {
        const std::array<int, 2> on = scene_pixel(scene.camera, {x, 0.0f, scene.tube_a.z}, lit_side);
        const double band = scene_luminance(frame.at(on[0], on[1]));
        EXPECT_GT(band, scene_luminance(frame.at(on[0], on[1] + 20)) + 20.0) << x;
        EXPECT_GT(band, scene_luminance(frame.at(on[0], on[1] - 20)) + 20.0) << x;
    }

    // The sky and the clear colour.
    int sky_pixels = 0;
    for (int y = 0; y < lit_side; ++y)
        for (int x = 0; x < lit_side; ++x)
        {
            const rgba_pixel p = frame.at(x, y);
            EXPECT_FALSE(p[0] == 255 && p[1] == 0 && p[2] == 255) << "clear colour at " << x << " " << y;
            if (depth[static_cast<std::size_t>(y * lit_side + x)] < 1.0f)
                continue;
            ++sky_pixels;
            const std::array<int, 3> expected = scene.sky_at(x, y);
            EXPECT_TRUE(solid_near(p, expected, 3))
                << "sky at " << x << " " << y << ": " << int(p[0]) << " " << int(p[1]) << " " << int(p[2])
                << " expected " << expected[0] << " " << expected[1] << " " << expected[2];
        }
    EXPECT_GT(sky_pixels, lit_side * 10);
    EXPECT_LT(sky_pixels, lit_side * lit_side / 2);
    scene.release();
}

// A heat source drawn from above into a heat map is hottest at its centre and cold at its radius; a
// lava quad's heat follows its vertex colour times the intensity.
TEST_F(SolidLightGl, HeatMapWriters)
{
    vx_camera_orthographic above;
    above.near_plane = 1.0f;
    above.far_plane = 100.0f;
    above.set_extents(-8.0f, 8.0f, -8.0f, 8.0f);
    scene_place_camera(above, {0.0f, 50.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 1.0f);
    scene_mesh_28 sphere;
    sphere.add_sphere(1.0f, 8, 16);
    vx_resource_geometry* sphere_mesh = sphere.upload();
    scene_mesh_28 lava;
    lava.add_floor(-8.0f, 4.0f, 8.0f, 8.0f, 0.0f, {128, 0, 0, 255});
    vx_resource_geometry* lava_mesh = lava.upload();

    materials_gl::begin(materials_gl::depth_target(), 0);
    const vx_gl_table& g = gl();
    g.disable(gl_const::depth_test);
    g.enable(gl_const::blend);
    g.blend_func(gl_const::one, gl_const::one);
    g.enable(gl_const::cull_face);
    g.cull_face(gl_const::front);
    c_render_queue::heat_source_entry source;
    source.radius = 4.0f;
    ASSERT_TRUE(s_materials->omni_heatmap.bind(&above, &materials_gl::gbuffer()));
    s_materials->omni_heatmap.draw(*sphere_mesh, scene_math::scale(4.6f), source);
    s_materials->omni_heatmap.end();
    g.disable(gl_const::cull_face);
    ASSERT_TRUE(s_materials->lava_heatmap.bind(&above, &materials_gl::gbuffer()));
    s_materials->lava_heatmap.draw(*lava_mesh, 0, 0, vx_mat4(), 1.5f);
    s_materials->lava_heatmap.end();
    g.disable(gl_const::blend);
    const material_picture heat = materials_gl::read_colour(materials_gl::depth_target(), 0);
    materials_gl::write_png("solid_heat_map", heat);

    const std::array<int, 2> centre = scene_pixel(above, {0.0f, 0.0f, 0.0f}, 64);
    EXPECT_GE(heat.at(centre[0], centre[1])[0], 250);
    // Four metres away (16 pixels) in x, and toward -z, the heat is gone.
    for (const vx_vec3& edge : {vx_vec3{4.1f, 0.0f, 0.0f}, vx_vec3{0.0f, 0.0f, -4.1f}})
    {
        const std::array<int, 2> at = scene_pixel(above, edge, 64);
        EXPECT_LE(heat.at(at[0], at[1])[0], 2) << at[0] << " " << at[1];
    }
    // Halfway, the smooth falloff (1 - d^2 / r^2)^2 at the pixel centre's distance.
    const std::array<int, 2> half = scene_pixel(above, {2.0f, 0.0f, 0.0f}, 64);
    const double dx = (half[0] + 0.5) / 64.0 * 16.0 - 8.0;
    const double dz = (half[1] + 0.5) / 64.0 * 16.0 - 8.0;
    const double falloff = std::pow(1.0 - (dx * dx + dz * dz) / 16.0, 2.0);
    EXPECT_NEAR(heat.at(half[0], half[1])[0], falloff * 255.0, 2.0) << dx << " " << dz;
    // The lava strip: red 128 / 255 x 1.5, facing up.
    const std::array<int, 2> on_lava = scene_pixel(above, {-6.0f, 0.0f, 6.0f}, 64);
    EXPECT_NEAR(heat.at(on_lava[0], on_lava[1])[0], 192, 2);
}
