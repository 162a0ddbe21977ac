// The opaque, skinned, instanced, editor and light materials on a real context: our shaders and the
// materials agree on every name, and pixels of an opaque box with its wireframe, a skinned strip bent
// by its palette, the sun with one shadow cascade over a hand-made g-buffer, an omni light's pool, a
// tube light's band and the lighting sampler frame.

#include "engine/platform/gpu/gl.h"
#include "render/materials/c_material_depth.h"
#include "render/materials/gl_tests/materials_gl_context.h"
#include "render/materials/gl_tests/solid_light_scene.h"
#include "render/materials/tests/material_test_geometry.h"
#include "render/materials/tests/test_material_families.h"
#include "render/materials/tests/test_solid_light_materials.h"

#include <gtest/gtest.h>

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
