// The opaque, skinned, instanced, editor and light materials on the recording GL table: what init
// registers (no GL call), the defines of each variant, the call sequences of binds and draws, the
// bone palette and light value guards, absent targets and the rand_offset timers.

#include "engine/core/random.h"
#include "engine/platform/gpu/tests/gl_recorder.h"
#include "render/materials/tests/material_test_geometry.h"
#include "render/materials/tests/test_material_families.h"
#include "render/materials/tests/test_solid_light_materials.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <set>

namespace
{

using args = std::vector<std::int64_t>;

// Returns the value of the first define with this name. A missing define gives "absent", which
// lets a table row tell a define that was never added from one that was added with the value "0".
std::string solid_define(const vx_ring_array<vx_shader_define>& defines, std::string_view name)
{
    for (const vx_shader_define& define : defines)
        if (define.name.view() == name)
            return std::string(define.value.view());
    return "absent";
}

// Joins index and name, as in "1 gcolor_out", so one comparison of lists checks the names, their
// output indices and the order of registration together.
std::vector<std::string> solid_outputs(const vx_resource_program& program)
{
    std::vector<std::string> out;
    for (std::uint32_t i = 0; i < program.output_count(); ++i)
        out.push_back(std::to_string(program.output(i).index) + " " +
                      std::string(program.output(i).name.view()));
    return out;
}

std::vector<std::string> solid_attributes(const vx_resource_program& program)
{
    std::vector<std::string> out;
    for (std::uint32_t i = 0; i < program.attribute_count(); ++i)
        out.push_back(program.attribute(i).name);
    return out;
}

// The velocity flag becomes the first argument, 2 or 0, and the variant table expects
// VELOCITY_ENABLED to follow it as "1" or "0". Shadow and SSAO quality are written afterwards, so
// they replace whatever graphics_settings put there.
c_persistent_data_graphics::data solid_settings(bool velocity, std::uint32_t shadow, std::uint32_t ssao)
{
    c_persistent_data_graphics::data settings = graphics_settings(velocity ? 2 : 0, false);
    settings.shadow_quality = shadow;
    settings.ssao_quality = ssao;
    return settings;
}

// The materials built on the recorder from the source tree's shaders, with targets and geometries.
class SolidLightRecorder : public ::testing::Test
{
protected:
    // Order matters here. Shader paths are relative ("shaders/..."), so the working directory is
    // set before the materials are loaded. Init and the create calls register resources, and
    // load_pending then creates them; the second load_pending does the same for the geometries and
    // the quad. The log is cleared last, so each test starts without the calls of the setup.
    void SetUp() override
    {
        std::filesystem::current_path(MV_SOURCE_DIR);
        materials = std::make_unique<test_solid_light_materials>();
        materials->init(manager, solid_settings(true, 2, 1));
        // Attachment 0 is read back as the normal texture and attachment 1 as the colour texture
        // in the unit order test, so the two calls below are not interchangeable in meaning even
        // though their formats match.
        gbuffer = manager.create_target_multiple(64, 64, "g-buffer");
        gbuffer->add_attachment(render_target_format_rgba8);
        gbuffer->add_attachment(render_target_format_rgba8);
        plain =
            manager.create_target(64, 64, render_target_format_rgba8, render_target_format_depth, "plain");
        second =
            manager.create_target(64, 64, render_target_format_rgba8, render_target_format_depth, "second");
        manager.load_pending(lock);
        // The template argument is the vertex stride in bytes. Two rectangles give 12 indices of
        // 16 bits, so a range that starts at index 6 begins at byte 12 of the index buffer;
        // several tests below count on these numbers.
        mesh = make_test_geometry<28>(manager, lock,
                                      {test_rectangle(0, 0, 1, 1, 0), test_rectangle(1, 0, 2, 1, 0)});
        skinned = make_test_geometry<52>(manager, lock, {test_rectangle(0, 0, 1, 1, 0)});
        quad.create_buffers(manager);
        manager.load_pending(lock);
        recorder.calls.clear();
    }
    // Runs before the fixture's members are destroyed, so the quad hands back its buffers while
    // the manager and the recorder still exist.
    void TearDown() override { quad.release_buffers(manager); }

    // The uploads to one handle's location, in order.
    [[nodiscard]] std::vector<gl_call> uploads(const vx_program_binding* handle) const
    {
        // Matches each glUniform call by its first argument, the location. GL locations are
        // numbered per program, so two materials can share a number; the log should hold the calls
        // of one material when this is used, which is why tests clear it before moving on to
        // another.
        std::vector<gl_call> out;
        for (const gl_call& call : recorder.calls)
            if (call.name.rfind("glUniform", 0) == 0 && !call.args.empty() &&
                call.args[0] == handle->location)
                out.push_back(call);
        return out;
    }
    // (unit, texture) of every texture bound, in order.
    [[nodiscard]] std::vector<std::pair<std::int64_t, std::int64_t>> units() const
    {
        // glBindTexture does not name its unit, so the loop remembers the last glActiveTexture and
        // pairs it with each bind that follows. A texture bound before any unit was selected shows
        // up as unit -1.
        std::vector<std::pair<std::int64_t, std::int64_t>> out;
        std::int64_t unit = -1;
        for (const gl_call& call : recorder.calls)
        {
            if (call.name == "glActiveTexture")
                unit = call.args[0] - gl_const::texture0;
            if (call.name == "glBindTexture")
                out.emplace_back(unit, call.args[1]);
        }
        return out;
    }
    // A complete set of inputs with which the bind succeeds; tests then remove one field at a
    // time. The plain target serves twice, its colour as SSAO and its depth as water depth, while
    // the second target lends its depth as the shadow atlas.
    [[nodiscard]] directional_light_inputs light_inputs() const
    {
        directional_light_inputs in;
        in.screen_camera = &camera;
        in.frame_camera = &camera;
        in.main_light_camera = &camera;
        in.shadow_atlas = second;
        in.gbuffer = gbuffer;
        in.ssao = plain;
        in.water_depth = plain;
        return in;
    }

    // Members are destroyed in reverse order, so the recorder goes last and is still in place
    // while the materials and then the manager are torn down. The raw pointers below come from the
    // manager and are not deleted by the fixture.
    gl_recorder recorder;
    vx_fair_mutex lock;
    vx_resource_manager manager;
    std::unique_ptr<test_solid_light_materials> materials;
    vx_resource_target_multiple* gbuffer = nullptr;
    vx_resource_target* plain = nullptr;
    vx_resource_target* second = nullptr;
    vx_resource_geometry* mesh = nullptr;
    vx_resource_geometry* skinned = nullptr;
    vx_drawable_geometry_quad<vx_vf_pos_uv> quad;
    vx_camera_orthographic camera;
};

} // namespace

// Init only registers: not one GL call; every class gets its own program under its name.
TEST(SolidLightInit, EveryMaterialInitialisesWithoutAGlCall)
{
    gl_recorder recorder;
    vx_resource_manager manager;
    auto materials = std::make_unique<test_solid_light_materials>();
    materials->init(manager, solid_settings(true, 3, 3));
    // The streamed message is evaluated only when the check fails, so front() is not reached on an
    // empty log.
    EXPECT_TRUE(recorder.calls.empty()) << recorder.calls.front().name;
    // Collects pointers rather than paths, so two variants built from the same shader path still
    // count as two programs. A program shared by two entries would bring the number below 23.
    std::set<const vx_resource_program*> programs;
    for (const test_solid_light_material& entry : materials->all())
    {
        ASSERT_NE(entry.material->program, nullptr) << entry.label;
        EXPECT_EQ(std::string(entry.material->program->base_path().view()), "shaders/" + entry.program);
        programs.insert(entry.material->program);
    }
    EXPECT_EQ(programs.size(), 23u);
}

// The variants' defines, outputs and attribute lists, one table over the settings.
TEST(SolidLightInit, DefinesOutputsAndAttributesByVariant)
{
    const std::vector<std::string> two = {"0 gnormal_light_factor_out", "1 gcolor_out"};
    const std::vector<std::string> three = {"0 gnormal_light_factor_out", "1 gcolor_out", "2 gvelocity_out"};
    // Each round uses a fresh manager, declared before the materials so that it outlives them.
    // Shadow quality stays at 2 and SSAO at 0, which leaves velocity as the one setting that
    // differs between the rounds.
    for (const bool velocity : {false, true})
    {
        vx_resource_manager manager;
        test_solid_light_materials m;
        m.init(manager, solid_settings(velocity, 2, 0));
        const std::string on = velocity ? "1" : "0";
        struct row
        {
            vx_material* material;
            const char* stage;
            const char* name;
            std::string value;
        };
        // A row names the material, the stage ("v" or "f"), the define and its expected value.
        // Rows that use the variable on change with the velocity round, the others must hold in
        // both. WIND_ANIMATION, for example, belongs to the vertex stage and must be missing from
        // the fragment stage.
        const row rows[] = {{&m.opaque, "f", "CLIP_PLANE", "0"},
                            {&m.opaque, "f", "DITHER", "0"},
                            {&m.opaque_dither, "f", "DITHER", "1"},
                            {&m.opaque_clip, "f", "CLIP_PLANE", "1"},
                            {&m.opaque_clip, "f", "DITHER", "0"},
                            {&m.opaque_damaged, "f", "CLIP_PLANE", "0"},
                            {&m.opaque_damaged, "f", "DITHER", "absent"},
                            {&m.fish, "f", "IS_ADDITIVE", "0"},
                            {&m.fish_additive, "f", "IS_ADDITIVE", "1"},
                            {&m.foliage, "v", "WIND_ANIMATION", "1"},
                            {&m.foliage_still, "v", "WIND_ANIMATION", "0"},
                            {&m.foliage, "f", "WIND_ANIMATION", "absent"},
                            {&m.opaque_textured, "v", "VELOCITY_ENABLED", on},
                            {&m.opaque_textured, "f", "VELOCITY_ENABLED", on},
                            {&m.opaque, "v", "VELOCITY_ENABLED", "absent"},
                            {&m.opaque_anim, "f", "VELOCITY_ENABLED", on},
                            {&m.glass_anim, "f", "CLIP_PLANE", "0"},
                            {&m.light, "f", "SHADOW_QUALITY", "2"},
                            {&m.light, "f", "ENABLE_SSAO", "0"},
                            {&m.tube, "f", "VELOCITY_ENABLED", "absent"}};
        for (const row& r : rows)
        {
            const vx_resource_program& program = *r.material->program;
            const auto& defines = r.stage[0] == 'v' ? program.vertex_defines() : program.fragment_defines();
            EXPECT_EQ(solid_define(defines, r.name), r.value)
                << program.base_path().c_str() << " " << r.stage << " " << r.name << " velocity " << velocity;
        }
        // These ten write the G-buffer, so velocity must add the third output to every one of
        // them. That includes the opaque material, although its vertex stage has no
        // VELOCITY_ENABLED define.
        for (vx_material* gbuffer_writer : std::initializer_list<vx_material*>{
                 &m.opaque, &m.opaque_dither, &m.opaque_clip, &m.opaque_damaged, &m.fish, &m.fish_additive,
                 &m.foliage, &m.opaque_anim, &m.animated_vertices, &m.opaque_textured})
            EXPECT_EQ(solid_outputs(*gbuffer_writer->program), velocity ? three : two)
                << gbuffer_writer->program->base_path().c_str();
        // These register no named outputs in either round, so the velocity setting must not add
        // one here.
        for (vx_material* other : std::initializer_list<vx_material*>{&m.glass_anim, &m.additive_anim,
                                                                      &m.light, &m.omni, &m.selection_widget})
            EXPECT_TRUE(solid_outputs(*other->program).empty());
        // Velocity is appended after the three fixed attributes, so their indices stay the same in
        // both variants. Without velocity the handle is null, and code that uses
        // velocity_attribute has to expect that.
        std::vector<std::string> animated = {"vertex_position_in", "vertex_color_in", "vertex_normal_in"};
        if (velocity)
            animated.push_back("vertex_velocity_in");
        EXPECT_EQ(solid_attributes(*m.animated_vertices.program), animated);
        EXPECT_EQ(m.animated_vertices.velocity_attribute != nullptr, velocity);
    }
}

TEST(SolidLightInit, LightDefinesAndTheTwoNamesAfterThem)
{
    // SSAO quality 2 must still give ENABLE_SSAO "1", because the define is a switch and not a
    // level. SHADOW_QUALITY, in contrast, carries the number itself.
    for (const std::uint32_t ssao : {0u, 2u})
    {
        vx_resource_manager manager;
        c_material_light light;
        light.init(manager, solid_settings(false, 3, ssao));
        EXPECT_EQ(solid_define(light.program->fragment_defines(), "ENABLE_SSAO"), ssao != 0 ? "1" : "0");
        EXPECT_EQ(solid_define(light.program->fragment_defines(), "SHADOW_QUALITY"), "3");
        EXPECT_EQ(light.ssao_enabled, ssao != 0);
        // Stops the test if the count differs, since the checks below read up to index 31, the
        // last of 32. The positions matter as well as the names: the SSAO test further down reads
        // the flag's upload through index 29.
        ASSERT_EQ(light.program->uniform_count(), 32u);
        EXPECT_STREQ(light.program->uniform(29).name, "is_ssao_enabled");
        EXPECT_STREQ(light.program->uniform(30).name, "camera_position_world");
        EXPECT_STREQ(light.program->uniform(31).name, "graphics_offset");
    }
}

// Without the wireframe flag: one draw and no polygon-mode call. With it: the same range again as
// lines in black with the force switch, and GL_FILL back; the next plain draw sets the colours again.
TEST_F(SolidLightRecorder, OpaqueWireframeIsASecondDrawOfTheSameRange)
{
    c_material_opaque& opaque = materials->opaque;
    // The uniforms sent by bind are dropped from the log, so the counts below describe the draw by
    // itself.
    opaque.bind(camera, vx_mat4(), vx_mat4());
    recorder.calls.clear();
    opaque.draw(*mesh, 6, 6, vx_mat4(), vx_mat4(), vx_mat4(), 1.0f, 0xFF0000FFu, 0, 0, false, false, false,
                false);
    EXPECT_EQ(recorder.count("glDrawElements"), 1u);
    EXPECT_EQ(recorder.count("glPolygonMode"), 0u);

    recorder.calls.clear();
    opaque.draw(*mesh, 6, 6, vx_mat4(), vx_mat4(), vx_mat4(), 1.0f, 0xFF0000FFu, 0, 0, false, false, false,
                true);
    const auto draws = recorder.only("glDrawElements");
    // The second draw repeats the first with equal arguments, so the lines cover exactly the
    // filled triangles. Its byte offset is 12, from start index 6 times 2 bytes per index.
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].args, draws[1].args);
    EXPECT_EQ(draws[1].args[3], 12);
    EXPECT_EQ(recorder.only("glPolygonMode")[0].args, (args{gl_const::front_and_back, gl_const::line}));
    EXPECT_EQ(recorder.only("glPolygonMode")[1].args, (args{gl_const::front_and_back, gl_const::fill}));
    // Nothing may follow the return to fill mode. Polygon mode is global GL state, so leaving it
    // on lines would turn later draws of other materials into wireframes.
    EXPECT_EQ(recorder.names().back(), "glPolygonMode");
    // Takes the last upload, since the colour is sent for the fill first and then for the lines.
    // The log holds floats in thousandths, so black with full alpha reads 0, 0, 0, 1000. The
    // switch in slot 10 is an integer and is logged as it is.
    EXPECT_EQ(uploads(opaque.uniforms[6]).back().args, (args{opaque.uniforms[6]->location, 0, 0, 0, 1000}));
    EXPECT_EQ(uploads(opaque.uniforms[10]).back().args, (args{opaque.uniforms[10]->location, 1}));

    recorder.calls.clear();
    // Uniform values stay in a GL program between draws, so the black and the force switch would
    // carry over from the wireframe pass if a plain draw did not send both again.
    opaque.draw(*mesh, 0, 0, vx_mat4(), vx_mat4(), vx_mat4(), 1.0f, 0xFF0000FFu, 0, 0, false, false, false,
                false);
    EXPECT_EQ(uploads(opaque.uniforms[6]).back().args,
              (args{opaque.uniforms[6]->location, 1000, 0, 0, 1000}));
    EXPECT_EQ(uploads(opaque.uniforms[10]).back().args, (args{opaque.uniforms[10]->location, 0}));
    // An empty range draws nothing, in lines neither.
    recorder.calls.clear();
    // The mesh has 12 indices, so a start of 12 leaves none to draw. The wireframe flag is set on
    // purpose, to show that the mode is not switched for nothing.
    opaque.draw(*mesh, 12, 0, vx_mat4(), vx_mat4(), vx_mat4(), 1.0f, 0, 0, 0, false, false, false, true);
    EXPECT_EQ(recorder.count("glPolygonMode"), 0u);
    opaque.end();
}

TEST_F(SolidLightRecorder, ClipPlaneGoesAsNormalAndDistance)
{
    c_material_opaque_clip& clip = materials->opaque_clip;
    clip.bind(camera, vx_mat4(), vx_mat4());
    clip.draw(*mesh, 0, 0, vx_mat4(), vx_mat4(), vx_mat4(), 1.0f, 0, false, false, false,
              vx_plane(2.5, {0.0f, 1.0f, 0.0f}));
    // The plane is constructed with the distance first but uploaded with the normal first:
    // distance 2.5 and normal (0, 1, 0) arrive as 0, 1000, 0, 2500. The distance keeps its sign.
    EXPECT_EQ(uploads(clip.uniforms[11]).back().args, (args{clip.uniforms[11]->location, 0, 1000, 0, 2500}));
    clip.end();
}

// Batches of at most 1000 from the first instance's byte; a count past the buffer is cut; 0 binds and
// unbinds only; the still variant's bind touches no wind uniform.
TEST_F(SolidLightRecorder, FoliageBatchesAndTheStillVariant)
{
    // Room for 2000 instances of 16 bytes, 32000 bytes in all. The buffer has to be loaded before
    // a draw can bind ranges of it.
    vx_resource_buffer_instance* instances = manager.create_instance_buffer(2000, 16);
    manager.load_pending(lock);
    c_material_foliage_instanced& foliage = materials->foliage;
    foliage.bind(camera, vx_mat4(), vx_mat4(), 1.0f, 2.0f, {1.0f, 0.0f}, {0.0f, 1.0f}, 0.5f);
    struct row
    {
        std::uint32_t asked;
        std::uint64_t first_byte;
        std::vector<std::int64_t> batches;
    };
    // Byte 160 is instance 10, so 1990 instances remain from there. Asking for 2000 is therefore
    // cut to 1990 and split into 1000 and 990, while 1001 from the same start still fits and gives
    // 1000 and 1.
    const row rows[] = {{1000, 0, {1000}},
                        {1001, 0, {1000, 1}},
                        {1001, 160, {1000, 1}},
                        {2000, 160, {1000, 990}},
                        {0, 0, {}}};
    for (const row& r : rows)
    {
        recorder.calls.clear();
        foliage.draw(*mesh, 0, 0, *instances, r.first_byte, r.asked, {1.0f, 2.0f, 3.0f}, 1.0f, 0, false,
                     false, false);
        const auto draws = recorder.only("glDrawElementsInstanced");
        const auto ranges = recorder.only("glBindBufferRange");
        ASSERT_EQ(draws.size(), r.batches.size()) << r.asked;
        for (std::size_t i = 0; i < draws.size(); ++i)
        {
            EXPECT_EQ(draws[i].args[4], r.batches[i]);
            // Each batch moves on by 1000 instances, or 16000 bytes. In the row with 2000 asked
            // from byte 160, the second batch starts at 16160 and spans 990 * 16 = 15840 bytes,
            // which ends exactly at the buffer's 32000.
            EXPECT_EQ(ranges[i].args[3], static_cast<std::int64_t>(r.first_byte + i * 1000 * 16));
            EXPECT_EQ(ranges[i].args[4], r.batches[i] * 16);
        }
        // The vertex attributes are set once per draw call, not per batch, and also when no
        // instance is drawn. The last buffer bind is 0, so no buffer stays bound afterwards.
        EXPECT_EQ(recorder.count("glVertexAttribPointer"), 3u);
        const auto binds = recorder.only("glBindBuffer");
        ASSERT_GE(binds.size(), 3u);
        EXPECT_EQ(binds.back().args[1], 0);
        EXPECT_EQ(uploads(foliage.uniforms[3]).front().args,
                  (args{foliage.uniforms[3]->location, 1000, 2000, 3000, 0}));
    }
    foliage.end();

    c_material_foliage_instanced& still = materials->foliage_still;
    // Cleared because the foliage program's locations may equal those of the still variant, and
    // its wind uploads would then be found by the checks below.
    recorder.calls.clear();
    still.bind(camera, vx_mat4(), vx_mat4(), 1.0f, 2.0f, {1.0f, 0.0f}, {0.0f, 1.0f}, 0.5f);
    EXPECT_EQ(recorder.count("glUniformMatrix4fv"), 3u);
    for (std::size_t i = 9; i < 14; ++i)
        EXPECT_TRUE(uploads(still.uniforms[i]).empty()) << still.uniform_names[i];
    still.end();
}

// Palettes: a count above 64 uploads 64 matrices per array; a null palette with bones makes no GL call.
TEST_F(SolidLightRecorder, BonePalettesAreCutAndANullPaletteDrawsNothing)
{
    // Six more matrices than the 64 that fit a palette, so the cut becomes visible: each array is
    // one upload of 64 matrices, or 1024 floats, instead of 1120.
    std::vector<vx_mat4> bones(70);
    c_material_opaque_anim& anim = materials->opaque_anim;
    anim.bind(camera, vx_mat4(), vx_mat4());
    recorder.calls.clear();
    anim.draw(*skinned, 0, 0, vx_mat4(), vx_mat4(), vx_mat4(), 1.0f, false, 0, false, bones.data(),
              bones.data(), 70, 1.0f, -1, 1.0f);
    ASSERT_EQ(uploads(anim.uniforms[9]).size(), 1u);
    EXPECT_EQ(uploads(anim.uniforms[9])[0].args[1], 64);
    EXPECT_EQ(uploads(anim.uniforms[10])[0].args[1], 64);
    EXPECT_EQ(uploads(anim.uniforms[9])[0].values.size(), 64u * 16u);
    const auto pointers = recorder.only("glVertexAttribPointer");
    ASSERT_EQ(pointers.size(), 4u);
    // The fourth attribute has four floats at byte 36, which ends at 36 + 16 = 52, the full stride
    // of the skinned vertex.
    EXPECT_EQ(pointers[3].args, (args{anim.attributes[3]->location, 4, gl_const::float_type, 0, 52, 36}));
    recorder.calls.clear();
    // Both palettes are null here; in the next call the first is valid and the second is null. One
    // missing palette is enough to refuse the draw, because a shader fed from half the data would
    // pose the mesh wrongly.
    anim.draw(*skinned, 0, 0, vx_mat4(), vx_mat4(), vx_mat4(), 1.0f, false, 0, false, nullptr, nullptr, 2,
              1.0f, -1, 1.0f);
    anim.draw(*skinned, 0, 0, vx_mat4(), vx_mat4(), vx_mat4(), 1.0f, false, 0, false, bones.data(), nullptr,
              2, 1.0f, -1, 1.0f);
    materials->glass_anim.draw(*skinned, 0, 0, vx_mat4(), 0, nullptr, nullptr, 3, 1.0f, -1, 1.0f);
    EXPECT_TRUE(recorder.calls.empty());
    anim.end();
    materials->additive_anim.bind(camera, vx_mat4(), vx_mat4());
    recorder.calls.clear();
    materials->additive_anim.draw(*skinned, 0, 0, vx_mat4(), 1.0f, false, 0, false, nullptr, nullptr, 1, 1.0f,
                                  -1, 1.0f);
    EXPECT_TRUE(recorder.calls.empty());
    // No bones, no palette: drawn without uploading one.
    materials->additive_anim.draw(*skinned, 0, 0, vx_mat4(), 1.0f, false, 0, false, nullptr, nullptr, 0, 1.0f,
                                  -1, 1.0f);
    EXPECT_EQ(recorder.count("glDrawElements"), 1u);
    EXPECT_TRUE(uploads(materials->additive_anim.uniforms[6]).empty());
    materials->additive_anim.end();
}

TEST_F(SolidLightRecorder, AnimatedVerticesPointVelocityOnlyWithVelocity)
{
    // The stride of 40 bytes is the same for both variants. With velocity, a fourth pointer reads
    // three floats at byte 28, up to the end of the vertex. Without it, the stride still steps
    // over those last 12 bytes.
    vx_resource_geometry* moving = make_test_geometry<40>(manager, lock, {test_rectangle(0, 0, 1, 1, 0)});
    for (const bool velocity : {false, true})
    {
        c_material_opaque_animated_vertices material;
        material.init(manager, solid_settings(velocity, 0, 0));
        // Needed in each round, since init only registers the new material's program and the bind
        // needs it created.
        manager.load_pending(lock);
        material.bind(camera, vx_mat4(), vx_mat4());
        recorder.calls.clear();
        material.draw(*moving, 0, 0, vx_mat4(), vx_mat4(), vx_mat4(), 1.0f, 0, false, false);
        const auto pointers = recorder.only("glVertexAttribPointer");
        ASSERT_EQ(pointers.size(), velocity ? 4u : 3u);
        EXPECT_EQ(pointers[0].args[4], 40);
        if (velocity)
            EXPECT_EQ(pointers[3].args,
                      (args{material.velocity_attribute->location, 3, gl_const::float_type, 0, 40, 28}));
        material.end();
    }
}

TEST_F(SolidLightRecorder, LavaCountZeroDrawsTheWholeMeshFromTheFirstIndex)
{
    c_material_light_lava_heatmap& lava = materials->lava_heatmap;
    ASSERT_TRUE(lava.bind(&camera, gbuffer));
    recorder.calls.clear();
    // A count of 0 means everything from the start index on. From index 6 of 12 that leaves 6
    // indices, at byte 6 * 2 = 12.
    lava.draw(*mesh, 6, 0, vx_mat4(), 2.0f);
    EXPECT_EQ(recorder.only("glDrawElements")[0].args,
              (args{gl_const::triangles, 6, gl_const::unsigned_short, 12}));
    EXPECT_EQ(recorder.count("glVertexAttribPointer"), 3u);
    lava.end();
}

TEST_F(SolidLightRecorder, HeatmapApplyDrawSendsItsConstants)
{
    c_material_light_heatmap_apply& apply = materials->heatmap_apply;
    ASSERT_TRUE(apply.bind(&camera, &camera, &camera, gbuffer, plain, second, {}, {}, {}, 0));
    recorder.calls.clear();
    // The draw receives nothing but the quad, so the values checked below are fixed by the
    // material and not by the caller. Slots 0 and 9 must stay silent, since the log was cleared
    // after the bind and the draw is not meant to send them again.
    apply.draw(quad);
    EXPECT_EQ(uploads(apply.uniforms[10])[0].args, (args{apply.uniforms[10]->location, 20000, 4000, 0}));
    EXPECT_EQ(uploads(apply.uniforms[12])[0].args, (args{apply.uniforms[12]->location, 1}));
    EXPECT_EQ(uploads(apply.uniforms[13])[0].args, (args{apply.uniforms[13]->location, 0}));
    EXPECT_EQ(recorder.count("glDrawElements"), 1u);
    EXPECT_TRUE(uploads(apply.uniforms[0]).empty());
    EXPECT_TRUE(uploads(apply.uniforms[9]).empty());
    apply.end();
}

// Unit order by pass: directional normal 0, colour 1, depth 2 (SSAO 3, shadow 4, water 5); omni and
// heat-map apply normal 0, depth 1, colour 2; tube depth 0, colour 1, normal 2.
TEST_F(SolidLightRecorder, UnitOrdersOfThePasses)
{
    const std::int64_t normal = gbuffer->colours().at(0).texture;
    const std::int64_t colour = gbuffer->colours().at(1).texture;
    const std::int64_t depth = gbuffer->depth().texture;
    using units_list = std::vector<std::pair<std::int64_t, std::int64_t>>;

    ASSERT_TRUE(materials->light.bind(light_inputs()));
    // Compares the order of the binds as well as the pairs, so water depth on unit 5 has to come
    // before the shadow atlas on unit 4. Since plain is used twice, the texture also shows which
    // attachment was taken: colour for SSAO, depth for water.
    EXPECT_EQ(units(), (units_list{{0, normal},
                                   {1, colour},
                                   {2, depth},
                                   {3, plain->colour().texture},
                                   {5, plain->depth().texture},
                                   {4, second->depth().texture}}));
    materials->light.end();
    // units() reads the whole log, so it is emptied between passes; otherwise the binds of the
    // previous pass would lead the next list.
    recorder.calls.clear();
    ASSERT_TRUE(materials->omni.bind(&camera, &camera, gbuffer, plain, {}, {}, {}, 0));
    EXPECT_EQ(units(), (units_list{{0, normal}, {1, depth}, {2, colour}, {3, plain->depth().texture}}));
    materials->omni.end();
    recorder.calls.clear();
    ASSERT_TRUE(
        materials->heatmap_apply.bind(&camera, &camera, &camera, gbuffer, plain, second, {}, {}, {}, 0));
    EXPECT_EQ(units(), (units_list{{0, normal},
                                   {1, depth},
                                   {2, colour},
                                   {3, plain->depth().texture},
                                   {4, second->colour().texture}}));
    materials->heatmap_apply.end();
    recorder.calls.clear();
    ASSERT_TRUE(materials->tube.bind(&camera, &camera, gbuffer));
    EXPECT_EQ(units(), (units_list{{0, depth}, {1, colour}, {2, normal}}));
    materials->tube.end();
    recorder.calls.clear();
    ASSERT_TRUE(materials->omni_volume.bind(&camera, &camera, gbuffer, plain, second, 2));
    // Unlike the omni pass, the volume pass puts the second target's colour on unit 1, and the
    // G-buffer's depth is not bound at all.
    EXPECT_EQ(
        units(),
        (units_list{{0, normal}, {1, second->colour().texture}, {2, colour}, {3, plain->depth().texture}}));
    materials->omni_volume.end();
}

// SSAO off at init: unit 3 and "texture_ssao" untouched, "is_ssao_enabled" still follows the flag; no
// water-depth target skips unit 5; any other absent target fails the bind before a GL call.
TEST_F(SolidLightRecorder, DirectionalLightSsaoWaterAndAbsentTargets)
{
    // A separate light with SSAO quality 0. The fixture's light was initialised with quality 1, so
    // the same null SSAO target that binds here must make the fixture's bind fail further down.
    c_material_light light;
    light.init(manager, solid_settings(false, 2, 0));
    manager.load_pending(lock);
    for (const std::uint8_t flag : {std::uint8_t{0}, std::uint8_t{1}})
    {
        directional_light_inputs in = light_inputs();
        in.ssao = nullptr;
        in.water_depth = nullptr;
        in.ssao_flag = flag;
        recorder.calls.clear();
        ASSERT_TRUE(light.bind(in));
        for (const auto& [unit, texture] : units())
            EXPECT_TRUE(unit != 3 && unit != 5) << unit;
        EXPECT_TRUE(uploads(light.uniforms[5]).empty());
        // The flag is passed on even though this variant was built without SSAO, so the uniform
        // follows the caller's input and not the setting used at init.
        EXPECT_EQ(uploads(light.uniforms[29])[0].args[1], flag);
        light.end();
    }
    // Takes the complete inputs, applies one change and expects the bind to return false. The draw
    // that follows must be silent too, so a caller that ignores the result does not draw with
    // another material's state. There is no end() here, because no bind took place.
    const auto absent = [&](auto change)
    {
        directional_light_inputs in = light_inputs();
        change(in);
        recorder.calls.clear();
        EXPECT_FALSE(materials->light.bind(in));
        materials->light.draw(quad);
        EXPECT_TRUE(recorder.calls.empty());
    };
    absent([](directional_light_inputs& in) { in.gbuffer = nullptr; });
    absent([](directional_light_inputs& in) { in.shadow_atlas = nullptr; });
    absent([](directional_light_inputs& in) { in.frame_camera = nullptr; });
    absent([](directional_light_inputs& in) { in.ssao = nullptr; });
    recorder.calls.clear();
    EXPECT_FALSE(materials->omni.bind(&camera, &camera, gbuffer, nullptr, {}, {}, {}, 0));
    EXPECT_FALSE(materials->tube.bind(&camera, nullptr, gbuffer));
    EXPECT_FALSE(
        materials->heatmap_apply.bind(&camera, &camera, &camera, gbuffer, plain, nullptr, {}, {}, {}, 0));
    EXPECT_FALSE(materials->glass_anim.bind(64, 64, camera, {}, {}, 0.0f, false, nullptr));
    EXPECT_TRUE(recorder.calls.empty());
}

// A light entry with a non-finite or negative radius or colour, or a non-finite position, and one of
// radius 0 draw nothing and make no GL call; a good one sends its position and range.
TEST_F(SolidLightRecorder, LightValuesAreCheckedBeforeAnyGlCall)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct row
    {
        vx_vec3 position;
        float radius;
        vx_vec3 colour;
        bool drawn;
    };
    // One good row, then rows that each spoil a single value, so a failure points at one guard.
    // Infinity needs its own check because it passes a test for greater than zero, and a NaN
    // colour sits in the middle component to show that more than the first is looked at.
    const row rows[] = {{{1, 2, 3}, 4.0f, {1, 1, 1}, true},      {{1, 2, 3}, 0.0f, {1, 1, 1}, false},
                        {{1, 2, 3}, nan, {1, 1, 1}, false},      {{1, 2, 3}, -1.0f, {1, 1, 1}, false},
                        {{1, 2, 3}, inf, {1, 1, 1}, false},      {{1, 2, 3}, 4.0f, {1, nan, 1}, false},
                        {{1, 2, 3}, 4.0f, {1, -0.5f, 1}, false}, {{nan, 2, 3}, 4.0f, {1, 1, 1}, false}};
    c_material_light_omni& omni = materials->omni;
    c_material_light_omni_volume& volume = materials->omni_volume;
    c_material_light_tube& tube = materials->tube;
    c_material_light_omni_heatmap& heat = materials->omni_heatmap;
    for (const row& r : rows)
    {
        c_render_queue::omni_light_entry light;
        light.radius = r.radius;
        light.color = r.colour;
        c_render_queue::tube_light_entry tube_light;
        // The tube takes its position from its two ends, so the row's position goes into one end
        // and the other stays at the origin. A NaN in one end must be enough to reject the tube.
        tube_light.end_a = r.position;
        tube_light.end_b = {0.0f, 0.0f, 0.0f};
        tube_light.radius = r.radius;
        tube_light.color = r.colour;
        c_render_queue::heat_source_entry source;
        source.radius = r.radius;
        vx_mat4 world;
        // Elements 12 to 14 hold the translation. The heat source's draw gets no separate
        // position, so the matrix is its only way to see the row's NaN.
        world.m[12] = r.position.x;
        world.m[13] = r.position.y;
        world.m[14] = r.position.z;
        // A heat source has no colour, so the two rows with a bad colour still draw it. Checking x
        // is enough for the position, as that is the only component the table spoils.
        const bool heat_drawn =
            r.drawn || (std::isfinite(r.position.x) && r.radius > 0.0f && std::isfinite(r.radius));

        ASSERT_TRUE(omni.bind(&camera, &camera, gbuffer, plain, {}, {}, {}, 0));
        // Emptied after each bind, so that an empty log means that the draw itself made no call.
        recorder.calls.clear();
        omni.draw(*mesh, world, r.position, light);
        EXPECT_EQ(!recorder.calls.empty(), r.drawn) << r.radius;
        if (r.drawn)
            EXPECT_EQ(uploads(omni.uniforms[7])[0].args,
                      (args{omni.uniforms[7]->location, 1000, 2000, 3000, 4000}));
        omni.end();
        ASSERT_TRUE(volume.bind(&camera, &camera, gbuffer, plain, second, 0));
        recorder.calls.clear();
        volume.draw(*mesh, world, r.position, light, 1.0f, 0);
        EXPECT_EQ(!recorder.calls.empty(), r.drawn) << r.radius;
        volume.end();
        ASSERT_TRUE(tube.bind(&camera, &camera, gbuffer));
        recorder.calls.clear();
        tube.draw(*mesh, world, tube_light);
        EXPECT_EQ(!recorder.calls.empty(), r.drawn) << r.radius;
        tube.end();
        ASSERT_TRUE(heat.bind(&camera, gbuffer));
        recorder.calls.clear();
        heat.draw(*mesh, world, source);
        EXPECT_EQ(!recorder.calls.empty(), heat_drawn) << r.radius;
        heat.end();
    }
}

// Both timers start at 0 and grow by 1/60 per bind of their own material, summed in float: five omni
// binds leave the heat-map apply's timer at 0, and each fifth bind sends four steps' sum.
TEST_F(SolidLightRecorder, RandOffsetTimersCountBindsIndependently)
{
    // The timers are static and thus shared by every test in the process. Earlier binds would have
    // moved them on, so they are reset here and again at the end.
    c_material_light_omni::timer.reset_for_tests();
    c_material_light_heatmap_apply::timer.reset_for_tests();
    const auto omni_bind = [&]
    {
        EXPECT_TRUE(materials->omni.bind(&camera, &camera, gbuffer, plain, {}, {}, {}, 0));
        materials->omni.end();
        return materials->omni.uniforms[16];
    };
    const auto apply_bind = [&]
    {
        EXPECT_TRUE(
            materials->heatmap_apply.bind(&camera, &camera, &camera, gbuffer, plain, second, {}, {}, {}, 0));
        materials->heatmap_apply.end();
        return materials->heatmap_apply.uniforms[18];
    };
    const std::vector<std::function<const vx_program_binding*()>> binds = {omni_bind, apply_bind};
    // Adds step by step in float, as the timer does, because four rounded additions need not equal
    // 4.0f / 60.0f and the last check compares exactly. The sum is about 0.0667, which is logged
    // as 67.
    float sum = 0.0f;
    for (int step = 0; step < 4; ++step)
        sum += 1.0f / 60.0f;
    for (const auto& bind : binds)
    {
        for (int n = 1; n <= 5; ++n)
        {
            recorder.calls.clear();
            const vx_program_binding* handle = bind();
            const auto sent = uploads(handle);
            ASSERT_EQ(sent.size(), 1u);
            // The first bind must send 0 and the fifth the sum of four steps. For binds 2 to 4 the
            // expected value is taken from the upload itself, so there the check is that both
            // components are equal.
            const std::int64_t expected =
                n == 1 ? 0 : (n == 5 ? std::lround(sum * 1000.0f) : sent[0].args[1]);
            EXPECT_EQ(sent[0].args, (args{handle->location, expected, expected})) << n;
        }
    }
    c_material_light_omni::timer.reset_for_tests();
    // next() returns the current value and then advances. The four discarded calls give 0, 1/60,
    // 2/60 and 3/60, so the fifth returns the sum of four steps.
    for (int n = 0; n < 4; ++n)
        (void)c_material_light_omni::timer.next();
    EXPECT_EQ(c_material_light_omni::timer.next(), sum);
    c_material_light_omni::timer.reset_for_tests();
    c_material_light_heatmap_apply::timer.reset_for_tests();
}

// The editors' binds: the lighting switch is the lit flag's opposite; the widget draws its whole
// geometry with position and normal.
TEST_F(SolidLightRecorder, EditorMaterialsBindAndDraw)
{
    c_material_opaque_solid_color& solid = materials->solid_color;
    for (const bool lit : {false, true})
    {
        recorder.calls.clear();
        material_vertex_colour_bind(solid, camera, lit, 10.0f, 20.0f);
        // The uniform switches lighting off, so a lit bind sends 0 and an unlit one sends 1.
        EXPECT_EQ(uploads(solid.uniforms[6])[0].args[1], lit ? 0 : 1);
        material_vertex_colour_draw(solid, *mesh, vx_mat4(), {1.0f, 0.5f, 0.25f, 1.0f});
        EXPECT_EQ(uploads(solid.uniforms[2])[0].args,
                  (args{solid.uniforms[2]->location, 1000, 500, 250, 1000}));
        EXPECT_EQ(recorder.only("glDrawElements")[0].args[1], 12);
        solid.end();
    }
    c_material_selection_widget& widget = materials->selection_widget;
    recorder.calls.clear();
    widget.bind(camera, 0x800000FFu);
    widget.draw(*mesh, vx_mat4());
    // The packed colour has red in its lowest byte and alpha in its highest. In 0x800000FF red is
    // 255, logged as 1000, and alpha is 0x80 = 128, where 128 / 255 is about 0.502, logged as 502.
    EXPECT_EQ(uploads(widget.uniforms[3])[0].args, (args{widget.uniforms[3]->location, 1000, 0, 0, 502}));
    const auto pointers = recorder.only("glVertexAttribPointer");
    ASSERT_EQ(pointers.size(), 2u);
    // The second pointer, the normal, starts at byte 16 of the 28-byte vertex.
    EXPECT_EQ(pointers[1].args[5], 16);
    widget.end();
}
