/*
 * Brings up and tears down what the frame passes draw with: the materials and their programs, two
 * render target sets, the full-screen quads with their camera, and the particle quads. setup()
 * counts the pending programs, initialises the materials, records the programs this added, then
 * creates targets, quads and particle geometry. That record is what failed_program_count() checks
 * and release() hands back. Since the resources belong to the resource manager, release() has to
 * run while the manager lives; the destructor clears just the containers. Pass labels are left to
 * a later create_pass_labels() call, announced by a flag.
 */
#include "render/pipeline/c_renderer.h"

#include "render/pipeline/render_targets.h"
#include "settings/c_application_data.h"

#include <array>
#include <cstring>

namespace
{

// Bounds the copy made of the name; text beyond the first 256 characters is not searched.
constexpr std::size_t renderer_name_limit = 256;

// Corners of the full-screen quads: uv (0,0), (0,1), (1,1), (1,0).
constexpr std::array<vx_vec3, 4> screen_corners = {vx_vec3{-1.0f, -1.0f, 0.0f}, vx_vec3{-1.0f, 1.0f, 0.0f},
                                                   vx_vec3{1.0f, 1.0f, 0.0f}, vx_vec3{1.0f, -1.0f, 0.0f}};
constexpr std::array<vx_vec2, 4> screen_uvs = {vx_vec2{0.0f, 0.0f}, vx_vec2{0.0f, 1.0f}, vx_vec2{1.0f, 1.0f},
                                               vx_vec2{1.0f, 0.0f}};
// Red, green, blue, yellow; red in the lowest byte.
constexpr std::array<std::uint32_t, 4> test_colours = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFF00FFFFu};
// The four bytes are equal, so the channel order doesn't matter here.
constexpr std::uint32_t white = 0xFFFFFFFFu;

// Translates the saved graphics options into the settings of the main view. The options are read
// here once; a later change to them does not reach targets already created.
render_target_settings main_settings(const c_application_data& application,
                                     const c_persistent_data_graphics::data& graphics, std::uint32_t width,
                                     std::uint32_t height)
{
    using flags = c_persistent_data_graphics::data;
    render_target_settings s;
    s.width = width;
    s.height = height;
    s.shadow_resolution = static_cast<std::int32_t>(graphics.shadow_resolution);
    s.shadow_quality = static_cast<std::int32_t>(graphics.shadow_quality);
    s.volume_divisor = 2;
    s.ocean_foam = (graphics.graphics_flags & flags::flag_ocean_foam) != 0;
    s.bloom = (graphics.graphics_flags & flags::flag_bloom) != 0;
    s.motion_blur = (graphics.graphics_flags & flags::flag_motion_blur) != 0;
    s.aa_mode = graphics.antialiasing_mode;
    // Quality 0 gives level 0 and, in the next line, switches the effect off; another value is
    // passed on as the level.
    s.ssao_level = static_cast<std::int32_t>(graphics.ssao_quality);
    s.ssao_enabled = graphics.ssao_quality != 0;
    s.light_volumes = graphics.light_volume_quality != 0;
    s.omni_volume_mip = 1;
    // Comes from a bit of the application's benchmark settings, not from the graphics options like
    // its neighbours.
    s.foam_particles = (application.benchmark_settings.settings_flags & 0x4u) != 0;
    return s;
}

// Settings of the second, fixed-size view. It takes the finished main settings so that both views
// agree on foam and light volumes, and replaces the rest with fixed, cheaper values. Fields not
// assigned here, such as bloom and aa_mode, keep the defaults of render_target_settings.
render_target_settings view_settings(const render_target_settings& main,
                                     const c_persistent_data_graphics::data& graphics)
{
    render_target_settings s;
    s.width = c_renderer::view_width;
    s.height = c_renderer::view_height;
    s.shadow_resolution = 1;
    // Reduces the quality to off or on: 0 stays 0, and 3 becomes 1.
    s.shadow_quality = graphics.shadow_quality != 0 ? 1 : 0;
    s.volume_divisor = 4;
    s.ocean_foam = main.ocean_foam;
    s.ssao_level = 1;
    s.light_volumes = main.light_volumes;
    // Goes with the divisor of 4 above: depth level 2 is a quarter of the full size, as level 1 is
    // half for the main view's divisor of 2. Change the two together.
    s.omni_volume_mip = 2;
    s.foam_particles = main.foam_particles;
    return s;
}

template <typename VF>
void release_quad(vx_resource_manager& manager, vx_drawable_geometry_quad<VF>& quad)
{
    // Skips a quad that has no buffers, so release() also works when the quads were not created.
    if (quad.vertex_buffer != nullptr || quad.index_buffer != nullptr)
        quad.release_buffers(manager);
}

} // namespace

// Searches for either word anywhere in the name, ignoring the case of ASCII letters, so "VEGA" and
// "Vega" match alike. A null name counts as no match. The words are matched inside longer ones
// too.
bool renderer_name_needs_workaround(const char* name)
{
    if (name == nullptr)
        return false;
    std::array<char, renderer_name_limit + 1> lower{};
    std::size_t n = 0;
    for (; n < renderer_name_limit && name[n] != '\0'; ++n)
    {
        const char c = name[n];
        // Converts A to Z by hand, so the result doesn't depend on the locale and bytes outside
        // ASCII pass through unchanged.
        lower[n] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    // After the loop n is at most 256, and the array has one element more than that, so the
    // terminator fits even for a name that was cut.
    lower[n] = '\0';
    return std::strstr(lower.data(), "vega") != nullptr || std::strstr(lower.data(), "amd") != nullptr;
}

c_renderer::c_renderer()
{
    screen_camera.set_extents(-1.0f, 1.0f, -1.0f, 1.0f);
}

// Has no manager to give resources back to, so release() has to come first. What it frees is
// memory on the CPU side: the bloom lists hold plain pointers, and destroying them leaves the
// targets alone.
c_renderer::~c_renderer()
{
    pass_labels.delete_all();
    main_targets.bloom_levels.destroy();
    main_targets.bloom_blur.destroy();
    view_targets.bloom_levels.destroy();
    view_targets.bloom_blur.destroy();
    m_setup_programs.destroy();
    for (vx_ring_array<vx_vec3>& kernel : ssao.kernels)
        kernel.destroy();
    for (vx_string& text : tonemap.strings)
        text.clear();
}

void c_renderer::setup(const c_application_data& application, vx_resource_manager& manager,
                       const c_persistent_data_graphics::data& graphics, std::uint32_t width,
                       std::uint32_t height)
{
    vendor_workaround = renderer_name_needs_workaround(application.gpu_text.c_str()) ? 1 : 0;
    // Must be read before init_materials(), because it marks where the renderer's own programs
    // begin in a pending list that may already hold others.
    const std::uint32_t programs_before = manager.store(e_resource_store::programs).pending.size();
    init_materials(manager, graphics);
    // Has to follow directly, while the new programs are still pending: once the list is loaded or
    // shortened, the count taken above no longer marks the right place.
    take_new_programs(manager, programs_before);
    const render_target_settings main = main_settings(application, graphics, width, height);
    render_targets_create(main_targets, manager, main);
    render_targets_create(view_targets, manager, view_settings(main, graphics));
    init_screen_quads(manager);
    screen_camera.set_extents(-1.0f, 1.0f, -1.0f, 1.0f);
    screen_camera.transform = vx_mat4d();
    // Puts the camera one unit in front of the quads, which lie at z = 0; a distance of 1 falls
    // between the near plane at 0.1 and the far plane at 2.
    screen_camera.transform.set_translation({0.0, 0.0, -1.0});
    screen_camera.near_plane = 0.1f;
    screen_camera.far_plane = 2.0f;
    // Last, so that it works from the extents, transform and planes set above.
    screen_camera.update(1.0f);
    pass_labels_pending = 1;
    // Both calls are given particle_events, which collects the work that needs the manager;
    // execute_all() below carries it out for the two together.
    particle_quads_create_geometry_4096(particle_quads_a, &particle_events);
    particle_quads_create_geometry_4096(particle_quads_b, &particle_events);
    particle_events.execute_all(manager);
}

// A material added here also needs an entry in material(), or release() leaves its program pointer
// set. The two lists are ordered differently, so an index into material() says nothing about the
// order of initialisation.
void c_renderer::init_materials(vx_resource_manager& manager,
                                const c_persistent_data_graphics::data& graphics)
{
    weather_particle.init(manager, graphics);
    rain_splash.init(manager, graphics);
    // The flag is true for this depth material and false for caster_depth further down; the anim,
    // ocean and instanced pairs follow the same pattern.
    depth.init(manager, true);
    depth_particle.init(manager);
    depth_below_water.init(manager);
    depth_height.init(manager);
    depth_height_plane.init(manager);
    depth_anim.init(manager, true);
    depth_ocean.init(manager, true);
    depth_instanced.init(manager, true);
    water.init(manager, graphics);
    foliage_wind.init(manager, graphics, false);
    foliage_still.init(manager, graphics, true);
    fish_opaque.init(manager, graphics, false);
    fish_additive.init(manager, graphics, true);
    opaque.init(manager, graphics);
    opaque_damaged.init(manager, graphics);
    opaque_dither.init(manager, graphics);
    opaque_clip.init(manager, graphics);
    opaque_anim.init(manager, graphics);
    glass_anim.init(manager);
    additive_anim.init(manager);
    opaque_animated_vertices.init(manager, graphics);
    opaque_textured.init(manager, graphics);
    additive.init(manager);
    additive_clip.init(manager);
    additive_textured.init(manager);
    additive_monitor.init(manager);
    additive_lava.init(manager);
    foam_particle.init(manager, graphics);
    ocean_foam.init(manager, graphics);
    glass.init(manager);
    glass_clip.init(manager);
    blur_h.init(manager, true, false);
    blur_v.init(manager, false, false);
    blur_depth_h.init(manager, true, true);
    blur_depth_v.init(manager, false, true);
    tonemap.init(manager);
    ssao.init(manager);
    ssao_blur_h.init(manager, true);
    ssao_blur_v.init(manager, false);
    temporal_aa.init(manager);
    motion_blur.init(manager);
    light.init(manager, graphics);
    light_heatmap_apply.init(manager);
    light_omni.init(manager);
    light_omni_volume.init(manager);
    light_lava_heatmap.init(manager);
    light_tube.init(manager);
    light_spot.init(manager);
    light_spot_volume.init(manager);
    light_spot_flare.init(manager);
    light_flare.init(manager);
    downsample_depth.init(manager);
    debug.init(manager);
    basic_texture.init(manager);
    smoke.init(manager, graphics);
    smoke_disolve.init(manager, graphics);
    bubbles.init(manager, graphics);
    fire.init(manager, graphics);
    flare.init(manager, graphics);
    sky.init(manager, graphics);
    wind_particle.init(manager);
    underwater_plant.init(manager, graphics);
    stars.init(manager);
    white_noise.init(manager);
    shockwave.init(manager);
    tornado.init(manager);
    volcanic_ash.init(manager);
    caster_depth.init(manager, false);
    caster_depth_anim.init(manager, false);
    caster_depth_instanced.init(manager, false);
    caster_depth_ocean.init(manager, false);
    // The five programs setup makes itself, each through its material's own init.
    brightness_filter.init(manager);
    fxaa.init(manager);
    light_omni_heatmap.init(manager);
    light_spot_volume_composite.init(manager);
    downsample.init(manager);
}

void c_renderer::take_new_programs(vx_resource_manager& manager, std::uint32_t before)
{
    std::uint32_t index = 0;
    manager.store(e_resource_store::programs)
        .pending.for_each(
            [&](vx_resource* resource)
            {
                // The index advances for each pending resource, including those skipped. With
                // before = 5, the resources 0 to 4 are passed over and number 5 is the first one
                // recorded. The cast relies on the programs store holding nothing but programs.
                if (index++ >= before)
                    m_setup_programs.push_back(static_cast<vx_resource_program*>(resource));
            });
}

void c_renderer::init_screen_quads(vx_resource_manager& manager)
{
    // The buffers have to exist before the loop below, which writes straight into their vertices.
    colour_test_quad.create_buffers(manager);
    screen_quad.create_buffers(manager);
    screen_quad_coloured.create_buffers(manager);
    screen_quad_lit.create_buffers(manager);
    for (std::size_t i = 0; i < 4; ++i)
    {
        // Corner, colour and uv arrays share the index i, so reordering one of them means
        // reordering the others. The vector (0, 0, -1) points from the quad towards the screen
        // camera.
        colour_test_quad.vertex_buffer->vertices()[i] = {
            screen_corners[i], test_colours[i], {0.0f, 0.0f, -1.0f}};
        screen_quad.vertex_buffer->vertices()[i] = {screen_corners[i], screen_uvs[i]};
        screen_quad_coloured.vertex_buffer->vertices()[i] = {screen_corners[i], white, screen_uvs[i]};
        screen_quad_lit.vertex_buffer->vertices()[i] = {screen_corners[i], white, {0.0f, 0.0f, -1.0f}};
    }
}

// Gives back what setup() acquired, through the same manager. Afterwards the list of programs is
// empty and the materials have no program, so drawing needs another setup().
void c_renderer::release(vx_resource_manager& manager)
{
    render_targets_release(main_targets, manager);
    render_targets_release(view_targets, manager);
    release_quad(manager, colour_test_quad);
    release_quad(manager, screen_quad);
    release_quad(manager, screen_quad_coloured);
    release_quad(manager, screen_quad_lit);
    for (vx_resource_program* program : m_setup_programs)
        manager.release(e_resource_store::programs, program);
    // Emptied so that neither the destructor nor failed_program_count() meets programs already
    // given back.
    m_setup_programs.destroy();
    // The materials still hold pointers to the programs released above; clearing them avoids
    // dangling use. material() returns no null for an index below material_count.
    for (std::uint32_t i = 0; i < material_count; ++i)
        material(i)->program = nullptr;
    particle_draw_data_release(particle_quads_a);
    particle_draw_data_release(particle_quads_b);
    // Carries out what the two calls above put into particle_events. It has to happen here, since
    // the destructor has no manager to pass.
    particle_events.execute_all(manager);
}

// The list takes ownership and the caller gets a plain pointer, read before the move empties the
// owner. The label is allocated by itself, so the pointer stays valid while the list grows, until
// the destructor deletes the labels.
render_pass_label* c_renderer::add_pass_label(const char* name)
{
    auto label = vx_make_owned<render_pass_label>();
    label->name = vx_string(name);
    render_pass_label* raw = label.get();
    pass_labels.push_back(std::move(label));
    return raw;
}

// Appends a full set on each call and redirects the label pointers to it, so it is meant to run
// once per renderer. It allocates, which is why it doesn't belong in a frame that is being
// measured.
void c_renderer::create_pass_labels()
{
    label_shadow_rain = add_pass_label("shadow map: rain");
    label_shadow_water_height = add_pass_label("shadow map: water height");
    label_shadow_water_surface = add_pass_label("shadow map: water surface");
    label_stencil = add_pass_label("stencil");
    label_shadow_cascade = add_pass_label("shadow map cascade");
    label_shadow_spotlights = add_pass_label("shadow map: spotlights");
    label_gbuffer = add_pass_label("gbuffer");
    label_directional_light = add_pass_label("directional light");
    label_omni_lights = add_pass_label("omni lights");
    label_tube_lights = add_pass_label("tube lights");
    label_spot_lights = add_pass_label("spot lights");
    label_ocean = add_pass_label("ocean");
    label_blended_materials = add_pass_label("blended materials");
    label_omni_volumes = add_pass_label("omni volumes");
    label_spot_volumes = add_pass_label("spot volumes");
    label_ssao = add_pass_label("ssao");
    label_motion_blur = add_pass_label("motion blur");
    label_aa = add_pass_label("aa");
    label_bloom = add_pass_label("bloom");
    label_tonemap = add_pass_label("tonemap");
}

// Meaningful after the manager has loaded the pending programs, as the benchmarks do before
// asking. Without a setup(), or after release(), the list is empty and the result is 0, which then
// says nothing about the programs.
std::uint32_t c_renderer::failed_program_count() const
{
    std::uint32_t failed = 0;
    for (const vx_resource_program* program : m_setup_programs)
        failed += program->usable() ? 0u : 1u;
    return failed;
}

// Lets callers loop over the materials through their base class; an index at or beyond
// material_count gives null.
vx_material* c_renderer::material(std::uint32_t i)
{
    // material_count has to match the number of entries. One entry too many doesn't compile; one
    // too few compiles but leaves a null at the end, which release() would dereference.
    const std::array<vx_material*, material_count> all = {
        &weather_particle,
        &rain_splash,
        &depth,
        &depth_particle,
        &depth_below_water,
        &depth_height,
        &depth_height_plane,
        &depth_anim,
        &depth_ocean,
        &depth_instanced,
        &water,
        &smoke,
        &smoke_disolve,
        &bubbles,
        &fire,
        &flare,
        &foliage_wind,
        &foliage_still,
        &fish_opaque,
        &fish_additive,
        &opaque,
        &opaque_damaged,
        &opaque_dither,
        &opaque_clip,
        &opaque_anim,
        &glass_anim,
        &additive_anim,
        &opaque_animated_vertices,
        &opaque_textured,
        &additive,
        &additive_clip,
        &additive_textured,
        &additive_monitor,
        &additive_lava,
        &foam_particle,
        &ocean_foam,
        &glass,
        &glass_clip,
        &brightness_filter,
        &blur_h,
        &blur_v,
        &blur_depth_h,
        &blur_depth_v,
        &tonemap,
        &ssao,
        &ssao_blur_h,
        &ssao_blur_v,
        &fxaa,
        &temporal_aa,
        &motion_blur,
        &light,
        &light_heatmap_apply,
        &light_omni,
        &light_omni_volume,
        &light_omni_heatmap,
        &light_lava_heatmap,
        &light_tube,
        &light_spot,
        &light_spot_volume,
        &light_spot_volume_composite,
        &light_spot_flare,
        &light_flare,
        &downsample,
        &downsample_depth,
        &debug,
        &sky,
        &wind_particle,
        &basic_texture,
        &underwater_plant,
        &stars,
        &white_noise,
        &shockwave,
        &tornado,
        &volcanic_ash,
        &caster_depth,
        &caster_depth_anim,
        &caster_depth_instanced,
        &caster_depth_ocean,
    };
    return i < material_count ? all[i] : nullptr;
}
