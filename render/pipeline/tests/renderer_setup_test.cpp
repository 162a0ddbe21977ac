/*
 * Checks how the renderer and its render target sets are built, sized and released, by reading
 * plain fields and the pending lists of a vx_resource_manager. Creation puts resources into those
 * lists in a fixed order, the tests compare that order with the expected one, and release must
 * leave the lists empty again. Construction and setup are also run under a gl_recorder, which must
 * end with no recorded calls. The remaining tests feed tables of GPU names and settings through
 * the pure decisions: the workaround match, the shadow atlas size and the limits on a target's
 * side.
 */
#include "engine/platform/gpu/tests/gl_recorder.h"
#include "engine/platform/gpu/vx_resource_manager.h"
#include "render/pipeline/c_renderer.h"
#include "render/pipeline/render_targets.h"
#include "settings/c_application_data.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{

// Walks the pending list of the targets store in its own order. An entry that is not a
// vx_resource_target comes out of the dynamic_cast as null and is still pushed, so positions in
// the result match positions in the list.
std::vector<vx_resource_target*> pending_targets(vx_resource_manager& manager)
{
    std::vector<vx_resource_target*> out;
    manager.store(e_resource_store::targets)
        .pending.for_each([&](vx_resource* r) { out.push_back(dynamic_cast<vx_resource_target*>(r)); });
    return out;
}

} // namespace

TEST(Renderer, ConstructionMakesNothingAndStartsFromTheRecordedValues)
{
    gl_recorder recorder;
    auto renderer = std::make_unique<c_renderer>();
    // A set collapses equal pointers, so a final size of 78 shows that no two indices return the
    // same material.
    std::set<const vx_material*> distinct;
    for (std::uint32_t i = 0; i < c_renderer::material_count; ++i)
    {
        const vx_material* material = renderer->material(i);
        ASSERT_NE(material, nullptr) << i;
        EXPECT_EQ(material->program, nullptr) << i;
        distinct.insert(material);
    }
    EXPECT_EQ(distinct.size(), 78u);
    // Valid indices run from 0 to 77, and the first index past the end has to give null instead of
    // reading beyond the table.
    EXPECT_EQ(renderer->material(78), nullptr);
    // Pins both ends of the index order to named members, so a material added or moved at either
    // end shows up here.
    EXPECT_EQ(renderer->material(0), &renderer->weather_particle);
    EXPECT_EQ(renderer->material(77), &renderer->caster_depth_ocean);
    // Both sets must start from the same values, before setup gives each its own.
    for (const c_render_target_set* set : {&renderer->main_targets, &renderer->view_targets})
    {
        EXPECT_EQ(set->ssao_level, 2);
        EXPECT_EQ(set->volume_divisor, 2);
        EXPECT_EQ(set->volume_samples, 16);
        EXPECT_EQ(set->omni_volume_mip, 1);
        EXPECT_EQ(set->shadow_atlas, nullptr);
    }
    EXPECT_EQ(renderer->previous_view_proj, vx_mat4());
    EXPECT_EQ(renderer->current_view_proj, vx_mat4());
    EXPECT_EQ(renderer->taa_jitter.x, 0.0f);
    EXPECT_EQ(renderer->taa_jitter.y, 0.0f);
    EXPECT_EQ(renderer->debug_view, -1);
    EXPECT_EQ(renderer->debug_stop_stage, 0);
    EXPECT_EQ(renderer->debug_stop_index, 0);
    EXPECT_EQ(renderer->pass_labels_pending, 0);
    EXPECT_EQ(renderer->screen_quad.vertex_buffer, nullptr);
    // Destroys the renderer before the recorder is read, so the check below covers the destructor
    // as well as the constructor.
    renderer.reset();
    EXPECT_TRUE(recorder.calls.empty());
}

// The match ignores case, needs the letters of a word side by side and accepts a null or empty
// name as no match. It looks for "amd" and "vega" anywhere in the name, but only within the first
// 256 characters.
TEST(Renderer, RendererNameWorkaroundMatchesOnlyItsTwoWords)
{
    // Here "amd" begins after 256 filler characters, wholly past the searched part, so the row
    // expects false.
    const std::string long_name = std::string(256, 'x') + "amd";
    // 252 filler characters plus the 4 of "vega" make exactly 256, so the word still ends inside
    // the searched part and must match.
    const std::string at_edge = std::string(252, 'x') + "vega";
    struct row
    {
        const char* name;
        bool workaround;
    } rows[] = {
        {nullptr, false},
        {"", false},
        {"AMD Radeon Pro", true},
        {"Radeon RX VEGA 56", true},
        {"aMd", true},
        {"Radeon HD 7970", false},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", false},
        {"Mesa Intel(R) UHD Graphics 620", false},
        {"ve ga a m d", false},
        {"\xC3\x84MD", false},
        {long_name.c_str(), false},
        {at_edge.c_str(), true},
    };
    for (const row& r : rows)
        EXPECT_EQ(renderer_name_needs_workaround(r.name), r.workaround) << (r.name ? r.name : "(null)");
}

TEST(Renderer, SetupAsksForEveryProgramInOrderAndMakesNoGlCall)
{
    gl_recorder recorder;
    vx_resource_manager manager;
    c_application_data application;
    // Set before setup runs, because setup derives vendor_workaround from this text. "AMD Radeon"
    // contains "amd", which gives 1 below.
    application.gpu_text = vx_string("AMD Radeon");
    c_persistent_data_graphics::data graphics;
    auto renderer = std::make_unique<c_renderer>();
    renderer->setup(application, manager, graphics, 1280, 720);
    EXPECT_EQ(renderer->vendor_workaround, 1);
    // Setup leaves the pass labels as pending work; they are made by the separate
    // create_pass_labels call further down.
    EXPECT_EQ(renderer->pass_labels_pending, 1);

    std::vector<std::string> paths;
    for (const vx_resource_program* program : renderer->setup_programs())
        paths.emplace_back(program->base_path().c_str());
    // Equal counts tie the list from setup_programs to the requests the manager really holds, so a
    // program missing from either side is noticed.
    EXPECT_EQ(paths.size(), manager.store(e_resource_store::programs).pending.size());
    // An ASSERT, since the code below indexes back from the end of paths and needs at least six
    // entries.
    ASSERT_GE(paths.size(), 78u);
    // First of the table's order, the casters last before the five made by setup.
    EXPECT_EQ(paths.front(), renderer->weather_particle.program->base_path().c_str());
    const std::vector<std::string> five(paths.end() - 5, paths.end());
    EXPECT_EQ(five,
              (std::vector<std::string>{"shaders/bloom_filter", "shaders/fxaa", "shaders/light_omni_heatmap",
                                        "shaders/light_spot_volume_composite", "shaders/downsample"}));
    // With the last five entries belonging to setup itself, size minus 6 is the last program from
    // the material table.
    EXPECT_EQ(paths[paths.size() - 6], renderer->caster_depth_ocean.program->base_path().c_str());
    // The two depth materials must keep different programs: the caster uses the cheaper one, and
    // swapping them would leave every count above unchanged.
    EXPECT_EQ(std::string(renderer->depth.program->base_path().c_str()), "shaders/depth");
    EXPECT_EQ(std::string(renderer->caster_depth.program->base_path().c_str()), "shaders/depth_cheap");
    for (std::uint32_t i = 0; i < c_renderer::material_count; ++i)
        EXPECT_NE(renderer->material(i)->program, nullptr) << i;

    // Quads, screen camera and the particle geometries.
    ASSERT_NE(renderer->screen_quad.vertex_buffer, nullptr);
    // Single vertices are sampled by index, so reordering a quad's corners breaks these checks
    // even if its shape stays the same.
    EXPECT_EQ(renderer->screen_quad.vertex_buffer->vertices()[1].position.y, 1.0f);
    EXPECT_EQ(renderer->screen_quad.vertex_buffer->vertices()[3].uv.x, 1.0f);
    EXPECT_EQ(renderer->colour_test_quad.vertex_buffer->vertices()[3].colour, 0xFF00FFFFu);
    EXPECT_EQ(renderer->screen_camera.far_plane, 2.0f);
    EXPECT_FALSE(renderer->particle_quads_a.particle_geometry.empty());
    EXPECT_FALSE(renderer->particle_quads_b.particle_geometry.empty());

    renderer->create_pass_labels();
    // The position in this table is the label's index, which ties pass_labels to one fixed order.
    // Counting from 0, "spot volumes" is 14 and "tonemap" is 19, the two indices checked through
    // named pointers below.
    const char* order[] = {"shadow map: rain",
                           "shadow map: water height",
                           "shadow map: water surface",
                           "stencil",
                           "shadow map cascade",
                           "shadow map: spotlights",
                           "gbuffer",
                           "directional light",
                           "omni lights",
                           "tube lights",
                           "spot lights",
                           "ocean",
                           "blended materials",
                           "omni volumes",
                           "spot volumes",
                           "ssao",
                           "motion blur",
                           "aa",
                           "bloom",
                           "tonemap"};
    // Stops the test on a wrong size, before the loop calls at(i) on labels that do not exist.
    ASSERT_EQ(renderer->pass_labels.size(), c_renderer::pass_label_count);
    for (std::uint32_t i = 0; i < c_renderer::pass_label_count; ++i)
        EXPECT_EQ(std::string(renderer->pass_labels.at(i)->name.c_str()), order[i]) << i;
    // The label members point at the very objects held in pass_labels, so they are valid just as
    // long as that container keeps them.
    EXPECT_EQ(renderer->label_spot_volumes, renderer->pass_labels.at(14).get());
    EXPECT_EQ(renderer->label_tonemap, renderer->pass_labels.at(19).get());

    // Must run while the manager is alive, as it takes the renderer's requests back out of the
    // manager's stores.
    renderer->release(manager);
    // The recorder has been in place since before construction, so this covers setup, label
    // creation and release together.
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_EQ(manager.store(e_resource_store::targets).pending.size(), 0u);
    EXPECT_EQ(manager.store(e_resource_store::programs).pending.size(), 0u);
    EXPECT_EQ(manager.store(e_resource_store::geometries).pending.size(), 0u);
}

TEST(RenderTargets, SizesFormatsAndOrderFollowTheSettings)
{
    struct row
    {
        std::int32_t shadow_resolution;
        // Expected side of the square atlas. Settings 0 and 1 share 512, then each step doubles up
        // to 4096 at 4. Values outside 0 to 4, such as 5 and -1, fall back to 1024.
        std::uint32_t atlas;
    } atlas_rows[] = {{0, 512}, {1, 512}, {2, 1024}, {3, 2048}, {4, 4096}, {5, 1024}, {-1, 1024}};
    for (const row& r : atlas_rows)
    {
        // A new manager and set for each row, so no size or pending request carries over from the
        // row before.
        vx_resource_manager manager;
        c_render_target_set set;
        render_target_settings s;
        s.width = 64;
        s.height = 32;
        s.shadow_resolution = r.shadow_resolution;
        render_targets_create(set, manager, s);
        EXPECT_EQ(set.shadow_atlas->width(), r.atlas) << r.shadow_resolution;
        // The last cascade gets half the atlas side: 2048 for an atlas of 4096, 256 for one of
        // 512.
        EXPECT_EQ(set.cascade_sizes[3], static_cast<std::int32_t>(r.atlas / 2)) << r.shadow_resolution;
        EXPECT_EQ(set.shadow_atlas->depth().format, render_target_format_depth_compare);
        // This row's settings leave bloom and ocean_foam at their defaults, and the optional
        // targets must then not be made at all.
        EXPECT_TRUE(set.bloom_levels.empty());
        EXPECT_EQ(set.depth_copy, nullptr);
        render_targets_release(set, manager);
    }

    vx_resource_manager manager;
    c_render_target_set set;
    render_target_settings s;
    // An odd width shows the rounding: 1365 / 2 gives 682, not 683. Halving on through 341, 170
    // and 85 gives 42 for the fifth bloom level, while 768 / 32 gives its height of 24.
    s.width = 1365;
    s.height = 768;
    s.bloom = true;
    s.ocean_foam = true;
    render_targets_create(set, manager, s);
    EXPECT_EQ(set.ssao->width(), 682u);
    ASSERT_EQ(set.bloom_levels.size(), 5u);
    EXPECT_EQ(set.bloom_levels.at(4)->width(), 42u);
    EXPECT_EQ(set.bloom_blur.at(4)->height(), 24u);
    ASSERT_NE(set.depth_copy, nullptr);
    EXPECT_EQ(set.gbuffer->colours().size(), 3u);
    EXPECT_EQ(set.water_surface->depth().format, render_target_format_depth_stencil);
    EXPECT_EQ(set.rain_map->colour().format, render_target_format_none);
    // Taken before the release below, which empties the list.
    const std::vector<vx_resource_target*> made = pending_targets(manager);
    // Single targets in creation order (the mipmapped and multiple ones read as null here).
    const std::vector<vx_resource_target*> expected = {set.shadow_atlas,
                                                       set.hdr_a,
                                                       set.hdr_b,
                                                       set.history,
                                                       nullptr,
                                                       set.ssao,
                                                       set.ssao_blur,
                                                       nullptr,
                                                       set.depth_copy,
                                                       set.volume,
                                                       set.volume_blur,
                                                       set.bloom_levels.at(0),
                                                       set.bloom_blur.at(0),
                                                       set.bloom_levels.at(1),
                                                       set.bloom_blur.at(1),
                                                       set.bloom_levels.at(2),
                                                       set.bloom_blur.at(2),
                                                       set.bloom_levels.at(3),
                                                       set.bloom_blur.at(3),
                                                       set.bloom_levels.at(4),
                                                       set.bloom_blur.at(4),
                                                       set.rain_map,
                                                       set.water_height,
                                                       set.water_surface,
                                                       set.heat_map,
                                                       set.heat_map_blur};
    // Compares length, order and identity at once over 26 entries. The nulls stand at indices 4
    // and 7, and each bloom level is directly followed by its own blur target.
    EXPECT_EQ(made, expected);
    render_targets_release(set, manager);
    EXPECT_EQ(manager.store(e_resource_store::targets).pending.size(), 0u);
}

TEST(RenderTargets, TheSecondaryViewAndTinyOrHugeSidesStayInBounds)
{
    gl_recorder recorder;
    vx_resource_manager manager;
    c_application_data application;
    c_persistent_data_graphics::data graphics;
    // Assigns the whole flags word, so bloom is the only graphics flag switched on.
    graphics.graphics_flags = c_persistent_data_graphics::data::flag_bloom;
    auto renderer = std::make_unique<c_renderer>();
    renderer->setup(application, manager, graphics, 1, 1);
    const c_render_target_set& view = renderer->view_targets;
    // The secondary view keeps its own size of 1152 by 640 even though the window passed to setup
    // is 1 by 1.
    EXPECT_EQ(view.width, 1152u);
    EXPECT_EQ(view.height, 640u);
    // The volume target is a quarter of the view on each side: 1152 / 4 = 288 and 640 / 4 = 160.
    EXPECT_EQ(view.volume->width(), 288u);
    EXPECT_EQ(view.volume->height(), 160u);
    EXPECT_EQ(view.shadow_atlas->width(), 512u);
    // Bloom is on in the settings, yet only the main set gets bloom levels; the secondary view
    // goes without.
    EXPECT_TRUE(view.bloom_levels.empty());
    EXPECT_EQ(view.omni_volume_mip, 2);
    // No gpu_text was given to the application here, so no word can match and the workaround stays
    // off.
    EXPECT_EQ(renderer->vendor_workaround, 0);
    // A one-pixel window: every half and bloom level is still one texel.
    const c_render_target_set& main = renderer->main_targets;
    // Plain integer halving would give 1 / 2 = 0, so the side has to be raised to 1.
    EXPECT_EQ(main.ssao->width(), 1u);
    ASSERT_EQ(main.bloom_levels.size(), 5u);
    EXPECT_EQ(main.bloom_levels.at(4)->height(), 1u);
    // Sides are clamped at both ends: 100000 comes down to the maximum and 0 goes up to 1.
    EXPECT_EQ(render_target_side(100000, "test"), render_target_max_side);
    EXPECT_EQ(render_target_side(0, "test"), 1u);
    renderer->release(manager);
}
