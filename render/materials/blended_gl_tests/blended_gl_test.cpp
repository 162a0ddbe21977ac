// The blended, environment-effect, map and editor materials on a real context: our shaders and the
// materials agree on every name; an additive quad adds, a glass pane tints, stars light exactly their
// pixels, a monitor shows its video target pixel for pixel and leaves it nearest-filtered, the editor
// paints the flag's colour, the tornado's funnel carries its noise-modulated colour into the g-buffer,
// and the blended sampler frame.

#include "engine/platform/gpu/gl.h"
#include "engine/platform/root/vx_platform_api.h"
#include "render/materials/blended_gl_tests/blended_gl_scene.h"
#include "render/materials/tests/test_blended_materials.h"
#include "render/materials/tests/test_material_families.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

namespace
{

// Names a material registers that our shader leaves unused, by label.
const std::map<std::string, std::set<std::string>> blended_unused_names = {};

class BlendedGl : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_materials = std::make_unique<test_blended_materials>();
        s_materials->init(materials_gl::manager(), graphics_settings(2, true));
        materials_gl::process_resources();
    }
    static void TearDownTestSuite() { s_materials.reset(); }

    static inline std::unique_ptr<test_blended_materials> s_materials;
};

bool blended_near(const rgba_pixel& got, const std::array<int, 3>& expected, int tolerance)
{
    for (std::size_t c = 0; c < 3; ++c)
        if (std::abs(int(got[c]) - expected[c]) > tolerance)
            return false;
    return true;
}

std::string blended_text(const rgba_pixel& p)
{
    return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ")";
}

int brightest(const rgba_pixel& p)
{
    return std::max({int(p[0]), int(p[1]), int(p[2])});
}

vx_mat4 blended_translation(float x, float y)
{
    vx_mat4 m;
    m.m[12] = x;
    m.m[13] = y;
    return m;
}

} // namespace

// Every program links, every registered name resolves and each output sits at its index; the
// underwater plant's velocity-off variant links too.
TEST_F(BlendedGl, ShadersAndMaterialsAgree)
{
    c_material_underwater_plant plant_off;
    plant_off.init(materials_gl::manager(), graphics_settings(0, false));
    materials_gl::process_resources();
    EXPECT_TRUE(plant_off.program->usable());
    for (const test_blended_material& entry : s_materials->all())
    {
        const vx_resource_program& program = *entry.material->program;
        ASSERT_TRUE(program.usable()) << entry.label;
        const auto allowed = blended_unused_names.contains(entry.label) ? blended_unused_names.at(entry.label)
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

// Colour (0.5, 0.25, 0) with factor 2 over grey 0.2, blended (source alpha, one): (1.0, 0.7, 0.2);
// the clipped variant draws only above its plane.
TEST_F(BlendedGl, AdditiveQuadAddsOverTheBackground)
{
    vx_resource_target& target = materials_gl::depth_target();
    vx_resource_geometry* quad = blended_geometry({blended_rectangle(16, 16, 48, 48, 0)}, {});
    const vx_camera_orthographic camera = blended_camera(64.0f);
    blended_begin(target, 0xFF333333u, gl_const::src_alpha, gl_const::one);
    s_materials->additive.bind(camera);
    s_materials->additive.draw(*quad, 0, 0, vx_mat4(), true, 0xFF004080u, 2.0f);
    s_materials->additive.end();
    const material_picture picture = blended_read(target);
    EXPECT_TRUE(blended_near(picture.at(32, 32), {255, 179, 51}, 2)) << blended_text(picture.at(32, 32));
    EXPECT_TRUE(blended_near(picture.at(8, 8), {51, 51, 51}, 0)) << blended_text(picture.at(8, 8));

    // The clipped variant keeps only what lies above the plane y = 32.
    blended_begin(target, 0xFF333333u, gl_const::src_alpha, gl_const::one);
    s_materials->additive_clip.bind(camera);
    s_materials->additive_clip.draw(*quad, 0, 0, vx_mat4(), true, 0xFF004080u, 2.0f,
                                    vx_plane(32.0, {0.0f, 1.0f, 0.0f}));
    s_materials->additive_clip.end();
    const material_picture clipped = blended_read(target);
    EXPECT_TRUE(blended_near(clipped.at(32, 40), {255, 179, 51}, 2)) << blended_text(clipped.at(32, 40));
    EXPECT_TRUE(blended_near(clipped.at(32, 24), {51, 51, 51}, 0)) << blended_text(clipped.at(32, 24));
    materials_gl::manager().release(e_resource_store::geometries, quad);
}

// A pane of (0, 0, 255) at alpha 128 over red, blended (one, one minus source alpha): half way.
TEST_F(BlendedGl, GlassPaneTintsTowardItsColourByItsAlpha)
{
    vx_resource_manager& manager = materials_gl::manager();
    vx_resource_target* water =
        manager.create_target(64, 64, render_target_format_rgba8, render_target_format_depth, "water depth");
    vx_resource_geometry* pane = blended_geometry({blended_rectangle(16, 16, 48, 48, 0xFFFFFFFFu)}, {});
    materials_gl::process_resources();
    blended_begin(*water, 0, gl_const::one, gl_const::zero);
    vx_platform_api platform;
    const vx_camera_orthographic camera = blended_camera(64.0f);
    vx_resource_target& target = materials_gl::depth_target();
    blended_begin(target, 0xFF0000FFu, gl_const::one, gl_const::one_minus_src_alpha);
    glass_pass pass;
    pass.sky_colour_up = {0.3f, 0.5f, 0.9f};
    pass.sky_colour_down = {0.8f, 0.8f, 0.8f};
    pass.water_depth = water;
    s_materials->glass.bind(platform, camera, pass);
    s_materials->glass.draw(*pane, 0, 0, vx_mat4(), 0x80FF0000u);
    s_materials->glass.end();
    const material_picture picture = blended_read(target);
    EXPECT_TRUE(blended_near(picture.at(32, 32), {127, 0, 128}, 2)) << blended_text(picture.at(32, 32));
    EXPECT_TRUE(blended_near(picture.at(8, 8), {255, 0, 0}, 0)) << blended_text(picture.at(8, 8));
    manager.release(e_resource_store::geometries, pane);
    manager.release(e_resource_store::targets, water);
}

// Colour A where the flag asks for it, B and C likewise; flag 0 mixes by the vertex colour.
TEST_F(BlendedGl, EditorPaintsTheFlagsColour)
{
    vx_resource_target& target = materials_gl::depth_target();
    blended_quad up = blended_rectangle(8, 8, 24, 24, 0xFF0000FFu);
    for (blended_vertex& v : up)
        v.normal = {0.0f, 1.0f, 0.0f};
    vx_resource_geometry* quad = blended_geometry({up}, {});
    const vx_camera_orthographic camera = blended_camera(64.0f);
    blended_begin(target, 0xFF000000u, gl_const::one, gl_const::zero);
    s_materials->editor.bind(camera);
    const editor_colours colours{0xFF2080E0u, 0xFF10C040u, 0xFFA0A0A0u, 1};
    struct row
    {
        std::uint8_t flag;
        float x;
        float y;
        std::array<int, 3> expected;
    };
    const row rows[] = {{1, 0, 0, {0xE0, 0x80, 0x20}},
                        {2, 24, 0, {0x40, 0xC0, 0x10}},
                        {3, 0, 24, {0xA0, 0xA0, 0xA0}},
                        {0, 24, 24, {0xE0, 0x80, 0x20}}};
    for (const row& r : rows)
    {
        editor_colours c = colours;
        c.flag = r.flag;
        s_materials->editor.draw(*quad, 0, 0, blended_translation(r.x, r.y), c);
    }
    s_materials->editor.end();
    const material_picture picture = blended_read(target);
    for (const row& r : rows)
    {
        const rgba_pixel p = picture.at(static_cast<int>(r.x) + 16, static_cast<int>(r.y) + 16);
        EXPECT_TRUE(blended_near(p, r.expected, 1)) << "flag " << int(r.flag) << " " << blended_text(p);
    }
    EXPECT_TRUE(blended_near(picture.at(60, 60), {0, 0, 0}, 0));
    materials_gl::manager().release(e_resource_store::geometries, quad);
}

// The funnel's colour (180, 180, 180) times our noise (0.85 to 1 of it) fills "gcolor_out" between the
// base and the widening top; around it the clear value stays.
TEST_F(BlendedGl, TornadoFunnelCarriesItsNoiseIntoTheGbuffer)
{
    vx_resource_target_multiple& gbuffer = materials_gl::gbuffer();
    blended_quad funnel;
    const float corners[4][2] = {{-1, 0}, {1, 0}, {1, 1}, {-1, 1}};
    for (std::size_t i = 0; i < 4; ++i)
    {
        funnel[i].position = {corners[i][0], corners[i][1], 0.0f};
        funnel[i].uv = {corners[i][0] * 0.5f + 0.5f, corners[i][1]};
    }
    vx_resource_geometry* mesh = blended_geometry({funnel}, {36, 12, 16, 24});
    const vx_camera_orthographic camera = blended_camera(64.0f);
    materials_gl::begin(gbuffer, 0x00000000u);
    gl().disable(gl_const::depth_test);
    s_materials->tornado.bind(camera, 0.0f);
    tornado_funnel values;
    values.base = {32.0f, 8.0f, 0.0f};
    values.top = {32.0f, 56.0f, 0.0f};
    values.base_radius = 8.0f;
    values.active_factor = 1.0f;
    values.colour = 0xFFB4B4B4u;
    s_materials->tornado.draw(*mesh, 0, 0, values);
    s_materials->tornado.end_textured();
    const material_picture colour = materials_gl::read_colour(gbuffer, 1);
    (void)materials_gl::write_png("render_blended_tornado", colour);
    std::set<int> shades;
    for (int y = 0; y < 64; ++y)
    {
        for (int x = 0; x < 64; ++x)
        {
            // Half width at y: 8 at the base growing to 16 at the top.
            const float t = (static_cast<float>(y) + 0.5f - 8.0f) / 48.0f;
            const float half = 8.0f * (1.0f + t);
            const float dx = std::abs(static_cast<float>(x) + 0.5f - 32.0f);
            const rgba_pixel p = colour.at(x, y);
            if (t > 0.02f && t < 0.98f && dx < half - 1.0f)
            {
                EXPECT_TRUE(blended_near(p, {166, 166, 166}, 20)) << x << " " << y << " " << blended_text(p);
                shades.insert(p[0]);
            }
            else if (t < -0.05f || t > 1.05f || dx > half + 1.0f)
            {
                EXPECT_EQ(p, (rgba_pixel{0, 0, 0, 0})) << x << " " << y;
            }
        }
    }
    // The noise shows: many shades, not one.
    EXPECT_GT(shades.size(), 8u);
    materials_gl::manager().release(e_resource_store::geometries, mesh);
}

namespace
{

constexpr int sampler_side = 128;
// The monitor's 32 x 32 screen, bottom-left corner.
constexpr int monitor_x = 16;
constexpr int monitor_y = 8;
// The bar and the pane over its right half.
constexpr int bar_x0 = 8;
constexpr int bar_x1 = 120;
constexpr int bar_y0 = 56;
constexpr int bar_y1 = 72;
constexpr int pane_x0 = 64;
// The stars' band: y from 96 up.
constexpr int band_y = 96;

rgba_pixel checker_colour(int cx, int cy)
{
    return (cx + cy) % 2 == 0 ? rgba_pixel{200, 40, 40, 255} : rgba_pixel{30, 90, 210, 255};
}

std::pair<int, int> star_pixel(int i)
{
    return {4 + (i % 20) * 6, 98 + (i / 20) * 6};
}

// The 8 x 8 checkerboard written into the video target's colour texture; the overlay cleared clear.
void fill_monitor_targets(const vx_resource_target& video, const vx_resource_target& overlay)
{
    std::vector<rgba_pixel> texels(64);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            texels[static_cast<std::size_t>(y * 8 + x)] = checker_colour(x, y);
    const vx_gl_table& g = gl();
    g.active_texture(gl_const::texture0);
    g.bind_texture(gl_const::texture_2d, video.colour().texture);
    g.pixel_storei(gl_const::unpack_alignment, 1);
    g.tex_sub_image_2d(gl_const::texture_2d, 0, 0, 0, 8, 8, gl_const::rgba, gl_const::unsigned_byte,
                       texels.data());
    g.bind_texture(gl_const::texture_2d, 0);
    overlay.bind_and_clear(0x00000000u, false);
}

// The sampler's drawing: additive bar, glass pane, stars, monitor.
struct blended_sampler
{
    vx_resource_target* target = nullptr;
    vx_resource_target* water = nullptr;
    vx_resource_target* video = nullptr;
    vx_resource_target* overlay = nullptr;
    vx_resource_geometry* bar = nullptr;
    vx_resource_geometry* pane = nullptr;
    vx_resource_geometry* stars = nullptr;
    vx_drawable_geometry_quad<vx_vf_pos_uv_clr> screen;

    void make()
    {
        vx_resource_manager& manager = materials_gl::manager();
        target = manager.create_target(sampler_side, sampler_side, render_target_format_rgba8,
                                       render_target_format_depth, "blended sampler");
        water = manager.create_target(sampler_side, sampler_side, render_target_format_rgba8,
                                      render_target_format_depth, "sampler water");
        video = manager.create_target(8, 8, render_target_format_rgba8, render_target_format_none, "video");
        overlay =
            manager.create_target(8, 8, render_target_format_rgba8, render_target_format_none, "overlay");
        screen.create_buffers(manager);
        const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        // The quad's indices are 1, 0, 3, 3, 2, 1 over these corners.
        for (std::size_t i = 0; i < 4; ++i)
            screen.vertex_buffer->vertices()[i] = {{corners[i][0] * 32.0f, corners[i][1] * 32.0f, 0.0f},
                                                   0xFFFFFFFFu,
                                                   {corners[i][0], corners[i][1]}};
        materials_gl::process_resources();
        bar = blended_geometry({blended_rectangle(bar_x0, bar_y0, bar_x1, bar_y1, 0xFF1A99E6u)}, {});
        pane = blended_geometry({blended_rectangle(pane_x0, 40, 124, 88, 0xFFFFFFFFu)}, {});
        std::vector<blended_quad> points;
        for (int i = 0; i < 100; ++i)
        {
            const auto [x, y] = star_pixel(i);
            // Colour bytes: a random byte, then the brightness.
            const std::uint32_t colour = 0x0000FF00u | static_cast<std::uint32_t>((i * 37) & 0xFF);
            points.push_back(blended_rectangle(float(x), float(y), float(x + 1), float(y + 1), colour));
        }
        stars = blended_geometry(points, {16, 12, 0, 0});
        fill_monitor_targets(*video, *overlay);
        blended_begin(*water, 0, gl_const::one, gl_const::zero);
    }

    void draw(test_blended_materials& m) const
    {
        const vx_camera_orthographic camera = blended_camera(float(sampler_side));
        blended_begin(*target, 0xFF191919u, gl_const::src_alpha, gl_const::one);
        m.stars.bind(camera, 30);
        m.stars.draw(*stars, 0, 0, vx_mat4(), 1.5f);
        m.stars.end();
        m.additive.bind(camera);
        m.additive.draw(*bar, 0, 0, vx_mat4(), false, 0, 1.0f);
        m.additive.end();
        m.monitor.bind(camera);
        m.monitor.draw(screen, video, overlay, blended_translation(monitor_x, monitor_y), 1.0f, 1.0f,
                       0xFFFFFFFFu);
        m.monitor.end_textured();
        gl().blend_func(gl_const::one, gl_const::one_minus_src_alpha);
        vx_platform_api platform;
        glass_pass pass;
        pass.sky_colour_up = {0.3f, 0.5f, 0.9f};
        pass.sky_colour_down = {0.7f, 0.7f, 0.7f};
        pass.water_depth = water;
        m.glass.bind(platform, camera, pass);
        m.glass.draw(*pane, 0, 0, vx_mat4(), 0x80FF7828u);
        m.glass.end_textured();
    }

    void release()
    {
        vx_resource_manager& manager = materials_gl::manager();
        screen.release_buffers(manager);
        for (vx_resource_geometry* g : {bar, pane, stars})
            manager.release(e_resource_store::geometries, g);
        for (vx_resource_target* t : {target, water, video, overlay})
            manager.release(e_resource_store::targets, t);
    }
};

gl_int texture_filter(gl_uint texture, gl_enum which)
{
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexParameteriv(GL_TEXTURE_2D, which, &value);
    glBindTexture(GL_TEXTURE_2D, 0);
    return value;
}

} // namespace

// The sampler frame: the glowing bar, the pane over its right half, 100 stars in the upper band and
// the monitor's checkerboard at 4 x magnification, kept as render_blended_sampler.png.
TEST_F(BlendedGl, BlendedSamplerFrame)
{
    blended_sampler sampler;
    sampler.make();
    sampler.draw(*s_materials);
    const material_picture picture = blended_read(*sampler.target);
    (void)materials_gl::write_png("render_blended_sampler", picture);
    const int background = 25;
    const int mid_y = (bar_y0 + bar_y1) / 2;

    // The bar: at least 100 brighter than the background beside it.
    const rgba_pixel open = picture.at(40, mid_y);
    const rgba_pixel covered = picture.at(100, mid_y);
    EXPECT_GE(brightest(open) - brightest(picture.at(40, bar_y0 - 4)), 100) << blended_text(open);
    EXPECT_TRUE(blended_near(picture.at(40, bar_y0 - 4), {background, background, background}, 0));
    // Under the pane: darker and toward the pane's colour (40, 120, 255).
    EXPECT_LT(int(covered[0]) + covered[1] + covered[2], int(open[0]) + open[1] + open[2])
        << blended_text(covered) << " " << blended_text(open);
    const auto distance = [](const rgba_pixel& p)
    { return std::abs(int(p[0]) - 40) + std::abs(int(p[1]) - 120) + std::abs(int(p[2]) - 255); };
    EXPECT_LT(distance(covered), distance(open));
    EXPECT_GT(covered[2], open[2]);

    // Exactly the 100 star pixels are bright in the upper band.
    std::set<std::pair<int, int>> stars;
    for (int i = 0; i < 100; ++i)
        stars.insert(star_pixel(i));
    std::set<std::pair<int, int>> bright;
    for (int y = band_y; y < sampler_side; ++y)
        for (int x = 0; x < sampler_side; ++x)
            if (brightest(picture.at(x, y)) > 200)
                bright.insert({x, y});
    EXPECT_EQ(bright, stars);

    // The monitor: every 4 x 4 cell one exact colour, the checkerboard's over the background.
    int wrong = 0;
    for (int y = 0; y < 32; ++y)
    {
        for (int x = 0; x < 32; ++x)
        {
            const rgba_pixel cell = checker_colour(x / 4, y / 4);
            const rgba_pixel got = picture.at(monitor_x + x, monitor_y + y);
            const std::array<int, 3> expected{std::min(255, cell[0] + background),
                                              std::min(255, cell[1] + background),
                                              std::min(255, cell[2] + background)};
            if (!blended_near(got, expected, 1))
                ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(
        blended_near(picture.at(monitor_x - 2, monitor_y + 16), {background, background, background}, 0));

    // The monitor's draw left both textures nearest-filtered.
    for (const vx_resource_target* t : {sampler.video, sampler.overlay})
    {
        EXPECT_EQ(texture_filter(t->colour().texture, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
        EXPECT_EQ(texture_filter(t->colour().texture, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    }
    sampler.release();
}
