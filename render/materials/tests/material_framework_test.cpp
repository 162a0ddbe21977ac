// The material framework without a GL context: what init registers (no GL call), the velocity and
// reflection rules, the range draw's bounds, a failed begin, the upload conventions and the
// instanced batches, checked on the recording GL table.

#include "engine/core/random.h"
#include "engine/platform/gpu/tests/gl_recorder.h"
#include "render/materials/tests/material_test_geometry.h"
#include "render/materials/tests/test_material_families.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <unistd.h>

namespace
{

// Takes the define list and not the program, so a test chooses which stage to look in. "absent"
// means the name is not in the list, which differs from a define that was given as "0".
std::string define_value(const vx_ring_array<vx_shader_define>& defines, std::string_view name)
{
    for (const vx_shader_define& define : defines)
    {
        if (define.name.view() == name)
        {
            return std::string(define.value.view());
        }
    }
    return "absent";
}

// Writes each output as its index, a space and its name, in registration order, so a missing,
// renamed or renumbered output shows up in one comparison.
std::vector<std::string> outputs_of(const vx_resource_program& program)
{
    std::vector<std::string> out;
    for (std::uint32_t i = 0; i < program.output_count(); ++i)
    {
        out.push_back(std::to_string(program.output(i).index) + " " +
                      std::string(program.output(i).name.view()));
    }
    return out;
}

// Programs whose uniforms are built on the recorder, read from the source tree's rom/.
class MaterialRecorder : public ::testing::Test
{
protected:
    // Shader and texture paths are relative, so this must come before a test calls build().
    void SetUp() override { std::filesystem::current_path(MV_SOURCE_DIR); }
    // Turns whatever has been registered so far into GL objects. Anything asked of the manager
    // later needs another call, which is why some tests call it twice.
    void build() { manager.load_pending(lock); }

    // Constructed before the manager and destroyed after it, so the recording table is in place
    // for as long as the manager can make GL calls.
    gl_recorder recorder;
    vx_fair_mutex lock;
    vx_resource_manager manager;
};

} // namespace

// Init only registers: under the recorder not one GL call, also for the textures it takes.
TEST(MaterialInit, EveryMaterialInitialisesWithoutAGlCall)
{
    gl_recorder recorder;
    vx_resource_manager manager;
    auto materials = std::make_unique<test_material_families>();
    materials->init(manager, graphics_settings(2, true, true));
    // The name is read only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(recorder.calls.empty()) << recorder.calls.front().name;
    std::set<const vx_resource_program*> programs;
    for (const auto& [name, material] : materials->all())
    {
        ASSERT_NE(material->program, nullptr) << name;
        // The name in the family list is also the shader's path below "shaders/", so an entry with
        // the wrong material fails here.
        EXPECT_EQ(std::string(material->program->base_path().view()), "shaders/" + name);
        // A registered program becomes usable only once it has been built, and nothing is built in
        // this test.
        EXPECT_FALSE(material->program->usable()) << name;
        // Pointers are gathered in a set, so a program shared by two materials would lower the
        // count.
        programs.insert(material->program);
    }
    EXPECT_EQ(programs.size(), 23u);
}

// The velocity rule over every g-buffer material: temporal antialiasing (mode 2) or motion blur
// gives "1" and the third output; smoke keeps two outputs either way.
TEST(MaterialInit, VelocityRuleGivesTheDefineAndTheOutputs)
{
    struct row
    {
        std::int32_t antialiasing;
        bool blur;
        bool velocity;
    };
    // These are all six combinations of the three antialiasing modes with blur on and off. Mode 1
    // behaves like mode 0, so the rule asks for mode 2 itself and not for any non-zero mode.
    const row rows[] = {{0, false, false}, {1, false, false}, {2, false, true},
                        {0, true, true},   {1, true, true},   {2, true, true}};
    for (const row& r : rows)
    {
        // Each row gets a new manager and new materials, so no program made for another setting
        // can be met here.
        vx_resource_manager manager;
        test_material_families m;
        m.init(manager, graphics_settings(r.antialiasing, r.blur));
        const std::vector<std::string> two = {"0 gnormal_light_factor_out", "1 gcolor_out"};
        // The velocity output is added behind the other two, so indices 0 and 1 mean the same with
        // velocity on or off.
        std::vector<std::string> three = two;
        three.push_back("2 gvelocity_out");
        for (vx_material* material : std::initializer_list<vx_material*>{
                 &m.ocean_foam, &m.foam_particle, &m.sky, &m.weather_particle, &m.rain_splash, &m.bubbles,
                 &m.smoke_disolve, &m.fire, &m.flare, &m.smoke})
        {
            const vx_resource_program& program = *material->program;
            const std::string where = std::string(program.base_path().view()) + " aa " +
                                      std::to_string(r.antialiasing) + " blur " + std::to_string(r.blur);
            EXPECT_EQ(define_value(program.fragment_defines(), "VELOCITY_ENABLED"), r.velocity ? "1" : "0")
                << where;
            // The pointer comparison singles out smoke: with velocity on, its define is "1"
            // although it registers no third output. Define and output list are therefore checked
            // separately.
            EXPECT_EQ(outputs_of(program), r.velocity && material != &m.smoke ? three : two) << where;
        }
        // The flag kept on the material has to agree with the define its shader is compiled with.
        // Smoke is checked too, since its flag follows the setting even though its outputs do not.
        EXPECT_EQ(m.sky.velocity_enabled, r.velocity);
        EXPECT_EQ(m.smoke.velocity_enabled, r.velocity);
        // The sea's height map writes two colours and takes no settings.
        EXPECT_EQ(outputs_of(*m.depth_ocean.program), two);
        EXPECT_EQ(define_value(m.depth_ocean.program->fragment_defines(), "VELOCITY_ENABLED"), "absent");
    }
}

TEST(MaterialInit, ReflectionDefineFollowsBitFour)
{
    for (const bool on : {false, true})
    {
        vx_resource_manager manager;
        c_material_water water;
        c_persistent_data_graphics::data settings;
        // 0x10 has bit 4 alone, and 0xEF has the other seven bits of the byte. So bit 4 is enough
        // by itself, and none of its neighbours turns reflection on.
        settings.graphics_flags = on ? 0x10u : 0xEFu;
        water.init(manager, settings);
        EXPECT_EQ(water.reflection_enabled, on);
        EXPECT_EQ(define_value(water.program->fragment_defines(), "ENABLE_REFLECTION"), on ? "1" : "0");
        EXPECT_EQ(water.program->output_count(), 0u);
    }
}

// The variant flag only chooses the file: the cheap program registers the same names in the same
// order; and one path asked twice gives two programs with their own defines.
TEST(MaterialInit, CheapVariantsShareTheNamesAndEachInitMakesItsOwnProgram)
{
    vx_resource_manager manager;
    test_material_families m;
    m.init(manager, graphics_settings(0, false));
    // Each pair is one material class initialised with and without the cheap flag.
    const std::pair<vx_material*, vx_material*> pairs[] = {{&m.depth, &m.depth_cheap},
                                                           {&m.depth_anim, &m.depth_anim_cheap},
                                                           {&m.depth_instanced, &m.depth_instanced_cheap},
                                                           {&m.depth_ocean, &m.depth_ocean_cheap}};
    for (const auto& [full, cheap] : pairs)
    {
        EXPECT_EQ(std::string(cheap->program->base_path().view()),
                  std::string(full->program->base_path().view()) + "_cheap");
        // The counts are asserted first because the loops below use the full program's count to
        // index both programs.
        ASSERT_EQ(cheap->program->uniform_count(), full->program->uniform_count());
        ASSERT_EQ(cheap->program->attribute_count(), full->program->attribute_count());
        // Order matters as well as the names, because materials reach their uniforms by slot
        // number. A different order in the cheap program would send values to the wrong uniform.
        for (std::uint32_t i = 0; i < full->program->uniform_count(); ++i)
            EXPECT_STREQ(cheap->program->uniform(i).name, full->program->uniform(i).name);
        for (std::uint32_t i = 0; i < full->program->attribute_count(); ++i)
            EXPECT_STREQ(cheap->program->attribute(i).name, full->program->attribute(i).name);
    }
    // Asks the same manager for the same shader with other settings: mode 2 here against mode 0
    // for the first one. If programs were shared by path, one of the two would run with the
    // other's define.
    c_material_sky second;
    second.init(manager, graphics_settings(2, false));
    EXPECT_NE(second.program, m.sky.program);
    EXPECT_EQ(second.program->base_path(), m.sky.program->base_path());
    EXPECT_EQ(define_value(second.program->fragment_defines(), "VELOCITY_ENABLED"), "1");
    EXPECT_EQ(define_value(m.sky.program->fragment_defines(), "VELOCITY_ENABLED"), "0");
}

// Every layout is tightly packed: each field lies inside the stride and no two overlap; colours are
// four normalised bytes, everything else floats.
TEST(MaterialLayouts, FieldsLieInsideTheirStrideWithoutOverlap)
{
    // One stride for each entry of material_layouts::all, in the same order. The loop runs to the
    // size of that list, so a layout added there needs its stride added here.
    const std::uint32_t strides[] = {12, 24, 28, 32, 36, 40, 44, 52};
    for (std::size_t l = 0; l < material_layouts::all.size(); ++l)
    {
        const material_vertex_layout& layout = *material_layouts::all[l];
        EXPECT_EQ(layout.stride, strides[l]);
        // Holds the bytes taken by the fields seen so far as begin and end, where the end is the
        // first byte after the field.
        std::vector<std::pair<std::uint32_t, std::uint32_t>> spans;
        for (std::size_t r = 0; r < vertex_role_count; ++r)
        {
            const material_vertex_field& field = layout.fields[r];
            // A role the layout does not have takes no bytes, so its offset must not enter the
            // overlap check.
            if (!field.present)
                continue;
            const bool colour = r == static_cast<std::size_t>(e_vertex_role::colour);
            EXPECT_EQ(field.type, colour ? gl_const::unsigned_byte : gl_const::float_type);
            EXPECT_EQ(field.normalised, colour);
            // A colour component is one byte and any other is a four-byte float: three floats take
            // 12 bytes, and a colour of four components takes 4.
            const std::uint32_t size = static_cast<std::uint32_t>(field.components) * (colour ? 1u : 4u);
            EXPECT_LE(field.offset + size, layout.stride) << layout.stride << " role " << r;
            // Two fields are apart when one starts at or after the end of the other. A field at
            // bytes 0 to 12 and one at 12 to 16 only touch, and pass.
            for (const auto& [begin, end] : spans)
                EXPECT_TRUE(field.offset >= end || field.offset + size <= begin)
                    << layout.stride << " role " << r;
            spans.emplace_back(field.offset, field.offset + size);
        }
        // Position must be present and first in every layout, so code that reads only positions
        // can use offset 0 whatever the stride is.
        EXPECT_TRUE(layout.field(e_vertex_role::position).present);
        EXPECT_EQ(layout.field(e_vertex_role::position).offset, 0u);
    }
    // The checks above would still pass if two fields of equal size changed places, so these two
    // offsets are fixed by number.
    EXPECT_EQ(material_layouts::pos_uv_binormal_44.field(e_vertex_role::binormal).offset, 32u);
    EXPECT_EQ(material_layouts::skinned_52.field(e_vertex_role::normal).offset, 24u);
}

// The range draw: 0 draws the whole count; a range is drawn from byte 2 x first; a range past the
// end is cut; an empty geometry or a range beyond it makes no GL call.
TEST_F(MaterialRecorder, RangeDrawBoundsAndOffsets)
{
    c_material_depth depth;
    depth.init(manager, true);
    build();
    vx_resource_geometry* two_quads =
        make_test_geometry<28>(manager, lock, {test_rectangle(0, 0, 1, 1, 0), test_rectangle(1, 0, 2, 1, 0)});
    // Created but not filled or loaded, so its index count is 0.
    vx_resource_geometry* empty = manager.create_geometry();
    struct row
    {
        vx_resource_geometry* geometry;
        std::uint32_t first;
        std::uint32_t count;
        std::int64_t drawn;
        std::int64_t offset;
    };
    // The two quads have 12 indices. First 3 with count 100 leaves 12 - 3 = 9, drawn from byte 6,
    // and first 12 leaves nothing even though 6 were asked for.
    const row rows[] = {{two_quads, 0, 0, 12, 0},  {two_quads, 6, 6, 6, 12}, {two_quads, 6, 0, 6, 12},
                        {two_quads, 3, 100, 9, 6}, {two_quads, 12, 6, 0, 0}, {empty, 0, 0, 0, 0}};
    // One bind serves all the rows: a draw sets up its own buffers and world matrix, so a row that
    // draws nothing does not disturb the next.
    depth.bind(vx_mat4());
    for (const row& r : rows)
    {
        recorder.calls.clear();
        depth.draw(*r.geometry, r.first, r.count, vx_mat4());
        const auto draws = recorder.only("glDrawElements");
        // When nothing is left to draw, the return has to come before the buffers are bound, so
        // their absence is checked along with the missing draw.
        if (r.drawn == 0)
        {
            EXPECT_EQ(recorder.count("glBindBuffer"), 0u) << r.first;
            EXPECT_TRUE(draws.empty());
            continue;
        }
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].args[1], r.drawn) << r.first << " " << r.count;
        EXPECT_EQ(draws[0].args[3], r.offset);
        const auto pointers = recorder.only("glVertexAttribPointer");
        ASSERT_EQ(pointers.size(), 1u);
        // The arguments are location, component count, type, normalised, stride and offset. Depth
        // reads three floats at offset 0 and steps 28 bytes to the next vertex, passing over the
        // other fields.
        EXPECT_EQ(pointers[0].args, (std::vector<std::int64_t>{depth.attributes[0]->location, 3,
                                                               gl_const::float_type, 0, 28, 0}));
        // Both buffers are unbound after the draw.
        const auto binds = recorder.only("glBindBuffer");
        // Two of the four calls bind the vertex and index buffers, and the last two bind name 0.
        ASSERT_EQ(binds.size(), 4u);
        EXPECT_EQ(binds[2].args[1], 0);
        EXPECT_EQ(binds[3].args[1], 0);
    }
    depth.end();
}

// A material whose program did not build: begin reports it and neither bind nor draw calls GL.
TEST_F(MaterialRecorder, FailedBeginMakesEveryDrawReturnBeforeGl)
{
    c_material_bubbles bubbles;
    bubbles.init(manager, graphics_settings(0, false));
    // Makes the recorder report failed compiles while the program is built. It is set back right
    // after, so only this build is affected.
    recorder.compile_status = 0;
    ::testing::internal::CaptureStdout();
    build();
    // The build error is written to standard output, so it is captured there. Shader path and
    // stage are both part of the expected text.
    const std::string out = ::testing::internal::GetCapturedStdout();
    recorder.compile_status = 1;
    EXPECT_NE(out.find("shader shaders/bubbles: vertex stage does not compile"), std::string::npos) << out;
    // The geometry is complete, so the silent draw below can only be due to the program.
    vx_resource_geometry* quad = make_test_geometry<12>(manager, lock, {test_rectangle(0, 0, 1, 1, 0)});
    recorder.calls.clear();
    // The calls that follow go ahead in spite of the false result, to show that bind and draw each
    // guard themselves and do not rely on the caller to stop.
    EXPECT_FALSE(bubbles.begin());
    vx_camera_orthographic camera;
    bubbles.bind(camera, vx_mat4(), vx_mat4());
    bubbles.draw(*quad, 0, 0, vx_mat4(), 0xFF0000FFu);
    EXPECT_TRUE(recorder.calls.empty()) << recorder.calls.front().name;
    // A program that was not built leaves its locations at -1, the value GL ignores in uniform
    // calls.
    for (std::uint32_t i = 0; i < bubbles.program->uniform_count(); ++i)
        EXPECT_EQ(bubbles.program->uniform(i).location, -1);
}

// A null handle (a refused 65th uniform) is skipped, never dereferenced.
TEST(MaterialUpload, NullHandlesAndDroppedNamesAreSkipped)
{
    gl_recorder recorder;
    // Stands for a name the shader does not use: the handle exists, but its location is -1. The
    // uploads below mix it with null handles, and neither kind may produce a call.
    const vx_program_binding dropped{"dropped", -1};
    material_upload::matrix(nullptr, vx_mat4());
    material_upload::colour_word(&dropped, 0xFFFFFFFFu);
    material_upload::vec3d(nullptr, {1.0, 2.0, 3.0});
    material_upload::boolean(&dropped, true);
    // Only the sampler uniform needs the handle. The texture, name 9, still goes to unit 3, so the
    // list checked next holds the two texture calls and no uniform.
    vx_material::bind_sampler(nullptr, 3, 9);
    // The sampler's unit is still bound.
    EXPECT_EQ(recorder.names(), (std::vector<std::string>{"glActiveTexture", "glBindTexture"}));
    EXPECT_EQ(recorder.calls[0].args[0], gl_const::texture0 + 3);
    // A unit past 10 is unit 0 for the sampler and the binding alike.
    recorder.calls.clear();
    const vx_program_binding sampler{"texture_noise0", 8};
    // Unit 11 lies past the last one and becomes 0 in both places. The sampler's value and the
    // active unit must agree, or the shader would read from a unit where this texture is not
    // bound.
    vx_material::bind_sampler(&sampler, 11, 9);
    EXPECT_EQ(recorder.calls[0].args, (std::vector<std::int64_t>{8, 0}));
    EXPECT_EQ(recorder.calls[1].args[0], gl_const::texture0);
}

// Colour words as byte / 255, booleans as 0 / 1, "rand_offset" as (second draw, first draw).
TEST(MaterialUpload, Conventions)
{
    gl_recorder recorder;
    // Handles written by hand with locations 4, 5 and 6 are enough here, since an upload needs
    // only the location and no program.
    const vx_program_binding colour{"override_color", 4};
    const vx_program_binding flag{"is_underwater", 5};
    const vx_program_binding random{"rand_offset", 6};
    material_upload::colour_word(&colour, 0x80FF0000u);
    material_upload::boolean(&flag, true);
    // The two values are drawn ahead and the seed is set again, so the upload takes the same pair.
    // They are kept in separate statements because the order of the draws is what is being tested.
    random_seed(77);
    const float first = static_cast<float>(random_next() & 0x7FFF) / 32767.0f;
    const float second = static_cast<float>(random_next() & 0x7FFF) / 32767.0f;
    random_seed(77);
    material_upload::rand_offset(&random);
    // Exactly three calls also means that the random pair goes out as one two-component upload.
    ASSERT_EQ(recorder.calls.size(), 3u);
    // The word 0x80FF0000 is read from its low byte up as 00, 00, FF, 80. The recorder keeps
    // thousandths, so FF gives 1000 and 80 gives 128 / 255 = 0.502, or 502.
    EXPECT_EQ(recorder.calls[0].args, (std::vector<std::int64_t>{4, 0, 0, 1000, 502}));
    EXPECT_EQ(recorder.calls[1].args, (std::vector<std::int64_t>{5, 1}));
    EXPECT_EQ(recorder.calls[2].args,
              (std::vector<std::int64_t>{6, std::lround(second * 1000.0f), std::lround(first * 1000.0f)}));
}

// Finite values: a singular matrix inverts to the identity; a water camera with w = 0 at the probe
// point gives 0.5; an orthographic one its texture-space x.
TEST(MaterialUpload, InverseAndSpacingStayFinite)
{
    // A new matrix is the identity. Clearing m[0] makes its determinant 0, so no inverse exists
    // and a plain division would give infinities.
    vx_mat4 singular;
    singular.m[0] = 0.0f;
    EXPECT_EQ(material_inverse(singular), vx_mat4());
    vx_mat4 scale;
    scale.m[0] = 2.0f;
    // Scaling x by 2 is undone by 0.5, which shows that the identity is returned only when there
    // is no inverse.
    EXPECT_FLOAT_EQ(material_inverse(scale).m[0], 0.5f);

    vx_mat4 zero_w;
    // With m[15] at 0 in an otherwise identity matrix, w is 0 for every point, so the perspective
    // division has no finite result and the fixed 0.5 is used.
    zero_w.m[15] = 0.0f;
    EXPECT_EQ(c_material_foam_particle::spacing_texels(zero_w), 0.5f);
    vx_camera_orthographic water;
    water.near_plane = -100.0f;
    water.far_plane = 100.0f;
    water.set_extents(-10.0f, 10.0f, -10.0f, 10.0f);
    // Planes and extents are set before the update, so the view-projection read below is built
    // from them.
    water.update(1.0f);
    const float x = vx_mat4::transformed_point(water.view_projection, {3.25f, 3.25f, 3.25f}).x;
    // Clip space runs from -1 to 1 and texture space from 0 to 1, so half the x plus a half
    // converts between them: -1 gives 0, 0 gives 0.5 and 1 gives 1.
    EXPECT_NEAR(c_material_foam_particle::spacing_texels(water.view_projection), 0.5f * x + 0.5f, 1e-6f);
}

// Two dissolving-smoke draws in one bind change only "mat_world" and "override_color".
TEST_F(MaterialRecorder, SecondSmokeDrawChangesOnlyWorldAndColour)
{
    c_material_smoke_disolve smoke;
    smoke.init(manager, graphics_settings(2, false));
    build();
    vx_resource_geometry* quad = make_test_geometry<36>(manager, lock, {test_rectangle(0, 0, 1, 1, 0)}, 24);
    vx_camera_orthographic camera;
    smoke.bind(camera, vx_mat4(), vx_mat4(), {1.0f, 0.5f, 0.25f}, nullptr);
    vx_mat4 world;
    // Moves the second draw by 3 along x, so that its world matrix differs from the identity used
    // in the first.
    world.m[12] = 3.0f;
    recorder.calls.clear();
    smoke.draw(*quad, 0, 0, vx_mat4(), 0xFF0000FFu);
    // A copy, because the record is cleared before the second draw.
    const std::vector<gl_call> first = recorder.calls;
    recorder.calls.clear();
    smoke.draw(*quad, 0, 0, world, 0xFF00FF00u);
    std::set<gl_int> changed;
    // The two lists are compared call by call, so they must have the same length for equal
    // positions to mean the same step.
    ASSERT_EQ(recorder.calls.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i)
    {
        // A call counts as changed when either its arguments or its stored values differ, so an
        // upload that passes an array is covered too.
        if (first[i].args != recorder.calls[i].args || first[i].values != recorder.calls[i].values)
        {
            // Only uniform uploads may differ. The same mesh and range must give the same buffer,
            // attribute and draw calls both times.
            ASSERT_TRUE(first[i].name.starts_with("glUniform")) << first[i].name;
            changed.insert(static_cast<gl_int>(first[i].args[0]));
        }
    }
    // Comparing whole sets shows both sides: the world matrix and colour did change, and no other
    // uniform did.
    EXPECT_EQ(changed, (std::set<gl_int>{smoke.uniforms[3]->location, smoke.uniforms[4]->location}));
    // No texture or light colour in a draw: those stay as the bind set them.
    EXPECT_EQ(recorder.count("glBindTexture"), 0u);
    EXPECT_EQ(recorder.count("glUniform3f"), 0u);
}

// Ocean foam binds its oil spill samplers only with both textures; the blend is always set.
TEST_F(MaterialRecorder, OceanFoamOilSpillNeedsBothTextures)
{
    c_material_ocean_foam foam;
    foam.init(manager, graphics_settings(0, false));
    build();
    vx_resource_target* depth =
        manager.create_target(4, 4, render_target_format_r8, render_target_format_none, "d");
    vx_resource_texture* oil = manager.get_texture(1, "graphics/noise/fractal_noise_0.txtr", 1, 2, 0);
    // The target and the texture were asked for after the first build, so they need this one
    // before the bind can use them.
    build();
    vx_camera_orthographic camera;
    for (const bool both : {false, true})
    {
        c_material_ocean_foam::pass_values values;
        values.oil_spill_a = oil;
        // In the first round only texture a is given. Its sampler must be left alone as well, so
        // one texture without the other counts as none.
        values.oil_spill_b = both ? oil : nullptr;
        values.oil_spill_blend = 0.25f;
        recorder.calls.clear();
        foam.bind(camera, vx_mat4(), vx_mat4(), *depth, values);
        // Samplers are set through glUniform1i, so the locations of those calls tell which ones
        // were given a unit.
        std::set<std::int64_t> sampler_locations;
        for (const gl_call& call : recorder.only("glUniform1i"))
            sampler_locations.insert(call.args[0]);
        EXPECT_EQ(
            sampler_locations.contains(foam.uniforms[c_material_ocean_foam::texture_oil_spill_a]->location),
            both);
        EXPECT_EQ(
            sampler_locations.contains(foam.uniforms[c_material_ocean_foam::texture_oil_spill_b]->location),
            both);
        const auto floats = recorder.only("glUniform1f");
        // The bind may send other floats too, so the blend is searched for by location. 0.25 is
        // recorded as 250 and is expected in both rounds, whether or not the textures are bound.
        EXPECT_TRUE(std::any_of(
            floats.begin(), floats.end(),
            [&](const gl_call& c)
            {
                return c.args[0] == foam.uniforms[c_material_ocean_foam::oil_spill_blend]->location &&
                       c.args[1] == 250;
            }));
        foam.end();
    }
}

// Instanced batches: ranges of at most 1000 instances, each from its own byte offset; a count past
// the buffer is cut to it; 0 draws nothing but binds and unbinds; a stride of 0 makes no call.
TEST_F(MaterialRecorder, InstancedBatchesSplitAndBound)
{
    c_material_depth_instanced instanced;
    instanced.init(manager, true);
    build();
    vx_resource_geometry* quad = make_test_geometry<28>(manager, lock, {test_rectangle(0, 0, 1, 1, 0)});
    // Room for 2500 instances of 16 bytes, which is 40000 bytes in all.
    vx_resource_buffer_instance* buffer = manager.create_instance_buffer(2500, 16);
    build();
    struct row
    {
        std::uint32_t asked;
        std::vector<std::int64_t> instances;
    };
    // 2500 splits into 1000, 1000 and 500, and 9999 is first cut to 2500 and then split the same
    // way. Exactly 1000 stays one batch, with no empty second one.
    const row rows[] = {{2500, {1000, 1000, 500}}, {9999, {1000, 1000, 500}}, {1000, {1000}}, {0, {}}};
    instanced.bind(vx_mat4());
    for (const row& r : rows)
    {
        recorder.calls.clear();
        ::testing::internal::CaptureStdout();
        instanced.draw(*quad, 0, 0, *buffer, r.asked, {1.0f, 2.0f, 3.0f});
        const std::string out = ::testing::internal::GetCapturedStdout();
        // Cutting the count writes a line that names the buffer's size, so the number may appear
        // only when more than 2500 were asked for.
        EXPECT_EQ(out.find("2500") != std::string::npos, r.asked > 2500) << out;
        const auto draws = recorder.only("glDrawElementsInstanced");
        const auto ranges = recorder.only("glBindBufferRange");
        // Draws and ranges are indexed together below, so the number of draws is fixed first. For
        // 0 instances both loops have nothing to check, but the checks after them still apply.
        ASSERT_EQ(draws.size(), r.instances.size()) << r.asked;
        for (std::size_t i = 0; i < draws.size(); ++i)
        {
            // The fifth argument is the instance count and the second the index count, which stays
            // 6 for the one quad in every batch.
            EXPECT_EQ(draws[i].args[4], r.instances[i]);
            EXPECT_EQ(draws[i].args[1], 6);
            // The arguments are target, binding point, buffer, byte offset and byte size. The
            // third batch of 2500 starts at 2 x 1000 x 16 = 32000 and covers 500 x 16 = 8000
            // bytes.
            EXPECT_EQ(ranges[i].args,
                      (std::vector<std::int64_t>{gl_const::uniform_buffer, 0, buffer->name(),
                                                 static_cast<std::int64_t>(i) * 16000, r.instances[i] * 16}));
        }
        // The three-component offset is sent as four floats with 0 in the last place.
        EXPECT_EQ(recorder.only("glUniform4f").at(0).args,
                  (std::vector<std::int64_t>{instanced.uniforms[1]->location, 1000, 2000, 3000, 0}));
        EXPECT_EQ(recorder.only("glGetUniformBlockIndex").at(0).text, "instance_data");
        // The block is tied to binding point 0, the same number the range calls use. If the two
        // differed, the shader would read from a point where no range is bound.
        EXPECT_EQ(recorder.only("glUniformBlockBinding").at(0).args[2], 0);
        const auto binds = recorder.only("glBindBuffer");
        // Three binds set up the draw and three undo it. The count is the same for 0 instances, so
        // nothing stays bound after an empty draw either.
        ASSERT_EQ(binds.size(), 6u);
        for (std::size_t i = 3; i < 6; ++i)
            EXPECT_EQ(binds[i].args[1], 0);
    }
    // Starts from a complete record and clears only the stride. The 100 instances asked for below
    // are not zero, so the stride alone can be what stops the calls.
    instanced_geometry_record no_stride =
        instanced_record(instanced.program->program(), 0, 0, *quad, *buffer);
    no_stride.instance_stride = 0;
    recorder.calls.clear();
    draw_instanced_batches(no_stride, 0, 0, 100, {});
    EXPECT_TRUE(recorder.calls.empty());
}

// The generator makes the renderer's noise and foam images again byte for byte.
TEST(MaterialTextures, TheGeneratorMakesTheCommittedImagesAgain)
{
    // The process id in the name keeps test runs at the same time from writing into each other's
    // folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("mv_material_noise_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // The generator takes two folders. Both are given the same one here, so all five files can be
    // read from it by their bare names.
    const std::string command =
        std::string(MV_NOISE_GENERATOR) + " " + folder.string() + " " + folder.string();
    // An assertion, because without the generated files the comparisons below would mean nothing.
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::filesystem::path rom = std::filesystem::path(MV_SOURCE_DIR) / "rom/graphics";
    // Reads in binary mode so that no byte is translated. A file that cannot be opened gives an
    // empty vector and no error.
    const auto bytes = [](const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    };
    for (const auto& [made, committed] : {std::pair{"fractal_noise_0.txtr", "noise/fractal_noise_0.txtr"},
                                          std::pair{"fractal_noise_1.txtr", "noise/fractal_noise_1.txtr"},
                                          std::pair{"white_noise.txtr", "noise/white_noise.txtr"},
                                          std::pair{"blue_noise.txtr", "noise/blue_noise.txtr"},
                                          std::pair{"foam_particle.txtr", "effects/foam/foam_particle.txtr"}})
    {
        const std::vector<char> ours = bytes(folder / made);
        // Two unreadable files would compare as equal because both come back empty, so the
        // generated one must first be shown to have content.
        EXPECT_FALSE(ours.empty()) << made;
        // Compared inside EXPECT_TRUE, so a mismatch prints the file's name and not the contents
        // of two images.
        EXPECT_TRUE(ours == bytes(rom / committed)) << made;
    }
    std::filesystem::remove_all(folder);
}
