// The post-processing, spot light, light volume and flare materials on the recording GL table: what
// init registers (no GL call), the variants' defines, the bloom chain, the occlusion kernels and noise,
// the jitter and timer sequences, unit orders and the absent velocity, profile and shadow cases.

#include "engine/core/random.h"
#include "engine/platform/gpu/c_resource_object.h"
#include "engine/platform/gpu/tests/gl_recorder.h"
#include "engine/platform/gpu/texture_file.h"
#include "render/materials/post_material_common.h"
#include "render/materials/tests/test_post_spot_materials.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <set>

namespace
{

using args = std::vector<std::int64_t>;
using units_list = std::vector<std::pair<std::int64_t, std::int64_t>>;

// Drives the materials through init, bind, draw and end, then compares the GL log with the
// expected texture units and uniform values. Helpers turn a program's registrations into plain
// strings and the log into uploads per uniform or (unit, texture) pairs. Most checks clear the log
// between bind and draw, which shows which of the two made a call. Scalar and small vector floats
// are logged in thousandths, so 64.0 reads as 64000. The random generator, the motion-blur jitter
// and the spot-volume timer outlive a single material call, so tests that predict their values
// seed or reset them first.
std::string post_define(const vx_ring_array<vx_shader_define>& defines, std::string_view name)
{
    for (const vx_shader_define& define : defines)
        if (define.name.view() == name)
            return std::string(define.value.view());
    // A missing define must differ from one with an empty value, because the blur directions are
    // defined as an empty string. Returning "" here would make the two cases look the same.
    return "absent";
}

// Keeps registration order, so comparing the result with a list checks the slot of each uniform as
// well as its name.
std::vector<std::string> post_uniforms(const vx_resource_program& program)
{
    std::vector<std::string> out;
    for (std::uint32_t i = 0; i < program.uniform_count(); ++i)
        out.emplace_back(program.uniform(i).name);
    return out;
}

std::vector<std::string> post_attributes(const vx_resource_program& program)
{
    std::vector<std::string> out;
    for (std::uint32_t i = 0; i < program.attribute_count(); ++i)
        out.emplace_back(program.attribute(i).name);
    return out;
}

// Gives each test loaded materials, targets and a quad with an empty call log. Members are
// destroyed in reverse order: the materials go before the manager that serves them, and the
// recorder goes last.
class PostSpotRecorder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The working directory belongs to the whole process, so this change stays in force after
        // the test ends.
        std::filesystem::current_path(MV_SOURCE_DIR);
        materials = std::make_unique<test_post_spot_materials>();
        // Init only queues work with the manager. The load_pending call further down has to run
        // before a test can bind these programs or read the names of their textures.
        materials->init(manager);
        // The two g-buffers differ only in the third attachment, which lets one test compare the
        // presence and absence of velocity.
        gbuffer = make_gbuffer(3);
        gbuffer_two = make_gbuffer(2);
        // This target is deliberately not square: with sides 64 and 32, a mix-up of width and
        // height changes the expected numbers.
        plain =
            manager.create_target(64, 32, render_target_format_rgba8, render_target_format_depth, "plain");
        second =
            manager.create_target(64, 64, render_target_format_rgba8, render_target_format_depth, "second");
        third =
            manager.create_target(64, 64, render_target_format_rgba8, render_target_format_depth, "third");
        quad.create_buffers(manager);
        manager.load_pending(lock);
        // This geometry never receives data. The spot tests that use it therefore check texture
        // units and uniforms, not an indexed draw.
        scene_mesh = manager.create_geometry();
        // Drops the set-up uploads, so a test that binds straight away sees only its own calls.
        recorder.calls.clear();
    }
    // Runs before the members are destroyed, so the manager and the recorder are both still alive
    // when the quad gives its buffers back.
    void TearDown() override { quad.release_buffers(manager); }

    vx_resource_target_multiple* make_gbuffer(std::uint32_t attachments)
    {
        vx_resource_target_multiple* target = manager.create_target_multiple(64, 64, "g-buffer");
        // Index 2 is the velocity slot and gets the two-channel float format; with two attachments
        // the loop never reaches it.
        for (std::uint32_t i = 0; i < attachments; ++i)
            target->add_attachment(i == 2 ? render_target_format_rg16f : render_target_format_rgba8);
        return target;
    }

    // Returns the logged uniform calls for one handle, oldest first. Handles are matched by
    // location, and locations are only unique within a program, so clear the log before another
    // material's calls can mix in.
    [[nodiscard]] std::vector<gl_call> uploads(const vx_program_binding* handle) const
    {
        std::vector<gl_call> out;
        // A handle that was never registered counts as having no uploads, so callers using at(0)
        // get an exception instead of a null dereference.
        if (handle == nullptr)
            return out;
        // The prefix test accepts scalar, vector, array and matrix uploads alike, since each of
        // them carries the location as its first argument.
        for (const gl_call& call : recorder.calls)
            if (call.name.rfind("glUniform", 0) == 0 && !call.args.empty() &&
                call.args[0] == handle->location)
                out.push_back(call);
        return out;
    }
    // Rebuilds which texture went to which unit by replaying the log: glActiveTexture sets the
    // current unit and each glBindTexture adds a pair. The order of binds is kept, so the
    // comparisons are sensitive to it.
    [[nodiscard]] units_list units() const
    {
        units_list out;
        // A bind made before any unit was selected shows up as unit -1 and fails the comparison,
        // instead of passing as unit 0.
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

    gl_recorder recorder;
    vx_fair_mutex lock;
    vx_resource_manager manager;
    std::unique_ptr<test_post_spot_materials> materials;
    vx_resource_target_multiple* gbuffer = nullptr;
    vx_resource_target_multiple* gbuffer_two = nullptr;
    vx_resource_target* plain = nullptr;
    vx_resource_target* second = nullptr;
    vx_resource_target* third = nullptr;
    vx_resource_geometry* scene_mesh = nullptr;
    vx_drawable_geometry_quad<vx_vf_pos_uv> quad;
    vx_camera_orthographic camera;
};

} // namespace

// Init registers only: not one GL call (the noise and white textures wait for the manager); every
// class gets a program of its own under its name.
TEST(PostSpotInit, EveryMaterialInitialisesWithoutAGlCall)
{
    gl_recorder recorder;
    vx_resource_manager manager;
    auto materials = std::make_unique<test_post_spot_materials>();
    materials->init(manager);
    // The streamed message is evaluated only when the expectation fails, so front() is never
    // called on an empty log.
    EXPECT_TRUE(recorder.calls.empty()) << recorder.calls.front().name;
    std::set<const vx_resource_program*> programs;
    for (const test_post_spot_material& entry : materials->all())
    {
        ASSERT_NE(entry.material->program, nullptr) << entry.label;
        EXPECT_EQ(std::string(entry.material->program->base_path().view()), "shaders/" + entry.program);
        // The set holds distinct pointers, so two materials sharing a program would collapse into
        // one element and miss the count below.
        programs.insert(entry.material->program);
    }
    EXPECT_EQ(programs.size(), 20u);
}

// The four programs the renderer set-up makes: exactly the names of their rows.
TEST(PostSpotInit, SetUpMadeProgramsRegisterExactlyTheirRows)
{
    // No recorder is needed here: the test reads only what init registered and never loads or
    // binds.
    vx_resource_manager manager;
    test_post_spot_materials m;
    m.init(manager);
    const std::vector<std::string> quad_attributes = {"vertex_position_in", "vertex_coord0_in"};
    struct row
    {
        vx_material* material;
        std::vector<std::string> uniforms;
    };
    // The order matters as well as the names. The FXAA test, for instance, reads "inv_resolution"
    // through slot 2 of the material's uniforms.
    const row rows[] = {{&m.brightness_filter, {"mat_view_proj", "texture_diffuse"}},
                        {&m.fxaa, {"mat_view_proj", "texture_diffuse", "inv_resolution"}},
                        {&m.spot_volume_composite, {"mat_view_proj", "texture_color"}},
                        {&m.downsample, {"mat_view_proj", "texture_diffuse", "inv_resolution"}}};
    for (const row& r : rows)
    {
        EXPECT_EQ(post_attributes(*r.material->program), quad_attributes);
        EXPECT_EQ(post_uniforms(*r.material->program), r.uniforms);
        EXPECT_TRUE(r.material->program->fragment_defines().empty());
    }
}

// Blur: the direction define with an empty value, then "DEPTH_AWARE"; "texture_depth" registered and
// set only by the depth-aware instances. The occlusion blur's direction define.
TEST(PostSpotInit, BlurDefinesAndTheDepthUniform)
{
    gl_recorder recorder;
    vx_resource_manager manager;
    vx_fair_mutex lock;
    test_post_spot_materials m;
    m.init(manager);
    // The programs have to be loaded before the binds at the end of the loop can succeed; the
    // define and name checks would pass without it.
    manager.load_pending(lock);
    struct row
    {
        c_material_blur* blur;
        const char* direction;
        const char* other;
        const char* aware;
    };
    const row rows[] = {{&m.blur_h, "HORIZONTAL_BLUR", "VERTICAL_BLUR", "0"},
                        {&m.blur_v, "VERTICAL_BLUR", "HORIZONTAL_BLUR", "0"},
                        {&m.blur_depth_h, "HORIZONTAL_BLUR", "VERTICAL_BLUR", "1"},
                        {&m.blur_depth_v, "VERTICAL_BLUR", "HORIZONTAL_BLUR", "1"}};
    for (const row& r : rows)
    {
        // The direction sits at index 0 and "DEPTH_AWARE" at index 1. The latter is present in
        // both kinds, with value "0" or "1", so a shader has to test its value and not just
        // whether it is defined.
        const auto& defines = r.blur->program->fragment_defines();
        ASSERT_EQ(defines.size(), 2u);
        EXPECT_EQ(std::string(defines.at(0).name.view()), r.direction);
        EXPECT_EQ(std::string(defines.at(0).value.view()), "");
        EXPECT_EQ(post_define(defines, r.other), "absent");
        EXPECT_EQ(std::string(defines.at(1).name.view()), "DEPTH_AWARE");
        EXPECT_EQ(std::string(defines.at(1).value.view()), r.aware);
        const bool aware = r.aware[0] == '1';
        // "texture_depth" is registered last, so the first four slots have the same meaning in
        // both kinds of blur.
        std::vector<std::string> names = {"mat_view_proj", "texture_color", "blur_radius", "blur_size"};
        if (aware)
            names.emplace_back("texture_depth");
        EXPECT_EQ(post_uniforms(*r.blur->program), names);
        EXPECT_EQ(post_attributes(*r.blur->program),
                  (std::vector<std::string>{"vertexPosition_in", "vertexCoord0_in"}));
        recorder.calls.clear();
        vx_camera_orthographic camera;
        ASSERT_TRUE(r.blur->bind(camera, 4.0f, std::numeric_limits<float>::quiet_NaN()));
        // Samplers and the radius; a NaN size goes as 0.
        EXPECT_EQ(recorder.count("glUniform1i"), aware ? 2u : 1u);
        // back() takes the last float sent. The radius of 4 would be logged as 4000, so a 0 here
        // can only be the replaced size.
        EXPECT_EQ(recorder.only("glUniform1f").back().args[1], 0);
        r.blur->end();
    }
    // The occlusion blur spells its direction the other way round from the blur above, with
    // "BLUR_" in front, so the two sets of define names are not interchangeable.
    EXPECT_EQ(post_define(m.ssao_blur_h.program->fragment_defines(), "BLUR_HORIZONTAL"), "");
    EXPECT_EQ(post_define(m.ssao_blur_h.program->fragment_defines(), "BLUR_VERTICAL"), "absent");
    EXPECT_EQ(post_define(m.ssao_blur_v.program->fragment_defines(), "BLUR_VERTICAL"), "");
}

// The blur's draw: unit 0 the source's colour, unit 1 the depth target's colour only when depth-aware;
// a depth-aware draw without a depth target draws nothing. Steps come from sides of at least 1.
TEST_F(PostSpotRecorder, BlurUnitsAndSteps)
{
    for (c_material_blur* blur : {&materials->blur_h, &materials->blur_depth_h})
    {
        // The step is worked out from the target and passed to bind; the draw itself only chooses
        // textures and issues the call.
        ASSERT_TRUE(blur->bind(camera, 3.0f, c_material_blur::step_of(*plain, false)));
        recorder.calls.clear();
        blur->draw(quad, plain, second);
        if (blur->depth_aware)
            EXPECT_EQ(units(), (units_list{{0, plain->colour().texture}, {1, second->colour().texture}}));
        else
            EXPECT_EQ(units(), (units_list{{0, plain->colour().texture}}));
        EXPECT_EQ(recorder.count("glDrawElements"), 1u);
        recorder.calls.clear();
        // The same call without a depth target tells the two kinds apart: the plain blur ignores
        // the missing target and draws, while the depth-aware one leaves the log empty.
        blur->draw(quad, plain, nullptr);
        EXPECT_EQ(recorder.calls.empty(), blur->depth_aware);
        blur->end();
    }
    // The flag picks the side: true gives the width, 1/64, and false the height, 1/32.
    EXPECT_EQ(c_material_blur::step_of(*plain, true), 1.0f / 64.0f);
    EXPECT_EQ(c_material_blur::step_of(*plain, false), 1.0f / 32.0f);
    // A side of 0 is treated as 1, so the step stays finite instead of dividing by zero.
    EXPECT_EQ(post_inverse_side(0), 1.0f);
}

// The tone map's bloom samplers are named by its own strings; the chain walk binds at most five, skips
// null elements keeping the later units, and "is_bloom_enabled" tells whether any was bound.
TEST_F(PostSpotRecorder, TonemapBloomChain)
{
    c_material_tonemap& tonemap = materials->tonemap;
    // The five samplers take slots 2 to 6, so chain element i is uniform 2 + i and texture unit 1
    // + i.
    for (std::uint32_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(std::string(tonemap.strings[i].c_str()), "textures_bloom[" + std::to_string(i) + "]");
        EXPECT_EQ(tonemap.program->uniform(2 + i).name, tonemap.strings[i].c_str());
    }
    EXPECT_EQ(post_uniforms(*tonemap.program).back(), "is_bloom_enabled");
    EXPECT_EQ(tonemap.program->uniform_count(), 20u);
    // Binds, draws one chain and returns the value sent for "is_bloom_enabled" in slot 19. The log
    // is cleared after bind, so at(0) also proves that the draw sends the flag. Callers read
    // units() after end(), so an extra texture bind made there would fail them too.
    const auto run = [&](const std::vector<const vx_resource_target*>& elements)
    {
        vx_ring_array<const vx_resource_target*> chain;
        for (const vx_resource_target* element : elements)
            chain.push_back(element);
        EXPECT_TRUE(tonemap.bind(camera, render_tonemap_parameters{}, 1.5f));
        recorder.calls.clear();
        tonemap.draw(quad, plain, chain);
        tonemap.end();
        return uploads(tonemap.uniforms[19]).at(0).args[1];
    };
    // One element more than there are samplers: the first five go to units 1 to 5 and the sixth is
    // dropped without an error.
    const std::vector<const vx_resource_target*> six(6, second);
    EXPECT_EQ(run(six), 1);
    units_list five{{0, plain->colour().texture}};
    for (std::int64_t unit = 1; unit <= 5; ++unit)
        five.emplace_back(unit, second->colour().texture);
    EXPECT_EQ(units(), five);
    // A chain with elements but no usable one must report no bloom; the flag follows the binds,
    // not the chain's length.
    EXPECT_EQ(run({nullptr, nullptr, nullptr}), 0);
    EXPECT_EQ(units(), (units_list{{0, plain->colour().texture}}));
    // The gap keeps its place: element 0 goes to unit 1, element 1 is skipped, and element 2 still
    // goes to unit 3 instead of moving down to 2.
    EXPECT_EQ(run({second, nullptr, third}), 1);
    EXPECT_EQ(units(), (units_list{{0, plain->colour().texture},
                                   {1, second->colour().texture},
                                   {3, third->colour().texture}}));
    // Slot 3 is the sampler of the skipped element 1 and receives nothing; slot 4 belongs to
    // element 2 and is told unit 3.
    EXPECT_TRUE(uploads(tonemap.uniforms[3]).empty());
    EXPECT_EQ(uploads(tonemap.uniforms[4]).at(0).args[1], 3);
    EXPECT_EQ(run({}), 0);
}

// The parameters go as they are, a non-finite one as the queue's default; "noise_offset" is (second
// draw, first draw) of the calling thread's generator.
TEST_F(PostSpotRecorder, TonemapParameters)
{
    c_material_tonemap& tonemap = materials->tonemap;
    render_tonemap_parameters p;
    p.color_mode = 2;
    p.exposure = std::numeric_limits<float>::infinity();
    p.contrast = std::numeric_limits<float>::quiet_NaN();
    p.film_grain = 7;
    p.vignette_color = 0x80FF0000u;
    // Seeded just before bind, because bind takes two numbers from the generator; any other draw
    // in between would shift them.
    random_seed(99);
    ASSERT_TRUE(tonemap.bind(camera, p, std::numeric_limits<float>::quiet_NaN()));
    const auto value = [&](std::size_t slot) { return uploads(tonemap.uniforms[slot]).at(0).args; };
    EXPECT_EQ(value(7)[1], 2);
    EXPECT_EQ(value(9)[1], 1);
    // The packed colour is read from its lowest byte upwards: 0x80FF0000 gives 0x00, 0x00, 0xFF,
    // 0x80, so 0, 0, 255/255 = 1 and 128/255 = 0.502, logged as 0, 0, 1000 and 502.
    EXPECT_EQ(value(11), (args{tonemap.uniforms[11]->location, 0, 0, 1000, 502}));
    EXPECT_EQ(value(15)[1], 1000);
    EXPECT_EQ(value(18)[1], 3000);
    EXPECT_EQ(value(17)[1], 1000);
    // Seeding again with the same number replays the two values bind consumed. The first of them
    // is expected in the second component.
    random_seed(99);
    const float first = static_cast<float>(random_next()) / 32767.0f;
    const float second_draw = static_cast<float>(random_next()) / 32767.0f;
    EXPECT_EQ(value(16), (args{tonemap.uniforms[16]->location, std::lround(second_draw * 1000.0f),
                               std::lround(first * 1000.0f)}));
    tonemap.end();
}

// Quality 0, 1 and 5 use the 7 samples, 2 the 10, 3 and 4 the 15: uploaded as that many vec3.
TEST_F(PostSpotRecorder, SsaoKernelByQuality)
{
    c_material_ssao& ssao = materials->ssao;
    // The rows include values outside the range on both sides: -1 and 5 fall back to the smallest
    // kernel instead of indexing past a table.
    const std::pair<std::int32_t, std::int64_t> rows[] = {{0, 7},  {1, 7},  {5, 7}, {-1, 7},
                                                          {2, 10}, {3, 15}, {4, 15}};
    for (const auto& [quality, samples] : rows)
    {
        recorder.calls.clear();
        ASSERT_TRUE(ssao.bind(camera, camera, 64.0f, 32.0f, quality));
        const auto kernel = recorder.only("glUniform3fv");
        ASSERT_EQ(kernel.size(), 1u);
        // The count passed to GL is in vectors, not floats: 7 samples mean a count of 7 and 21
        // floats in the array.
        EXPECT_EQ(kernel[0].args, (args{ssao.uniforms[7]->location, samples})) << quality;
        EXPECT_EQ(kernel[0].values.size(), static_cast<std::size_t>(samples * 3));
        // The sample count is also sent as a uniform of its own, and it has to match the array
        // length or the shader would read the wrong number of samples.
        EXPECT_EQ(uploads(ssao.uniforms[8]).at(0).args[1], samples);
        EXPECT_EQ(uploads(ssao.uniforms[9]).at(0).args, (args{ssao.uniforms[9]->location, 64000, 32000}));
        ssao.end();
    }
    ASSERT_TRUE(ssao.bind(camera, camera, 64.0f, 64.0f, 1));
    recorder.calls.clear();
    ssao.draw(quad, gbuffer, plain);
    EXPECT_EQ(units(), (units_list{{0, plain->colour().texture},
                                   {1, gbuffer->colours().at(0).texture},
                                   {2, ssao.noise_texture->name()}}));
    ssao.end();
}

// For a seeded generator the first two samples of the 7-sample kernel are the hand-computed ones;
// every sample lies within its bound 0.6 + 0.39999998 (i / n)^2 and so within the unit sphere.
TEST(PostSpotKernels, SeededKernelAndNoise)
{
    // The constant is kept as a bit pattern because it is the float just below 0.4f. The exact
    // comparisons catch a change to the rounder literal, which the looser tolerances further down
    // would let through.
    EXPECT_EQ(std::bit_cast<float>(c_material_ssao::growth_bits), 0.39999998f);
    EXPECT_NE(std::bit_cast<float>(c_material_ssao::growth_bits), 0.4f);
    random_seed(12345);
    vx_ring_array<vx_vec3> kernel;
    // A leftover element shows that build_kernel replaces the contents: appending would give 8
    // elements with the nines still in front.
    kernel.push_back({9.0f, 9.0f, 9.0f});
    c_material_ssao::build_kernel(kernel, 7);
    ASSERT_EQ(kernel.size(), 7u);
    EXPECT_NEAR(kernel.at(0).x, 0.29623028f, 1e-6f);
    EXPECT_NEAR(kernel.at(0).y, 0.08751719f, 1e-6f);
    EXPECT_NEAR(kernel.at(0).z, -0.27696737f, 1e-6f);
    EXPECT_NEAR(kernel.at(1).x, 0.08287647f, 1e-6f);
    EXPECT_NEAR(kernel.at(1).y, 0.05245569f, 1e-6f);
    EXPECT_NEAR(kernel.at(1).z, -0.07885723f, 1e-6f);
    // The bound grows with the index. For n = 7, sample 0 may reach 0.6 and sample 6 may reach 0.6
    // + 0.4 * (36/49), about 0.894. Since i stays below n, the bound never reaches 1. The small
    // terms added to both limits absorb float rounding.
    for (const std::uint32_t n : {7u, 10u, 15u})
    {
        c_material_ssao::build_kernel(kernel, n);
        ASSERT_EQ(kernel.size(), n);
        for (std::uint32_t i = 0; i < n; ++i)
        {
            const vx_vec3& v = kernel.at(i);
            const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
            const float s = static_cast<float>(i) / static_cast<float>(n);
            EXPECT_TRUE(std::isfinite(length));
            EXPECT_LE(length, 0.6f + 0.39999998f * s * s + 1e-5f) << n << " " << i;
            // The shortest sample allowed is 0.05 * 0.6 = 0.03, so no sample collapses onto the
            // centre.
            EXPECT_GE(length, 0.05f * 0.6f - 1e-6f);
            EXPECT_LT(length, 1.0f);
        }
    }
    // The noise: 4 x 4 texels of four floats, kind 3, no path, nearest and repeating; unit
    // directions and a fourth value in [0, 1].
    gl_recorder recorder;
    vx_resource_manager manager;
    vx_resource_texture* noise = c_material_ssao::build_noise_texture(manager);
    // Building the texture only queues its pixels; the image can be inspected through
    // pending_image because nothing has been loaded yet.
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_EQ(noise->location_kind(), 3);
    EXPECT_TRUE(noise->path().is_empty());
    const vx_texture_image* image = noise->pending_image();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->format, 5);
    EXPECT_EQ(image->width, 4u);
    EXPECT_EQ(image->height, 4u);
    ASSERT_EQ(image->blocks.size(), 1u);
    // 16 texels of four 4-byte floats make 256 bytes. The size is asserted before the memcpy
    // below, which reads exactly that many.
    ASSERT_EQ(image->blocks.at(0)->size(), 256u);
    std::array<float, 64> texels{};
    std::memcpy(texels.data(), image->blocks.at(0)->data(), 256);
    for (std::size_t i = 0; i < 16; ++i)
    {
        const float x = texels[i * 4], y = texels[i * 4 + 1], z = texels[i * 4 + 2], w = texels[i * 4 + 3];
        EXPECT_NEAR(x * x + y * y + z * z, 1.0f, 1e-5f) << i;
        EXPECT_GE(w, 0.0f);
        EXPECT_LE(w, 1.0f);
    }
}

// Successive motion-blur binds send (0, r), (1, r), (1, r'), (0, r'): a fresh r on every other bind.
TEST_F(PostSpotRecorder, MotionBlurJitterSequence)
{
    // The jitter state belongs to the class, not to the material, so binds made by earlier tests
    // would otherwise shift where this sequence starts.
    c_material_motion_blur::jitter.reset_for_tests();
    c_material_motion_blur& blur = materials->motion_blur;
    random_seed(7);
    // Takes the two values in advance, then seeds again so that the binds draw the same ones.
    const float r = static_cast<float>(random_next()) / 32767.0f;
    const float r2 = static_cast<float>(random_next()) / 32767.0f;
    random_seed(7);
    const std::int64_t loc = blur.uniforms[5]->location;
    // The first component runs 0, 1, 1, 0 while the random one changes after two binds, so the
    // four pairs differ in exactly one component from one bind to the next.
    const std::vector<args> expected = {{loc, 0, std::lround(r * 1000.0f)},
                                        {loc, 1000, std::lround(r * 1000.0f)},
                                        {loc, 1000, std::lround(r2 * 1000.0f)},
                                        {loc, 0, std::lround(r2 * 1000.0f)}};
    for (const args& sent : expected)
    {
        recorder.calls.clear();
        ASSERT_TRUE(blur.bind(camera));
        EXPECT_EQ(uploads(blur.uniforms[5]).at(0).args, sent);
        blur.end();
    }
    // Compared exactly: the fourth bind reuses the value drawn by the third, so the stored number
    // must still be r2.
    EXPECT_EQ(blur.last_random, r2);
    c_material_motion_blur::jitter.reset_for_tests();
}

// Without a velocity attachment, TAA and motion blur bind texture 0 on unit 1 and still draw; with
// one, its texture. The debug draw binds unit 4 only with exactly three attachments.
TEST_F(PostSpotRecorder, VelocityAttachmentAbsentOrPresent)
{
    for (vx_resource_target_multiple* g : {gbuffer_two, gbuffer})
    {
        // With two attachments the expected texture is 0, GL's name for no texture. The check at
        // the debug draw relies on a real attachment having a non-zero name.
        const std::int64_t velocity = g->colours().size() == 3 ? g->colours().at(2).texture : 0;
        ASSERT_TRUE(materials->temporal_aa.bind(camera));
        recorder.calls.clear();
        materials->temporal_aa.draw(quad, plain, g, second);
        // Unit 1 is bound even when velocity is absent. Skipping it would leave whatever an
        // earlier pass had put there for the shader to read.
        EXPECT_EQ(units(), (units_list{{0, plain->colour().texture},
                                       {1, velocity},
                                       {2, g->depth().texture},
                                       {3, second->colour().texture},
                                       {4, materials->temporal_aa.noise_texture->name()}}));
        // The resolution comes from the colour source, 64 by 32, and not from the 64 by 64
        // g-buffer or history target.
        EXPECT_EQ(uploads(materials->temporal_aa.uniforms[6]).at(0).args,
                  (args{materials->temporal_aa.uniforms[6]->location, 64000, 32000}));
        EXPECT_EQ(recorder.count("glDrawElements"), 1u);
        materials->temporal_aa.end();

        ASSERT_TRUE(materials->motion_blur.bind(camera));
        recorder.calls.clear();
        materials->motion_blur.draw(quad, plain, g);
        // Motion blur reads depth on unit 3 and binds nothing on unit 2, unlike the temporal pass,
        // which has depth on 2.
        EXPECT_EQ(units(),
                  (units_list{{0, plain->colour().texture}, {1, velocity}, {3, g->depth().texture}}));
        EXPECT_EQ(recorder.count("glDrawElements"), 1u);
        materials->motion_blur.end();

        ASSERT_TRUE(materials->debug.bind(camera, 4));
        recorder.calls.clear();
        materials->debug.draw(quad, g, plain, second, {1.0f, 0.5f, 0.0f});
        units_list debug_units{{0, g->depth().texture},
                               {1, g->colours().at(0).texture},
                               {2, g->colours().at(1).texture},
                               {3, plain->colour().texture}};
        // The debug draw handles missing velocity differently from the two passes above: it leaves
        // unit 4 alone instead of binding 0.
        if (velocity != 0)
            debug_units.emplace_back(4, velocity);
        debug_units.emplace_back(5, second->depth().texture);
        EXPECT_EQ(units(), debug_units);
        materials->debug.end();
    }
    EXPECT_EQ(materials->temporal_aa.noise_texture->path().view(), "graphics/noise/blue_noise.txtr");
}

// "previous_mip_level" is -1 in both downsample draws, each reading a depth texture on unit 0.
TEST_F(PostSpotRecorder, DownsampleDepthDraws)
{
    c_material_downsample_depth& down = materials->downsample_depth;
    ASSERT_TRUE(down.bind(camera, camera));
    recorder.calls.clear();
    // Both sources are drawn under a single bind, so the level has to be sent by each draw; the
    // two uploads counted below prove it.
    down.draw_from_target(quad, plain);
    down.draw_from_gbuffer(quad, gbuffer);
    const auto levels = uploads(down.uniforms[3]);
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[0].args[1], -1);
    EXPECT_EQ(levels[1].args[1], -1);
    EXPECT_EQ(units(), (units_list{{0, plain->depth().texture}, {0, gbuffer->depth().texture}}));
    down.end();
}

// FXAA's "inv_resolution" is one over the source's sides; the composite reads the volume target.
TEST_F(PostSpotRecorder, FxaaResolutionAndComposite)
{
    ASSERT_TRUE(materials->fxaa.bind(camera));
    recorder.calls.clear();
    materials->fxaa.draw(quad, plain);
    // The log rounds to thousandths, so 1/64 = 0.015625 is compared as 16 and 1/32 = 0.03125 as
    // 31.
    EXPECT_EQ(uploads(materials->fxaa.uniforms[2]).at(0).args,
              (args{materials->fxaa.uniforms[2]->location, std::lround(1000.0 / 64.0),
                    std::lround(1000.0 / 32.0)}));
    materials->fxaa.end();
    recorder.calls.clear();
    // Without a source the bind is refused, and a draw after the refused bind must do nothing, so
    // callers need not guard it.
    EXPECT_FALSE(materials->spot_volume_composite.bind(camera, nullptr));
    materials->spot_volume_composite.draw(quad);
    EXPECT_TRUE(recorder.calls.empty());
    ASSERT_TRUE(materials->spot_volume_composite.bind(camera, third));
    // The composite takes its texture at bind, not at draw; no draw has been made since the
    // successful bind.
    EXPECT_EQ(units(), (units_list{{0, third->colour().texture}}));
    materials->spot_volume_composite.end();
}

namespace
{

// A spot entry whose holders point at the given objects (either may be left empty).
struct spot_holders
{
    c_resource_object_texture profile_object;
    c_resource_object_target shadow_object;
    c_resource_handle profile;
    c_resource_handle shadow;
    c_render_queue::spot_light_entry entry;

    // The entry points at this object's own handles, and those at its own resource objects. A copy
    // would still point into the original, so instances are used in place and must outlive the
    // draw.
    spot_holders(vx_resource_texture* texture, vx_resource_target* target)
    {
        profile_object.resource = texture;
        shadow_object.resource = target;
        // The handle is linked only when there is a resource, so a null argument gives a handle
        // without an object instead of an object holding null.
        if (texture != nullptr)
            profile.object = &profile_object;
        if (target != nullptr)
            shadow.object = &shadow_object;
        entry.ies_texture = &profile;
        entry.shadow_target = &shadow;
        // These values can be drawn. Tests that expect a refusal spoil one of them at a time, so
        // the refusal has a single cause.
        entry.range = 10.0f;
        entry.angle = 0.8f;
        entry.color = {1.0f, 0.5f, 0.25f};
    }
};

} // namespace

// Spot light: colour 0, normal 1, depth 2, water 5 at bind; shadow 3 and profile 4 at draw. Spot
// volume: depth 0 and water 3 at bind; profile 1 and shadow 2 at draw. Both matrices of the spot light
// come from the one camera.
TEST_F(PostSpotRecorder, SpotUnitOrdersAndMatrices)
{
    vx_resource_texture* profile = manager.get_texture(3, vx_string(""), 0, 0, 0);
    static constexpr std::array<std::uint8_t, 4> grey{128, 128, 128, 255};
    profile->set_pixels(2, 1, 1, grey);
    // Loading gives the profile a usable GL texture; without it the draw would replace the profile
    // with the white one.
    manager.load_pending(lock);
    spot_holders holders(profile, third);
    vx_mat4 world;
    // Elements 12 to 14 hold the translation. The draw has to take the light's position from
    // there, so (1, 2, 3) with range 10 is expected as 1000, 2000, 3000, 10000.
    world.m[12] = 1.0f;
    world.m[13] = 2.0f;
    world.m[14] = 3.0f;
    vx_camera_perspective eye;
    eye.field_of_view = 1.0f;
    eye.update(1.0f);

    recorder.calls.clear();
    ASSERT_TRUE(materials->spot.bind(eye, 0.01f, gbuffer, plain, {0.1f, 0.2f, 0.3f}, 1));
    // The first two units are crossed relative to the g-buffer: unit 0 takes attachment 1 and unit
    // 1 takes attachment 0.
    EXPECT_EQ(units(), (units_list{{0, gbuffer->colours().at(1).texture},
                                   {1, gbuffer->colours().at(0).texture},
                                   {2, gbuffer->depth().texture},
                                   {5, plain->depth().texture}}));
    const auto view_projection = recorder.only("glUniformMatrix4fv");
    // Bind sends exactly two matrices, the view-projection first and its inverse second. They are
    // compared without tolerance, so both must come from this camera and the shared inverse
    // routine.
    ASSERT_EQ(view_projection.size(), 2u);
    const vx_mat4 inverse = material_inverse(eye.view_projection);
    EXPECT_EQ(view_projection[0].values,
              std::vector<double>(eye.view_projection.m, eye.view_projection.m + 16));
    EXPECT_EQ(view_projection[1].values, std::vector<double>(inverse.m, inverse.m + 16));
    recorder.calls.clear();
    materials->spot.draw(*scene_mesh, world, holders.entry, vx_mat4());
    // The shadow comes before the profile here, while the spot volume below binds the profile on 1
    // and then the shadow on 2.
    EXPECT_EQ(units(), (units_list{{3, third->depth().texture}, {4, profile->name()}}));
    EXPECT_EQ(uploads(materials->spot.uniforms[10]).at(0).args,
              (args{materials->spot.uniforms[10]->location, 1000, 2000, 3000, 10000}));
    materials->spot.end();

    recorder.calls.clear();
    ASSERT_TRUE(materials->spot_volume.bind(eye, camera, 0.01f, second, plain, {}, 16));
    EXPECT_EQ(units(), (units_list{{0, second->colour().texture}, {3, plain->depth().texture}}));
    recorder.calls.clear();
    materials->spot_volume.draw(*scene_mesh, world, {0.0f, -1.0f, 0.0f}, holders.entry, vx_mat4(), 1);
    EXPECT_EQ(units(), (units_list{{1, profile->name()}, {2, third->depth().texture}}));
    // The angle 0.8 set by the holder arrives as 800 thousandths.
    EXPECT_EQ(uploads(materials->spot_volume.uniforms[10]).at(0).args[1], 800);
    EXPECT_EQ(uploads(materials->spot_volume.uniforms[16]).at(0).args[1], 1);
    materials->spot_volume.end();
}

// An empty profile holder (or one whose texture is not loaded) binds the white 1 x 1 profile; an
// entry whose shadow holder holds no target, or whose angle, range or colour cannot be drawn, draws
// nothing and makes no GL call.
TEST_F(PostSpotRecorder, SpotEmptyHolders)
{
    const gl_uint white = materials->spot.white_profile->name();
    ASSERT_NE(white, 0u);
    EXPECT_EQ(materials->spot.white_profile->width(), 1);
    // Requested after the fixture's load, so it exists but has no GL texture yet. It stands for a
    // profile that is still waiting to be loaded.
    vx_resource_texture* unloaded = manager.get_texture(3, vx_string(""), 0, 0, 0);
    // The cast gives both list elements the same type; a bare nullptr would keep the loop's
    // initialiser list from being deduced.
    for (vx_resource_texture* profile : {static_cast<vx_resource_texture*>(nullptr), unloaded})
    {
        spot_holders holders(profile, third);
        ASSERT_TRUE(materials->spot.bind(camera, 0.0f, gbuffer, plain, {}, 0));
        recorder.calls.clear();
        materials->spot.draw(*scene_mesh, vx_mat4(), holders.entry, vx_mat4());
        EXPECT_EQ(units(), (units_list{{3, third->depth().texture}, {4, white}}));
        materials->spot.end();
        ASSERT_TRUE(materials->spot_volume.bind(camera, camera, 0.0f, second, plain, {}, 4));
        recorder.calls.clear();
        materials->spot_volume.draw(*scene_mesh, vx_mat4(), {0.0f, -1.0f, 0.0f}, holders.entry, vx_mat4(), 0);
        // Each material falls back to its own white profile, so the expected name differs in
        // source from the one used for the spot light.
        EXPECT_EQ(units(), (units_list{{1, materials->spot_volume.white_profile->name()},
                                       {2, third->depth().texture}}));
        materials->spot_volume.end();
    }
    spot_holders no_shadow(nullptr, nullptr);
    c_resource_object_texture wrong_kind;
    c_resource_handle wrong;
    // The handle does hold an object, but a texture object where a target is required. The draw
    // must check the kind instead of assuming it.
    wrong.object = &wrong_kind;
    spot_holders wrong_shadow(nullptr, nullptr);
    wrong_shadow.entry.shadow_target = &wrong;
    // Here the entry's handle pointers themselves are null, one level above the empty handles of
    // the first case.
    spot_holders null_holder(nullptr, nullptr);
    null_holder.entry.shadow_target = nullptr;
    null_holder.entry.ies_texture = nullptr;
    // Held targets but values that cannot be drawn: a non-finite angle or range, a negative colour.
    spot_holders bad_angle(nullptr, third);
    bad_angle.entry.angle = std::numeric_limits<float>::quiet_NaN();
    spot_holders bad_range(nullptr, third);
    bad_range.entry.range = std::numeric_limits<float>::infinity();
    spot_holders bad_colour(nullptr, third);
    bad_colour.entry.color = {1.0f, -1.0f, 0.0f};
    for (const spot_holders* holders :
         {&no_shadow, &wrong_shadow, &null_holder, &bad_angle, &bad_range, &bad_colour})
    {
        // Both materials are bound before the log is cleared, so the log covers just the two
        // draws. The empty mesh cannot explain the silence, because the draws in the loop above
        // bound textures with the same mesh.
        ASSERT_TRUE(materials->spot.bind(camera, 0.0f, gbuffer, plain, {}, 0));
        ASSERT_TRUE(materials->spot_volume.bind(camera, camera, 0.0f, second, plain, {}, 4));
        recorder.calls.clear();
        materials->spot.draw(*scene_mesh, vx_mat4(), holders->entry, vx_mat4());
        materials->spot_volume.draw(*scene_mesh, vx_mat4(), {0.0f, -1.0f, 0.0f}, holders->entry, vx_mat4(),
                                    0);
        EXPECT_TRUE(recorder.calls.empty());
        materials->spot_volume.end();
    }
}

// The spot volume's timer: (0, 0) on the first bind, the sum of n - 1 float steps of 1/60 on the n-th.
TEST_F(PostSpotRecorder, SpotVolumeTimer)
{
    // The timer is shared by the class, so it is set back to zero before counting and again
    // afterwards for the tests that follow.
    c_material_light_spot_volume::timer.reset_for_tests();
    float sum = 0.0f;
    for (int n = 1; n <= 4; ++n)
    {
        recorder.calls.clear();
        ASSERT_TRUE(materials->spot_volume.bind(camera, camera, 0.0f, second, plain, {}, 8));
        // The expected thousandths are 0, 17, 33 and 50 for the four binds, and both components
        // carry the same value.
        const std::int64_t t = std::lround(sum * 1000.0f);
        EXPECT_EQ(uploads(materials->spot_volume.uniforms[15]).at(0).args,
                  (args{materials->spot_volume.uniforms[15]->location, t, t}))
            << n;
        EXPECT_EQ(uploads(materials->spot_volume.uniforms[17]).at(0).args[1], 8);
        materials->spot_volume.end();
        // Adds in float step by step, as the timer does. Computing (n - 1) / 60 directly could
        // round differently and break the exact comparison after the loop.
        sum += 1.0f / 60.0f;
    }
    // Four binds have consumed the sums of 0 to 3 steps, so the fifth value is the sum of four.
    // Reading it counts as a step too, hence the reset that follows.
    EXPECT_EQ(c_material_light_spot_volume::timer.next(), sum);
    c_material_light_spot_volume::timer.reset_for_tests();
}

// Flares: the spot flare reads only the g-buffer's depth, the light flare that and the water depth;
// absent targets fail the bind before any GL call.
TEST_F(PostSpotRecorder, FlareUnits)
{
    ASSERT_TRUE(materials->spot_flare.bind(camera, gbuffer));
    EXPECT_EQ(units(), (units_list{{0, gbuffer->depth().texture}}));
    // The spot flare binds its depth texture once, and the draw then needs only the quad and its
    // own values.
    materials->spot_flare.draw(quad, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, 2.0f, vx_mat4());
    EXPECT_EQ(recorder.count("glDrawElements"), 1u);
    materials->spot_flare.end();
    recorder.calls.clear();
    ASSERT_TRUE(materials->light_flare.bind(camera, 0.01f, 0, gbuffer, plain));
    EXPECT_EQ(units(), (units_list{{0, gbuffer->depth().texture}, {1, plain->depth().texture}}));
    materials->light_flare.end();
    // Cleared once for the whole group below, so the single check at the end covers four refused
    // binds and one draw without a valid bind.
    recorder.calls.clear();
    EXPECT_FALSE(materials->spot_flare.bind(camera, nullptr));
    EXPECT_FALSE(materials->light_flare.bind(camera, 0.0f, 0, gbuffer, nullptr));
    EXPECT_FALSE(materials->spot.bind(camera, 0.0f, nullptr, plain, {}, 0));
    EXPECT_FALSE(materials->spot_volume.bind(camera, camera, 0.0f, nullptr, plain, {}, 4));
    materials->light_flare.draw(quad, {}, {}, vx_mat4());
    EXPECT_TRUE(recorder.calls.empty());
}

// The blue noise the temporal smoothing reads: 64 x 64, every value 0 to 255 on 16 pixels, and the
// darkest sixteenth spread out: no two of its pixels nearer than 2.5 pixels on the torus.
TEST(PostSpotTextures, BlueNoiseIsEvenAndSpread)
{
    // The path is built from the source directory, so this test does not depend on the working
    // directory the fixture sets. A stream does not throw by default, so a missing file only
    // yields an empty byte vector for the parser.
    std::ifstream in(std::filesystem::path(MV_SOURCE_DIR) / "rom/graphics/noise/blue_noise.txtr",
                     std::ios::binary);
    const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    vx_texture_image image;
    // The parser answers true on failure.
    ASSERT_FALSE(texture_file_parse(image, bytes));
    // The loop below indexes 64 * 64 pixels of four bytes each, so size and format must hold
    // before it runs.
    ASSERT_EQ(image.width, 64u);
    ASSERT_EQ(image.height, 64u);
    ASSERT_EQ(image.format, texture_format_rgba8);
    const std::uint8_t* pixels = image.blocks.at(0)->data();
    std::array<int, 256> counts{};
    std::vector<std::pair<int, int>> darkest;
    for (int i = 0; i < 64 * 64; ++i)
    {
        const std::uint8_t value = pixels[i * 4];
        // Only red and green are compared, so the test ties those two channels together and leaves
        // blue and alpha open.
        EXPECT_EQ(pixels[i * 4 + 1], value);
        ++counts[value];
        if (value < 16)
            darkest.emplace_back(i % 64, i / 64);
    }
    // 4096 pixels spread evenly over 256 values leave 16 for each.
    for (const int count : counts)
        EXPECT_EQ(count, 16);
    // Values 0 to 15 with 16 pixels each give 256 points, a sixteenth of the image.
    ASSERT_EQ(darkest.size(), 256u);
    for (std::size_t a = 0; a < darkest.size(); ++a)
        for (std::size_t b = a + 1; b < darkest.size(); ++b)
        {
            // The texture repeats, so distance is measured across the edge when that is shorter:
            // columns 1 and 62 are 61 apart directly but 64 - 61 = 3 apart around the edge.
            const int dx = std::min(std::abs(darkest[a].first - darkest[b].first),
                                    64 - std::abs(darkest[a].first - darkest[b].first));
            const int dy = std::min(std::abs(darkest[a].second - darkest[b].second),
                                    64 - std::abs(darkest[a].second - darkest[b].second));
            // Squared integer distances avoid a square root: 2.5 squared is 6.25, so 7 is the
            // first whole number above it. An offset of (1, 2) gives 5 and fails, while (2, 2)
            // gives 8 and passes.
            EXPECT_GE(dx * dx + dy * dy, 7) << a << " " << b;
        }
}
