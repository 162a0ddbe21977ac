// The blended, environment-effect, map and editor materials on the recording GL table: what init
// registers (no GL call), defines and outputs, index ranges, absent inputs, the monitor's targets and
// filters, clip planes, the glass bind's generator values and the ash's units.

#include "engine/core/random.h"
#include "engine/platform/gpu/tests/gl_recorder.h"
#include "engine/platform/gpu/texture_file.h"
#include "engine/platform/root/vx_platform_api.h"
#include "render/materials/tests/material_test_geometry.h"
#include "render/materials/tests/test_blended_materials.h"
#include "render/materials/tests/test_material_families.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>

namespace
{

using args = std::vector<std::int64_t>;

// Returns the value of the first fragment define with this name. A define that was not registered
// reads "absent", so a test can tell it from one registered as "0".
std::string blended_define(const vx_resource_program& program, std::string_view name)
{
    for (const vx_shader_define& define : program.fragment_defines())
        if (define.name.view() == name)
            return std::string(define.value.view());
    return "absent";
}

// Joins each output as its index and name, so index 1 with gcolor_out reads "1 gcolor_out". One
// vector comparison then checks numbers, names, order and how many there are.
std::vector<std::string> blended_outputs(const vx_resource_program& program)
{
    std::vector<std::string> out;
    for (std::uint32_t i = 0; i < program.output_count(); ++i)
        out.push_back(std::to_string(program.output(i).index) + " " +
                      std::string(program.output(i).name.view()));
    return out;
}

// The materials on the recorder from the source tree's shaders, with two targets, a two-quad mesh,
// a texture and a monitor quad.
class BlendedRecorder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The texture path below is relative, so the working directory must be set before anything
        // is loaded. It holds for the whole process and is not put back afterwards.
        std::filesystem::current_path(MV_SOURCE_DIR);
        materials = std::make_unique<test_blended_materials>();
        // Antialiasing mode 0 without motion blur leaves velocity off for the materials that
        // follow the velocity rule.
        materials->init(manager, graphics_settings(0, false));
        video = manager.create_target(8, 8, render_target_format_rgba8, render_target_format_none, "video");
        overlay =
            manager.create_target(8, 8, render_target_format_rgba8, render_target_format_none, "overlay");
        texture = manager.get_texture(1, "graphics/noise/fractal_noise_0.txtr", 1, 2, 0);
        manager.load_pending(lock);
        // Each rectangle gives six 16-bit indices, so this mesh has 12 indices in 24 bytes. The
        // counts and byte offsets expected by the range tests come from these numbers, with 28 as
        // the vertex stride.
        mesh = make_test_geometry<28>(manager, lock,
                                      {test_rectangle(0, 0, 1, 1, 0), test_rectangle(1, 0, 2, 1, 0)});
        quad.create_buffers(manager);
        // A second load is needed because the quad's buffers were asked for after the first one.
        manager.load_pending(lock);
        // Drops the calls made while loading, so a test sees only what it causes itself.
        recorder.calls.clear();
    }
    // Runs before the members are destroyed, while the manager that made the quad's buffers still
    // exists.
    void TearDown() override { quad.release_buffers(manager); }

    // Returns the uniform calls sent to one handle's location, in the order they were made, so
    // back() is the value the shader would end up with. The handle must not be null.
    [[nodiscard]] std::vector<gl_call> uploads(const vx_program_binding* handle) const
    {
        std::vector<gl_call> out;
        // The prefix test takes in every uniform type, matrices included. The empty check comes
        // before args[0] is read, because a recorded call may have no arguments.
        for (const gl_call& call : recorder.calls)
            if (call.name.rfind("glUniform", 0) == 0 && !call.args.empty() &&
                call.args[0] == handle->location)
                out.push_back(call);
        return out;
    }

    // Declared first, so it is constructed before the manager and destroyed after it. GL calls
    // made during the manager's lifetime and destruction then still meet the recording table.
    gl_recorder recorder;
    vx_fair_mutex lock;
    vx_resource_manager manager;
    // Declared after the manager and so destroyed before it, since the materials hold plain
    // pointers to its programs and textures.
    std::unique_ptr<test_blended_materials> materials;
    vx_resource_target* video = nullptr;
    vx_resource_target* overlay = nullptr;
    vx_resource_texture* texture = nullptr;
    vx_resource_geometry* mesh = nullptr;
    vx_drawable_geometry_quad<vx_vf_pos_uv_clr> quad;
    vx_camera_orthographic camera;
};

} // namespace

// Init only registers: not one GL call; the programs, defines and g-buffer outputs of every class.
TEST(BlendedInit, ProgramsDefinesAndOutputsWithoutAGlCall)
{
    gl_recorder recorder;
    vx_resource_manager manager;
    auto m = std::make_unique<test_blended_materials>();
    m->init(manager, graphics_settings(2, true));
    // The streamed name is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(recorder.calls.empty()) << recorder.calls.front().name;
    std::set<const vx_resource_program*> programs;
    for (const test_blended_material& entry : m->all())
    {
        ASSERT_NE(entry.material->program, nullptr) << entry.label;
        EXPECT_EQ(std::string(entry.material->program->base_path().view()), "shaders/" + entry.program);
        // A set keeps each program pointer once, so two materials that shared a program would
        // bring the count below 17.
        programs.insert(entry.material->program);
    }
    EXPECT_EQ(programs.size(), 17u);
    EXPECT_EQ(blended_define(*m->additive.program, "CLIP_PLANE"), "0");
    EXPECT_EQ(blended_define(*m->additive_clip.program, "CLIP_PLANE"), "1");
    EXPECT_EQ(blended_define(*m->glass.program, "CLIP_PLANE"), "0");
    EXPECT_EQ(blended_define(*m->glass_clip.program, "CLIP_PLANE"), "1");
    const std::vector<std::string> two = {"0 gnormal_light_factor_out", "1 gcolor_out"};
    EXPECT_EQ(blended_outputs(*m->tornado.program), two);
    EXPECT_EQ(blended_outputs(*m->ash.program), two);
    EXPECT_TRUE(blended_outputs(*m->additive.program).empty());
    // The glass clip's names are the glass's, then "clip_plane"; the additive clip's own order.
    ASSERT_EQ(m->glass_clip.program->uniform_count(), 13u);
    // Twelve shared names and one more make the 13, so a slot number below 12 refers to the same
    // value in both glass materials.
    for (std::uint32_t i = 0; i < 12; ++i)
        EXPECT_STREQ(m->glass_clip.program->uniform(i).name, m->glass.program->uniform(i).name);
    EXPECT_STREQ(m->glass_clip.program->uniform(12).name, "clip_plane");
    EXPECT_STREQ(m->additive_clip.program->uniform(2).name, "override_color");
    EXPECT_STREQ(m->additive_clip.program->uniform(4).name, "is_override_color");
    // The textures, in their order.
    EXPECT_EQ(m->tornado.noise_texture->path().view(), "graphics/noise/fractal_noise_1.txtr");
    EXPECT_EQ(m->white_noise.noise_texture->path().view(), "graphics/noise/white_noise.txtr");
    EXPECT_EQ(m->white_noise.fractal_texture->path().view(), "graphics/noise/fractal_noise_0.txtr");
    // The microcontroller editor's slots are the basic textured material's.
    const char* basic[] = {"mat_view_proj", "mat_world", "textureDiffuse", "alpha", "multiply_color"};
    for (std::uint32_t i = 0; i < 5; ++i)
        EXPECT_STREQ(m->microprocessor_editor.program->uniform(i).name, basic[i]);
}

// The underwater plant's define and outputs follow the velocity rule.
TEST(BlendedInit, UnderwaterPlantVelocityVariants)
{
    struct row
    {
        std::int32_t antialiasing;
        bool motion_blur;
        bool velocity;
    };
    // Mode 1 comes twice: alone it leaves velocity off, and with motion blur it turns it on, which
    // shows that blur is enough by itself. Mode 2 needs no blur.
    for (const row& r : {row{1, false, false}, row{2, false, true}, row{1, true, true}, row{0, false, false}})
    {
        // A new manager for each row keeps the programs of one setting away from the next.
        vx_resource_manager manager;
        c_material_underwater_plant plant;
        plant.init(manager, graphics_settings(r.antialiasing, r.motion_blur));
        EXPECT_EQ(plant.velocity_enabled, r.velocity);
        EXPECT_EQ(blended_define(*plant.program, "VELOCITY_ENABLED"), r.velocity ? "1" : "0");
        std::vector<std::string> outputs = {"0 gnormal_light_factor_out", "1 gcolor_out"};
        // The define and the output list have to change together: with "1" the velocity output
        // takes index 2 after the two fixed ones, and with "0" it is not registered.
        if (r.velocity)
            outputs.push_back("2 gvelocity_out");
        EXPECT_EQ(blended_outputs(*plant.program), outputs) << r.antialiasing << " " << r.motion_blur;
    }
}

// Every ranged draw: a count of 0 draws the whole mesh from the first index, a range past the
// indices is cut, and the byte offset is 2 x first.
TEST_F(BlendedRecorder, IndexRangesOfEveryRangedDraw)
{
    test_blended_materials& m = *materials;
    // The two glass binds take the platform, from which they get the screen size.
    vx_platform_api platform;
    using draw_fn = std::function<void(std::uint32_t, std::uint32_t)>;
    const vx_mat4 world;
    // Each entry wraps bind and draw behind the same two arguments, first index and count, so one
    // loop can test materials whose other parameters differ. The lambdas hold references to this
    // test's locals and must not outlive it.
    const std::vector<std::pair<const char*, draw_fn>> draws = {
        {"additive",
         [&](std::uint32_t f, std::uint32_t c)
         {
             m.additive.bind(camera);
             m.additive.draw(*mesh, f, c, world, false, 0, 1.0f);
         }},
        {"additive_clip",
         [&](std::uint32_t f, std::uint32_t c)
         {
             m.additive_clip.bind(camera);
             m.additive_clip.draw(*mesh, f, c, world, false, 0, 1.0f, vx_plane());
         }},
        {"additive_textured",
         [&](std::uint32_t f, std::uint32_t c)
         {
             m.additive_textured.bind(camera);
             m.additive_textured.draw(*mesh, f, c, world, texture, {1.0f, 1.0f, 1.0f}, 1.0f);
         }},
        {"lava",
         [&](std::uint32_t f, std::uint32_t c)
         {
             m.lava.bind(camera);
             m.lava.draw(*mesh, f, c, world, 1.0f, 0.0f, 0.0f, 0.0f);
         }},
        {"glass",
         [&](std::uint32_t f, std::uint32_t c)
         {
             m.glass.bind(platform, camera, glass_pass{});
             m.glass.draw(*mesh, f, c, world, 0);
         }},
        {"glass_clip",
         [&](std::uint32_t f, std::uint32_t c)
         {
             m.glass_clip.bind(platform, camera, glass_pass{});
             m.glass_clip.draw(*mesh, f, c, world, 0, vx_plane());
         }},
        {"stars",
         [&](std::uint32_t f, std::uint32_t c)
         {
             m.stars.bind(camera, 0);
             m.stars.draw(*mesh, f, c, world, 1.0f);
         }},
        {"tornado",
         [&](std::uint32_t f, std::uint32_t c)
         {
             m.tornado.bind(camera, 0.0f);
             m.tornado.draw(*mesh, f, c, tornado_funnel{});
         }},
        {"ash",
         [&](std::uint32_t f, std::uint32_t c)
         {
             m.ash.bind(camera);
             m.ash.draw(texture, texture, *mesh, f, c, world, volcanic_ash_cloud{});
         }},
        {"editor",
         [&](std::uint32_t f, std::uint32_t c)
         {
             m.editor.bind(camera);
             m.editor.draw(*mesh, f, c, world, editor_colours{});
         }},
    };
    struct row
    {
        std::uint32_t first;
        std::uint32_t count;
        std::int64_t drawn;
    };
    for (const auto& [label, draw] : draws)
    {
        // With 12 indices, first 6 and count 100 leave 12 - 6 = 6 to draw from byte 12. First 3
        // and count 6 draw 6 from byte 6, so a range may start inside a quad.
        for (const row& r : {row{0, 0, 12}, row{6, 0, 6}, row{0, 6, 6}, row{6, 100, 6}, row{3, 6, 6}})
        {
            recorder.calls.clear();
            draw(r.first, r.count);
            const auto elements = recorder.only("glDrawElements");
            // An assertion and not an expectation, because elements[0] is read next.
            ASSERT_EQ(elements.size(), 1u) << label << " first " << r.first << " count " << r.count;
            EXPECT_EQ(elements[0].args,
                      (args{gl_const::triangles, r.drawn, gl_const::unsigned_short, r.first * 2}))
                << label << " first " << r.first << " count " << r.count;
        }
        // A first index at the end draws nothing and makes no GL call after the bind.
        recorder.calls.clear();
        // Count 0 asks for the rest of the mesh, and 12 - 12 leaves nothing. The lambda binds the
        // material as well, so the record is not empty, and the checks look only for the buffer
        // and draw calls that belong to the draw.
        draw(12, 0);
        EXPECT_EQ(recorder.count("glDrawElements"), 0u) << label;
        EXPECT_EQ(recorder.count("glBindBuffer"), 0u) << label;
    }
}

// Each kind of missing input makes the draw return before any GL call, and the pass goes on.
TEST_F(BlendedRecorder, AbsentInputsMakeNoGlCall)
{
    test_blended_materials& m = *materials;
    // Created after the fixture's last load and not loaded here, so it has no buffers or indices
    // to draw.
    vx_resource_geometry* unmade = manager.create_geometry();
    const vx_mat4 world;
    // create_buffers is not called for this quad, which makes it the input without GL buffers.
    vx_drawable_geometry_quad<vx_vf_pos_uv_clr> empty_quad;
    // Bind and draw are kept apart so that the record can be cleared between them. The bind makes
    // calls of its own, and only the draw has to stay silent.
    struct row
    {
        const char* label;
        std::function<void()> bind;
        std::function<void()> draw;
    };
    // Each row leaves out or zeroes a single input and supplies the others, so a draw that stays
    // silent can only have stopped at that input, and the label names it.
    const row rows[] = {
        {"textured without texture", [&] { m.additive_textured.bind(camera); },
         [&] {
             m.additive_textured.draw(*mesh, 0, 0, world, nullptr, {1, 1, 1}, 1.0f);
         }},
        {"ash without noise", [&] { m.ash.bind(camera); },
         [&] { m.ash.draw(nullptr, texture, *mesh, 0, 0, world, {}); }},
        {"ash without height map", [&] { m.ash.bind(camera); },
         [&] { m.ash.draw(texture, nullptr, *mesh, 0, 0, world, {}); }},
        {"map without texture", [&] { (void)m.map_environment.begin(); },
         [&] { m.map_environment.draw(*mesh, nullptr, world, {}); }},
        {"editor mesh without texture", [&] { m.microprocessor_editor.begin(camera); },
         [&] { m.microprocessor_editor.draw_mesh(*mesh, nullptr, world, 0xFFFFFFFFu, 1.0f); }},
        {"editor quad without texture", [&] { m.microprocessor_editor.begin(camera); },
         [&] { m.microprocessor_editor.draw_geometry(quad, nullptr, world, 0xFFFFFFFFu, 1.0f); }},
        {"editor quad without buffers", [&] { m.microprocessor_editor.begin(camera); },
         [&] { m.microprocessor_editor.draw_geometry(empty_quad, texture, world, 0xFFFFFFFFu, 1.0f); }},
        {"wind without texture",
         [&] {
             m.wind.bind(camera, 1.0f, {1, 1, 1}, 60, {});
         },
         [&] { m.wind.draw(*mesh, nullptr, 12); }},
        {"wind with count 0",
         [&] {
             m.wind.bind(camera, 1.0f, {1, 1, 1}, 60, {});
         },
         [&] { m.wind.draw(*mesh, texture, 0); }},
        {"additive on an unmade mesh", [&] { m.additive.bind(camera); },
         [&] { m.additive.draw(*unmade, 0, 0, world, false, 0, 1.0f); }},
        {"shockwave on an unmade mesh", [&] { m.shockwave.bind(camera); },
         [&] { m.shockwave.draw(*unmade, world, 1.0f); }},
        {"tornado on an unmade mesh", [&] { m.tornado.bind(camera, 0.0f); },
         [&] { m.tornado.draw(*unmade, 0, 0, tornado_funnel{}); }},
    };
    for (const row& r : rows)
    {
        r.bind();
        recorder.calls.clear();
        r.draw();
        EXPECT_TRUE(recorder.calls.empty()) << r.label << ": " << recorder.calls.front().name;
    }
    // The pass goes on: the next whole draw of the same material draws.
    m.additive.bind(camera);
    // The bind's calls are dropped here, so the single draw counted below comes from the draw
    // alone.
    recorder.calls.clear();
    m.additive.draw(*mesh, 0, 0, world, false, 0, 1.0f);
    EXPECT_EQ(recorder.count("glDrawElements"), 1u);
    // The geometry goes back to the manager that made it, after the last row that refers to it has
    // run.
    manager.release(e_resource_store::geometries, unmade);
}

// Without the overlay the monitor sets its four values and binds nothing; with both targets each
// colour texture goes to its unit with nearest filtering, and the quad is drawn whole.
TEST_F(BlendedRecorder, MonitorNeedsBothTargetsAndLeavesThemNearest)
{
    c_material_additive_monitor& monitor = materials->monitor;
    monitor.bind(camera);
    recorder.calls.clear();
    // Only the overlay is missing, so the early return cannot be put down to the video target or
    // the quad.
    monitor.draw(quad, video, nullptr, vx_mat4(), 0.5f, 0.25f, 0xFF0000FFu);
    EXPECT_EQ(uploads(monitor.uniforms[1]).size(), 1u);
    // The recorder keeps floats as whole thousandths: 0.5 reads 500 and 0.25 reads 250. A colour
    // word is split from its low byte up, so 0xFF0000FF gives FF, 00, 00, FF, which is 1000, 0, 0,
    // 1000.
    EXPECT_EQ(uploads(monitor.uniforms[4]).back().args, (args{monitor.uniforms[4]->location, 500}));
    EXPECT_EQ(uploads(monitor.uniforms[5]).back().args, (args{monitor.uniforms[5]->location, 250}));
    EXPECT_EQ(uploads(monitor.uniforms[6]).back().args,
              (args{monitor.uniforms[6]->location, 1000, 0, 0, 1000}));
    EXPECT_EQ(recorder.count("glBindBuffer"), 0u);
    EXPECT_EQ(recorder.count("glBindTexture"), 0u);
    EXPECT_EQ(recorder.count("glDrawElements"), 0u);

    recorder.calls.clear();
    // Now both targets are given, and the NaN in place of the first factor must arrive as 0 and
    // not reach the shader.
    monitor.draw(quad, video, overlay, vx_mat4(), std::numeric_limits<float>::quiet_NaN(), 1.0f, 0xFFFFFFFFu);
    EXPECT_EQ(uploads(monitor.uniforms[4]).back().args, (args{monitor.uniforms[4]->location, 0}));
    const auto binds = recorder.only("glBindTexture");
    ASSERT_EQ(binds.size(), 2u);
    // The second argument of glBindTexture is the texture name. Video comes first and overlay
    // second, and this order decides which sampler reads which picture.
    EXPECT_EQ(binds[0].args[1], video->colour().texture);
    EXPECT_EQ(binds[1].args[1], overlay->colour().texture);
    const auto filters = recorder.only("glTexParameteri");
    // Two textures with two filter settings each make four calls. The third argument is the value
    // that was set.
    ASSERT_EQ(filters.size(), 4u);
    for (const gl_call& f : filters)
        EXPECT_EQ(f.args[2], gl_const::nearest);
    // One quad is two triangles, so a whole draw has 6 indices.
    EXPECT_EQ(recorder.only("glDrawElements").at(0).args[1], 6);
    // The last buffer call must leave the array buffer unbound, so later vertex setup does not
    // read the quad's buffer by accident.
    EXPECT_EQ(recorder.only("glBindBuffer").back().args, (args{gl_const::array_buffer, 0}));
    monitor.end();
}

// The clip plane's double distance arrives as the fourth float, after the normal.
TEST_F(BlendedRecorder, ClipPlanesGoAsNormalThenDistance)
{
    vx_platform_api platform;
    // The constructor takes the distance first, while the upload puts it last: distance 2.5 with
    // normal (0, 1, 0) is expected as 0, 1000, 0, 2500. Sending the fields in the constructor's
    // order would fail here.
    const vx_plane plane(2.5, {0.0f, 1.0f, 0.0f});
    materials->additive_clip.bind(camera);
    materials->additive_clip.draw(*mesh, 0, 0, vx_mat4(), true, 0, 1.0f, plane);
    EXPECT_EQ(uploads(materials->additive_clip.uniforms[5]).back().args,
              (args{materials->additive_clip.uniforms[5]->location, 0, 1000, 0, 2500}));
    // The same plane goes through the second material, which keeps its clip handle in a member of
    // its own and not in the numbered list.
    materials->glass_clip.bind(platform, camera, glass_pass{});
    materials->glass_clip.draw(*mesh, 0, 0, vx_mat4(), 0, plane);
    EXPECT_EQ(uploads(materials->glass_clip.clip_plane).back().args,
              (args{materials->glass_clip.clip_plane->location, 0, 1000, 0, 2500}));
}

// The glass bind takes two values of the generator, the second first; both glass binds take four;
// the screen size is the platform's; a non-finite factor goes as 0.
TEST_F(BlendedRecorder, GlassBindValuesAndNonFiniteFactors)
{
    vx_platform_api platform;
    // Draws five values ahead, then seeds with the same number again so that the binds receive the
    // same sequence. The first bind takes a and b, the second c and d, and e is left over.
    random_seed(77);
    const int a = static_cast<int>(random_next() & 0x7FFF);
    const int b = static_cast<int>(random_next() & 0x7FFF);
    const int c = static_cast<int>(random_next() & 0x7FFF);
    const int d = static_cast<int>(random_next() & 0x7FFF);
    const int e = static_cast<int>(random_next() & 0x7FFF);
    random_seed(77);
    // The order of these two binds matters, since both draw from the one shared generator. Any
    // other use of it between the seed and the check on e would shift the values.
    materials->glass.bind(platform, camera, glass_pass{});
    materials->glass_clip.bind(platform, camera, glass_pass{});
    // If the two binds together took more or fewer than four values, the generator would stand at
    // another place in the sequence than e.
    EXPECT_EQ(static_cast<int>(random_next() & 0x7FFF), e);
    // Repeats the conversion expected of the bind: the mask leaves 0 to 32767, the division maps
    // that to 0 to 1, and the recorder's thousandths follow. For example 16384 gives 0.500015 and
    // is recorded as 500.
    const auto milli = [](int v)
    { return static_cast<std::int64_t>(std::lround(static_cast<float>(v) / 32767.0f * 1000.0f)); };
    const auto& glass = materials->glass.uniforms;
    EXPECT_EQ(uploads(glass[7]).back().args, (args{glass[7]->location, milli(b), milli(a)}));
    const auto& clip = materials->glass_clip.uniforms;
    EXPECT_EQ(uploads(clip[7]).back().args, (args{clip[7]->location, milli(d), milli(c)}));
    // The size is sent in pixels as floats, so a width of 1280 would be recorded as 1280000.
    EXPECT_EQ(uploads(glass[8]).back().args,
              (args{glass[8]->location, platform.get_width() * 1000, platform.get_height() * 1000}));

    // NaN, positive infinity and negative infinity are each given to a different material. NaN
    // needs its own case because it fails every ordered comparison, so a plain range clamp could
    // let it through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    materials->additive.bind(camera);
    materials->additive.draw(*mesh, 0, 0, vx_mat4(), false, 0, nan);
    EXPECT_EQ(uploads(materials->additive.uniforms[4]).back().args,
              (args{materials->additive.uniforms[4]->location, 0}));
    materials->shockwave.bind(camera);
    materials->shockwave.draw(*mesh, vx_mat4(), inf);
    EXPECT_EQ(uploads(materials->shockwave.uniforms[4]).back().args,
              (args{materials->shockwave.uniforms[4]->location, 0}));
    materials->lava.bind(camera);
    // Only the last factor is infinite, and it is the one read back from slot 3.
    materials->lava.draw(*mesh, 0, 0, vx_mat4(), 1.0f, 0.0f, 0.0f, -inf);
    EXPECT_EQ(uploads(materials->lava.uniforms[3]).back().args,
              (args{materials->lava.uniforms[3]->location, 0}));
}

// After the ash's draw units 1 and 0 hold no texture and unit 0 is active; the tornado's noise goes to
// unit 0 at bind and its draw sends no world matrix.
TEST_F(BlendedRecorder, AshUnitsAndTornadoNoise)
{
    materials->ash.bind(camera);
    recorder.calls.clear();
    materials->ash.draw(texture, texture, *mesh, 0, 0, vx_mat4(), volcanic_ash_cloud{});
    // Replays the texture calls as GL would apply them: glActiveTexture chooses the unit and a
    // later glBindTexture writes to it, so the last bind for each unit is what remains.
    std::map<std::int64_t, std::int64_t> bound;
    // A bind made before any unit was chosen would be filed under -1 and make the comparison fail,
    // since the draw must not depend on which unit was active before it.
    std::int64_t unit = -1;
    for (const gl_call& call : recorder.calls)
    {
        if (call.name == "glActiveTexture")
            unit = call.args[0] - gl_const::texture0;
        if (call.name == "glBindTexture")
            bound[unit] = call.args[1];
    }
    // Comparing the whole map also shows that the draw touched no third unit.
    EXPECT_EQ(bound, (std::map<std::int64_t, std::int64_t>{{0, 0}, {1, 0}}));
    EXPECT_EQ(unit, 0);

    recorder.calls.clear();
    materials->tornado.bind(camera, 1.5f);
    // at(0) throws when nothing was bound, which fails the test instead of reading past the end of
    // the list.
    EXPECT_EQ(recorder.only("glBindTexture").at(0).args[1], materials->tornado.noise_texture->name());
    // The bind's uniforms are dropped first, so a matrix counted below could only have come from
    // the draw.
    recorder.calls.clear();
    materials->tornado.draw(*mesh, 0, 0, tornado_funnel{});
    EXPECT_EQ(recorder.count("glUniformMatrix4fv"), 0u);
    EXPECT_EQ(recorder.count("glDrawElements"), 1u);
}

// The wind lines draw the given count from index 0, cut to the geometry's.
TEST_F(BlendedRecorder, WindCountIsCutToTheGeometry)
{
    materials->wind.bind(camera, 1.0f, {1, 1, 1}, 60, {1.0, 2.0, 3.0});
    // The mesh has 12 indices: 6 and 12 pass unchanged, and 500 is cut to 12.
    for (const auto& [asked, drawn] : {std::pair{6u, 6}, std::pair{12u, 12}, std::pair{500u, 12}})
    {
        recorder.calls.clear();
        materials->wind.draw(*mesh, texture, asked);
        EXPECT_EQ(recorder.only("glDrawElements").at(0).args,
                  (args{gl_const::triangles, drawn, gl_const::unsigned_short, 0}));
        // Four pointer calls mean that four vertex attributes are set up again for every draw.
        EXPECT_EQ(recorder.count("glVertexAttribPointer"), 4u);
    }
}

// The map screen begins the environment material; its draw sends only the six values and the
// texture. The microcontroller editor's two draws send world, alpha and multiply colour, bind the
// texture on unit 0 and unbind the buffers in their orders.
TEST_F(BlendedRecorder, MapEnvironmentAndMicrocontrollerEditorDraws)
{
    c_material_map_environment& map = materials->map_environment;
    ASSERT_TRUE(map.begin());
    recorder.calls.clear();
    map.draw(*mesh, texture, vx_mat4(),
             {3, 0.5f, std::numeric_limits<float>::quiet_NaN(), 1.0f, {0.25f, 0.75f}});
    // Locations are gathered in a set, so neither the order of the uploads nor a repeated one
    // affects the comparison.
    std::set<std::int64_t> set;
    for (const gl_call& call : recorder.calls)
        if (call.name.rfind("glUniform", 0) == 0)
            set.insert(call.args[0]);
    std::set<std::int64_t> expected;
    // Slots 0 and 2 are left out on purpose: a draw that sent either of them would add a location
    // and fail.
    for (std::size_t i : {1u, 3u, 4u, 5u, 6u, 7u})
        expected.insert(map.uniforms[i]->location);
    EXPECT_EQ(set, expected);
    EXPECT_EQ(uploads(map.uniforms[3]).back().args, (args{map.uniforms[3]->location, 3}));
    EXPECT_EQ(uploads(map.uniforms[5]).back().args, (args{map.uniforms[5]->location, 0}));
    EXPECT_EQ(uploads(map.uniforms[7]).back().args, (args{map.uniforms[7]->location, 250, 750}));
    EXPECT_EQ(recorder.only("glBindTexture").at(0).args[1], texture->name());
    EXPECT_EQ(recorder.only("glDrawElements").at(0).args[1], 12);
    map.end();

    c_material_microprocessor_editor& editor = materials->microprocessor_editor;
    editor.begin(camera);
    // Lists the targets of the buffer calls that bind name 0, in call order, so a test can check
    // which buffer is let go first and that there are no others.
    const auto unbinds = [&]
    {
        std::vector<std::int64_t> targets;
        for (const gl_call& call : recorder.only("glBindBuffer"))
            if (call.args[1] == 0)
                targets.push_back(call.args[0]);
        return targets;
    };
    recorder.calls.clear();
    editor.draw_geometry(quad, texture, vx_mat4(), 0xFFFFFFFFu, 0.5f);
    // The quad's path releases the index buffer before the vertex buffer, and the mesh's path
    // further down does it the other way round. The two expectations are therefore not
    // interchangeable.
    EXPECT_EQ(unbinds(), (args{gl_const::element_array_buffer, gl_const::array_buffer}));
    EXPECT_EQ(recorder.only("glDrawElements").at(0).args[1], 6);
    // Slot 3 is the alpha of the basic textured names, so 0.5 is recorded as 500.
    EXPECT_EQ(uploads(&editor.program->uniform(3)).back().args,
              (args{editor.program->uniform(3).location, 500}));
    recorder.calls.clear();
    editor.draw_mesh(*mesh, texture, vx_mat4(), 0xFFFFFFFFu, 1.0f);
    EXPECT_EQ(unbinds(), (args{gl_const::array_buffer, gl_const::element_array_buffer}));
    EXPECT_EQ(recorder.only("glDrawElements").at(0).args[1], 12);
    EXPECT_EQ(recorder.only("glBindTexture").at(0).args[1], texture->name());
    editor.end();
}

// The white noise image is uniform: every byte value of each colour channel turns up about equally
// often (256 of the 65536 pixels each on average), and the channels differ.
TEST(BlendedTextures, WhiteNoiseIsUniform)
{
    vx_fair_mutex lock;
    vx_texture_image image;
    const std::string path = std::string(MV_SOURCE_DIR) + "/rom/graphics/noise/white_noise.txtr";
    // The read gives false when it succeeds, hence the negated assertion. The size checks that
    // follow guard the fixed 256 x 256 loops below.
    ASSERT_FALSE(texture_file_read(image, lock, 2, vx_string(path.c_str())));
    ASSERT_EQ(image.width, 256u);
    ASSERT_EQ(image.height, 256u);
    // The pixels lie one after another with four bytes each, so channel c of pixel i is at i * 4 +
    // c. Only the first three channels are tested.
    const std::uint8_t* pixels = (*image.blocks.begin())->data();
    for (std::size_t c = 0; c < 3; ++c)
    {
        std::array<int, 256> counts{};
        double sum = 0.0;
        for (std::size_t i = 0; i < 256u * 256u; ++i)
        {
            ++counts[pixels[i * 4 + c]];
            sum += pixels[i * 4 + c];
        }
        // The mean of 0 to 255 is 127.5 with a spread of about 74. Over 65536 samples the mean
        // itself strays by about 74 / 256 = 0.29, so 1.5 is roughly five times the expected error.
        EXPECT_NEAR(sum / 65536.0, 127.5, 1.5) << c;
        // A count has a mean of 256 and a standard deviation of about 16, so the limits 180 and
        // 340 lie about five deviations away on either side. A value that is missing or strongly
        // favoured falls outside them.
        EXPECT_GT(*std::min_element(counts.begin(), counts.end()), 180) << c;
        EXPECT_LT(*std::max_element(counts.begin(), counts.end()), 340) << c;
    }
    // Independent channels agree in about 1 pixel of 256, so some 256 matches are expected. One
    // channel copied into the other would give 65536, far above the limit of 600.
    int same = 0;
    for (std::size_t i = 0; i < 256u * 256u; ++i)
        same += pixels[i * 4] == pixels[i * 4 + 1] ? 1 : 0;
    EXPECT_LT(same, 600);
}
