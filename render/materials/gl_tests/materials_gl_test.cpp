// The materials on a real context: our shaders and the materials agree on every name, uniform values
// read back after bind, and pixels of the depth, sky, bubble, instanced and failing draws, ending in
// the sampler frame written to the test output.

#include "engine/platform/gpu/gl.h"
#include "engine/platform/gpu/instanced_batches.h"
#include "engine/platform/root/vx_platform_api.h"
#include "render/materials/gl_tests/materials_gl_context.h"
#include "render/materials/tests/material_test_geometry.h"
#include "render/materials/tests/test_material_families.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>

namespace
{

using materials_gl::side;

// Names a Part registers that our shader leaves unused, by program.
const std::map<std::string, std::set<std::string>> unused_names = {
    // Smoke writes a zero velocity of its own: the motion matrices reach no output.
    {"smoke_flare", {"mat_view_proj_prev", "mat_view_proj_next", "mat_world_prev", "mat_world_next"}},
};

std::array<float, 4> uniform_floats(const vx_material& material, const vx_program_binding* handle)
{
    std::array<float, 4> values{-9.0f, -9.0f, -9.0f, -9.0f};
    gl().get_uniformfv(material.program->program(), handle->location, values.data());
    return values;
}

gl_int uniform_int(const vx_material& material, const vx_program_binding* handle)
{
    gl_int value = -9;
    gl().get_uniformiv(material.program->program(), handle->location, &value);
    return value;
}

// A camera whose view-projection is the identity: positions are normalised device coordinates.
vx_camera_orthographic screen_camera()
{
    vx_camera_orthographic camera;
    camera.view_projection = vx_mat4();
    return camera;
}

// The full-screen quad of the sky: normals down at the bottom, up at the top.
vx_resource_geometry* sky_quad()
{
    test_quad quad = test_rectangle(-1, -1, 1, 1, 0.5f);
    quad.normal_y = {-1.0f, -1.0f, 1.0f, 1.0f};
    return make_test_geometry<28>(materials_gl::manager(), materials_gl::file_lock(), {quad}, 16);
}

bool near_colour(const rgba_pixel& got, const rgba_pixel& expected, int tolerance)
{
    for (std::size_t c = 0; c < 3; ++c)
    {
        if (std::abs(int(got[c]) - int(expected[c])) > tolerance)
            return false;
    }
    return true;
}

std::array<double, 3> row_mean(const material_picture& picture, int y)
{
    std::array<double, 3> sum{};
    for (int x = 0; x < picture.side; ++x)
        for (std::size_t c = 0; c < 3; ++c)
            sum[c] += picture.at(x, y)[c];
    for (double& s : sum)
        s /= picture.side;
    return sum;
}

// The test's own instanced program: cells at the block's xy, one colour.
struct cell_program
{
    vx_resource_program* program = nullptr;
    vx_program_binding* position = nullptr;
    vx_program_binding* view_projection = nullptr;
    vx_program_binding* offset = nullptr;

    void make()
    {
        program = materials_gl::manager().create_program(
            2, vx_string(materials_gl::fixture("instance_cells").c_str()));
        position = program->add_attribute("vertex_position_in");
        view_projection = program->add_uniform("mat_view_proj");
        offset = program->add_uniform("instance_offset_world");
        program->add_output(0, "gnormal_light_factor_out");
        program->add_output(1, "gcolor_out");
    }

    // 2500 cells of 50 x 50 from pixel (7, 2), one per instance.
    void draw(std::uint32_t asked) const
    {
        static vx_resource_geometry* cell = nullptr;
        static vx_resource_buffer_instance* cells = nullptr;
        if (cell == nullptr)
        {
            cell = make_test_geometry<28>(materials_gl::manager(), materials_gl::file_lock(),
                                          {test_rectangle(0, 0, 1, 1, 0)});
            cells = materials_gl::manager().create_instance_buffer(2500, 16);
            for (std::uint32_t i = 0; i < 2500; ++i)
            {
                const float xy[4] = {static_cast<float>(i % 50), static_cast<float>(i / 50), 0.0f, 0.0f};
                std::memcpy(cells->bytes().data() + i * 16, xy, 16);
            }
            materials_gl::process_resources();
        }
        const vx_gl_table& g = gl();
        g.use_program(program->program());
        g.enable_vertex_attrib_array(static_cast<gl_uint>(position->location));
        g.uniform_matrix_4fv(view_projection->location, 1, gl_const::false_value,
                             materials_gl::pixel_camera().view_projection.m);
        draw_instanced_batches(
            instanced_record(program->program(), position->location, offset->location, *cell, *cells), 0, 0,
            asked, {7.0f, 2.0f, 0.0f});
        g.disable_vertex_attrib_array(static_cast<gl_uint>(position->location));
        g.use_program(0);
    }
};

constexpr rgba_pixel cell_colour{51, 204, 102, 255};

int count_colour(const material_picture& picture, const rgba_pixel& colour)
{
    int n = 0;
    for (const rgba_pixel& p : picture.pixels)
        n += near_colour(p, colour, 1) ? 1 : 0;
    return n;
}

class MaterialsGl : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_materials = std::make_unique<test_material_families>();
        s_materials->init(materials_gl::manager(), graphics_settings(2, true, true));
        s_cells.make();
        materials_gl::process_resources();
    }
    static void TearDownTestSuite() { s_materials.reset(); }

    static inline std::unique_ptr<test_material_families> s_materials;
    static inline cell_program s_cells;
};

} // namespace

// Every program of the family links, every registered name resolves and each output sits at its
// index; the velocity-off variants build too.
TEST_F(MaterialsGl, ShadersAndMaterialsAgree)
{
    auto off = std::make_unique<test_material_families>();
    off->init(materials_gl::manager(), graphics_settings(0, false, false));
    materials_gl::process_resources();
    for (test_material_families* set : {s_materials.get(), off.get()})
    {
        for (const auto& [name, material] : set->all())
        {
            const vx_resource_program& program = *material->program;
            ASSERT_TRUE(program.usable()) << name;
            if (set != s_materials.get())
                continue;
            const auto allowed =
                unused_names.contains(name) ? unused_names.at(name) : std::set<std::string>{};
            for (std::uint32_t i = 0; i < program.uniform_count(); ++i)
                EXPECT_EQ(program.uniform(i).location >= 0, !allowed.contains(program.uniform(i).name))
                    << name << " uniform " << program.uniform(i).name;
            for (std::uint32_t i = 0; i < program.attribute_count(); ++i)
                EXPECT_GE(program.attribute(i).location, 0)
                    << name << " attribute " << program.attribute(i).name;
            for (std::uint32_t i = 0; i < program.output_count(); ++i)
                EXPECT_EQ(gl().get_frag_data_location(program.program(), program.output(i).name.c_str()),
                          static_cast<gl_int>(program.output(i).index))
                    << name << " output " << program.output(i).name.c_str();
        }
    }
    // Smoke's own velocity output sits at 2.
    EXPECT_EQ(gl().get_frag_data_location(s_materials->smoke.program->program(), "gvelocity_out"), 2);
}

TEST_F(MaterialsGl, UniformValuesReadBackAfterBind)
{
    test_material_families& m = *s_materials;
    const vx_camera_orthographic camera = screen_camera();
    vx_resource_geometry* quad = make_test_geometry<12>(materials_gl::manager(), materials_gl::file_lock(),
                                                        {test_rectangle(-1, -1, 1, 1, 0)});
    materials_gl::begin(materials_gl::gbuffer(), 0);

    // A colour word as byte / 255.
    m.bubbles.bind(camera, vx_mat4(), vx_mat4());
    m.bubbles.draw(*quad, 0, 0, vx_mat4(), 0x80FF0000u);
    const auto colour = uniform_floats(m.bubbles, m.bubbles.uniforms[4]);
    EXPECT_EQ(colour[0], 0.0f);
    EXPECT_EQ(colour[1], 0.0f);
    EXPECT_EQ(colour[2], 1.0f);
    EXPECT_FLOAT_EQ(colour[3], 128.0f / 255.0f);
    m.bubbles.end();

    // Foam timers: three binds that advance, then one that does not.
    vx_camera_orthographic water = materials_gl::pixel_camera();
    const float expected_timers[] = {0.01f, 0.02f, 0.03f, 0.03f};
    for (int i = 0; i < 4; ++i)
    {
        c_material_foam_particle::pass_values values;
        values.advance = i < 3;
        m.foam_particle.bind(camera, vx_mat4(), vx_mat4(), water, materials_gl::depth_target(), values);
        EXPECT_FLOAT_EQ(
            uniform_floats(m.foam_particle, m.foam_particle.uniforms[c_material_foam_particle::timer])[0],
            expected_timers[i]);
        c_material_ocean_foam::pass_values foam;
        foam.advance = i < 3;
        m.ocean_foam.bind(camera, vx_mat4(), vx_mat4(), materials_gl::depth_target(), foam);
        EXPECT_FLOAT_EQ(
            uniform_floats(m.ocean_foam, m.ocean_foam.uniforms[c_material_ocean_foam::noise_scroll_timer])[0],
            expected_timers[i]);
    }
    // The spacing of an orthographic water camera: its texture-space x of (3.25, 3.25, 3.25).
    const float x = vx_mat4::transformed_point(water.view_projection, {3.25f, 3.25f, 3.25f}).x;
    EXPECT_FLOAT_EQ(
        uniform_floats(m.foam_particle,
                       m.foam_particle.uniforms[c_material_foam_particle::ocean_spacing_texels])[0],
        0.5f * x + 0.5f);
    m.foam_particle.end();

    // Without a wave texture the sea's height map leaves the three texture uniforms as they were.
    using o = c_material_depth_ocean;
    const vx_gl_table& g = gl();
    g.use_program(m.depth_ocean.program->program());
    g.uniform_1i(m.depth_ocean.uniforms[o::texture_wave_height_scale]->location, 7);
    g.uniform_1f(m.depth_ocean.uniforms[o::world_to_texture_scale]->location, 0.5f);
    g.uniform_3f(m.depth_ocean.uniforms[o::world_offset]->location, 1.0f, 2.0f, 3.0f);
    g.uniform_1i(m.depth_ocean.uniforms[o::is_scale_height]->location, 1);
    material_wave wave;
    wave.timer = 4.0f;
    m.depth_ocean.bind(camera, {0.0f, 10.0f, 0.0f}, nullptr, wave, {100.0, 200.0, 300.0});
    EXPECT_EQ(uniform_int(m.depth_ocean, m.depth_ocean.uniforms[o::texture_wave_height_scale]), 7);
    EXPECT_EQ(uniform_floats(m.depth_ocean, m.depth_ocean.uniforms[o::world_to_texture_scale])[0], 0.5f);
    const auto offset = uniform_floats(m.depth_ocean, m.depth_ocean.uniforms[o::world_offset]);
    EXPECT_EQ((std::array<float, 3>{offset[0], offset[1], offset[2]}),
              (std::array<float, 3>{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(uniform_int(m.depth_ocean, m.depth_ocean.uniforms[o::is_scale_height]), 0);
    EXPECT_EQ(uniform_floats(m.depth_ocean, m.depth_ocean.uniforms[o::wave_timer])[0], 4.0f);
    m.depth_ocean.end();
}

// Two quads side by side: count 0 draws both halves, (6, 6) only the second; the depth read back
// is the projected z.
TEST_F(MaterialsGl, DepthRangeDrawsHalvesAtTheirDepth)
{
    const vx_camera_orthographic camera = materials_gl::pixel_camera();
    const float z = 0.25f;
    vx_resource_geometry* halves = make_test_geometry<28>(
        materials_gl::manager(), materials_gl::file_lock(),
        {test_rectangle(0, 0, side / 2, side, z), test_rectangle(side / 2, 0, side, side, z)});
    const vx_vec3 projected = vx_mat4::transformed_point(camera.view_projection, {1.0f, 1.0f, z});
    const float expected = projected.z * 0.5f + 0.5f;
    struct row
    {
        std::uint32_t first;
        std::uint32_t count;
        bool left;
    };
    for (const row r : {row{0, 0, true}, row{6, 6, false}})
    {
        materials_gl::begin(materials_gl::depth_target(), 0);
        s_materials->depth.bind(camera.view_projection);
        s_materials->depth.draw(*halves, r.first, r.count, vx_mat4());
        s_materials->depth.end();
        const std::vector<float> depth = materials_gl::read_depth();
        for (const auto& [px, drawn] : {std::pair{10, r.left}, std::pair{50, true}})
        {
            for (const int py : {0, 31, 63})
            {
                const float d = depth[static_cast<std::size_t>(py * side + px)];
                EXPECT_NEAR(d, drawn ? expected : 1.0f, 1e-4f) << r.first << " at " << px << ", " << py;
            }
        }
    }
}

// The sky fills the g-buffer: colour rows from the colour below to the colour above, no velocity for
// a still camera, and every pixel's normal and light factor written.
TEST_F(MaterialsGl, SkyFillsTheGbuffer)
{
    const vx_vec3 up{0.2f, 0.4f, 0.9f};
    const vx_vec3 down{0.9f, 0.6f, 0.3f};
    vx_resource_geometry* quad = sky_quad();
    materials_gl::begin(materials_gl::gbuffer(), 0xFF00FF00u);
    s_materials->sky.bind(screen_camera(), vx_mat4(), vx_mat4(), up, down);
    s_materials->sky.draw(*quad, 0, 0, vx_mat4(), vx_mat4(), vx_mat4());
    s_materials->sky.end();
    const material_picture colour = materials_gl::read_colour(materials_gl::gbuffer(), 1);
    const auto top = row_mean(colour, side - 1);
    const auto bottom = row_mean(colour, 0);
    for (std::size_t c = 0; c < 3; ++c)
    {
        EXPECT_NEAR(top[c], (&up.x)[c] * 255.0, 3.0) << c;
        EXPECT_NEAR(bottom[c], (&down.x)[c] * 255.0, 3.0) << c;
    }
    for (int y = 1; y < side; ++y)
        EXPECT_GE(row_mean(colour, y)[2], row_mean(colour, y - 1)[2] - 1.0) << y;
    for (const float v : materials_gl::read_velocity())
        ASSERT_EQ(v, 0.0f);
    EXPECT_TRUE(materials_gl::same_as_reference("sky_gradient", colour, 2));
    const material_picture normals = materials_gl::read_colour(materials_gl::gbuffer(), 0);
    EXPECT_EQ(count_colour(normals, {128, 128, 128, 0}), side * side);
}

// A shader that does not compile: one console line, no pixel from its draws; the material drawn
// after it fills its pixels.
TEST_F(MaterialsGl, FailedProgramDrawsNothingAndTheNextMaterialDraws)
{
    c_material_bubbles broken;
    broken.program =
        materials_gl::manager().create_program(2, vx_string(materials_gl::fixture("broken").c_str()));
    material_register_attributes(*broken.program, c_material_bubbles::attribute_names, broken.attributes);
    material_register_uniforms(*broken.program, c_material_bubbles::uniform_names, broken.uniforms);
    material_add_gbuffer_outputs(*broken.program, false);
    ::testing::internal::CaptureStdout();
    materials_gl::process_resources();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_NE(out.find("fixtures/broken: fragment stage does not compile: "), std::string::npos) << out;
    EXPECT_LE(out.size(), 400u);
    ASSERT_FALSE(broken.program->usable());

    vx_resource_geometry* quad = make_test_geometry<12>(materials_gl::manager(), materials_gl::file_lock(),
                                                        {test_rectangle(-1, -1, 1, 1, 0)});
    materials_gl::begin(materials_gl::gbuffer(), 0);
    broken.bind(screen_camera(), vx_mat4(), vx_mat4());
    broken.draw(*quad, 0, 0, vx_mat4(), 0xFFFFFFFFu);
    broken.end();
    EXPECT_EQ(count_colour(materials_gl::read_colour(materials_gl::gbuffer(), 1), {0, 0, 0, 0}), side * side);
    s_materials->bubbles.bind(screen_camera(), vx_mat4(), vx_mat4());
    s_materials->bubbles.draw(*quad, 0, 0, vx_mat4(), 0xFFFF0000u);
    s_materials->bubbles.end();
    EXPECT_EQ(count_colour(materials_gl::read_colour(materials_gl::gbuffer(), 1), {0, 0, 255, 255}),
              side * side);
}

// One cell per instance on the real context, also when more are asked than the buffer holds.
TEST_F(MaterialsGl, InstancedCellsOnePerInstance)
{
    for (const std::uint32_t asked : {2500u, 4000u})
    {
        materials_gl::begin(materials_gl::gbuffer(), 0);
        s_cells.draw(asked);
        EXPECT_EQ(count_colour(materials_gl::read_colour(materials_gl::gbuffer(), 1), cell_colour), 2500)
            << asked;
    }
}

// The sea's bind, then one water mesh drawn as the frame draws it: "mat_world", position and normal
// into the 32-byte layout, whole geometry, end.
TEST_F(MaterialsGl, WaterMeshDrawsAfterBind)
{
    test_material_families& m = *s_materials;
    test_quad surface = test_rectangle(-1, -1, 1, 1, 0.0f);
    surface.normal_y = {1.0f, 1.0f, 1.0f, 1.0f};
    vx_resource_geometry* mesh =
        make_test_geometry<32>(materials_gl::manager(), materials_gl::file_lock(), {surface}, 20);
    vx_camera_orthographic camera = screen_camera();
    camera.transform.set_translation({0.0, 3.0, 2.0});
    camera.axis_z = {0.0f, -1.0f, 0.0f};
    c_material_water::environment values;
    values.sky_horizon = {0.6f, 0.7f, 0.8f};
    values.sky_zenith = {0.2f, 0.3f, 0.9f};
    values.underwater = {0.0f, 0.2f, 0.3f};
    // The scene behind the water: blue, at depth 0 (its red).
    materials_gl::begin(materials_gl::depth_target(), 0xFFFF0000u);
    materials_gl::begin(materials_gl::gbuffer(), 0);
    m.water.bind(camera, camera, materials_gl::depth_target(), materials_gl::depth_target(), nullptr, values);
    const auto screen = uniform_floats(m.water, m.water.uniforms[c_material_water::screen_size]);
    EXPECT_EQ(screen[0], float(side));
    material_upload::matrix(m.water.uniforms[c_material_water::mat_world], vx_mat4());
    material_draw_range(
        *mesh, 0, 0, material_layouts::pos_uv_normal_32,
        {{m.water.attributes[0], e_vertex_role::position}, {m.water.attributes[1], e_vertex_role::normal}});
    m.water.end();
    const material_picture sea = materials_gl::read_colour(materials_gl::gbuffer(), 0);
    // Shallow water over a blue scene shows the scene through it.
    EXPECT_EQ(count_colour(sea, {0, 0, 255, 255}), side * side);
}

// Foam lies thicker over shallow water: the depth chain's raw depth (its one channel) becomes an eye
// distance through the camera's projection, so a floor 0.25 m under the surface adds to the noise
// where a floor 40 m down adds nothing.
TEST_F(MaterialsGl, FoamThickensOverShallowWater)
{
    test_material_families& m = *s_materials;
    // Straight down from 10 m above the sea, orthographic over 80 m, near 1 and far 100.
    vx_camera_orthographic camera;
    camera.transform.set_translation({0.0, 10.0, 0.0});
    camera.view = vx_mat4();
    camera.view.m[5] = 0.0f;
    camera.view.m[6] = 1.0f;
    camera.view.m[9] = -1.0f;
    camera.view.m[10] = 0.0f;
    camera.view.m[14] = -10.0f;
    vx_mat4 projection;
    projection.m[0] = 1.0f / 40.0f;
    projection.m[5] = 1.0f / 40.0f;
    projection.m[10] = -2.0f / 99.0f;
    projection.m[14] = -101.0f / 99.0f;
    camera.view_projection = vx_mat4::product(projection, camera.view);
    // The sea: the unit quad laid flat at height 0 and stretched to 80 m.
    vx_mat4 flat;
    flat.m[0] = 40.0f;
    flat.m[5] = 0.0f;
    flat.m[6] = -40.0f;
    flat.m[9] = 1.0f;
    flat.m[10] = 0.0f;
    vx_resource_geometry* sea = make_test_geometry<32>(materials_gl::manager(), materials_gl::file_lock(),
                                                       {test_rectangle(-1, -1, 1, 1, 0.0f)}, 20);
    vx_resource_target* chain = materials_gl::manager().create_target(
        side, side, render_target_format_rgba16f, render_target_format_depth, "foam depth chain");
    materials_gl::process_resources();
    const auto foam_pixels = [&](float floor_depth)
    {
        const float raw =
            vx_mat4::transformed_point(camera.view_projection, {0.0f, -floor_depth, 0.0f}).z * 0.5f + 0.5f;
        std::vector<float> texels(static_cast<std::size_t>(side * side * 4), 0.0f);
        for (std::size_t i = 0; i < texels.size(); i += 4)
            texels[i] = raw;
        const vx_gl_table& g = gl();
        g.active_texture(gl_const::texture0);
        g.bind_texture(gl_const::texture_2d, chain->colour().texture);
        g.tex_sub_image_2d(gl_const::texture_2d, 0, 0, 0, side, side, gl_const::rgba, gl_const::float_type,
                           texels.data());
        materials_gl::begin(materials_gl::gbuffer(), 0);
        c_material_ocean_foam::pass_values values;
        m.ocean_foam.bind(camera, camera.view_projection, camera.view_projection, *chain, values);
        m.ocean_foam.draw(*sea, flat);
        m.ocean_foam.end();
        const material_picture colour = materials_gl::read_colour(materials_gl::gbuffer(), 1);
        int covered = 0;
        for (const rgba_pixel& pixel : colour.pixels)
            covered += pixel[3] != 0 ? 1 : 0;
        return covered;
    };
    const int shallow = foam_pixels(0.25f);
    const int deep = foam_pixels(40.0f);
    RecordProperty("foam_pixels_shallow", shallow);
    RecordProperty("foam_pixels_deep", deep);
    EXPECT_GT(shallow, deep + side * side / 8) << "shallow " << shallow << ", deep " << deep;
    EXPECT_EQ(gl().get_error(), gl_const::no_error);
    materials_gl::manager().release(e_resource_store::targets, chain);
}

// The sampler frame: the sky over the whole g-buffer, 2500 instanced cells and one red bubble quad,
// written as render_materials_sampler.png.
TEST_F(MaterialsGl, SamplerFrame)
{
    const vx_vec3 up{0.25f, 0.45f, 0.85f};
    const vx_vec3 down{0.85f, 0.75f, 0.55f};
    vx_resource_geometry* sky = sky_quad();
    vx_resource_geometry* bubble = make_test_geometry<12>(materials_gl::manager(), materials_gl::file_lock(),
                                                          {test_rectangle(28, 54, 36, 62, 0.5f)});
    materials_gl::begin(materials_gl::gbuffer(), 0);
    s_materials->sky.bind(screen_camera(), vx_mat4(), vx_mat4(), up, down);
    s_materials->sky.draw(*sky, 0, 0, vx_mat4(), vx_mat4(), vx_mat4());
    s_materials->sky.end();
    gl().clear(gl_const::depth_buffer_bit);
    s_cells.draw(2500);
    const vx_mat4 pixels = materials_gl::pixel_camera().view_projection;
    vx_camera_orthographic camera = materials_gl::pixel_camera();
    s_materials->bubbles.bind(camera, pixels, pixels);
    s_materials->bubbles.draw(*bubble, 0, 0, vx_mat4(), 0xFF0000FFu);
    s_materials->bubbles.end();
    const material_picture frame = materials_gl::read_colour(materials_gl::gbuffer(), 1);
    const std::string path = materials_gl::write_png("render_materials_sampler", frame);
    EXPECT_TRUE(materials_gl::same_as_reference("render_materials_sampler", frame, 2));

    const auto top = row_mean(frame, side - 1);
    const auto bottom = row_mean(frame, 0);
    for (std::size_t c = 0; c < 3; ++c)
    {
        EXPECT_NEAR(top[c], (&up.x)[c] * 255.0, 3.0) << path;
        EXPECT_NEAR(bottom[c], (&down.x)[c] * 255.0, 3.0) << path;
    }
    EXPECT_EQ(count_colour(frame, cell_colour), 2500) << path;
    for (int y = 54; y < 62; ++y)
        for (int x = 28; x < 36; ++x)
            EXPECT_TRUE(near_colour(frame.at(x, y), {255, 0, 0, 255}, 2))
                << x << ", " << y << ": " << int(frame.at(x, y)[0]) << " " << int(frame.at(x, y)[1]) << " "
                << int(frame.at(x, y)[2]);
}
