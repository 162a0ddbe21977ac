#pragma once
// c_renderer: everything the frame pipeline draws with besides the frame's queue: one instance of
// every material, the main and the secondary view's target sets, the full-screen quads, the screen
// camera, the previous and current view-projection, the pass labels and the caller's switches.
// Constructed empty (no GL call); setup loads the programs and makes the targets and buffers through
// the resource manager, which owns them; release hands them back to it. Only the client holds one.

#include "effects_audio/effects/particle_draw_data.h"
#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/gpu/vx_drawable_geometry.h"
#include "render/materials/c_material_additive.h"
#include "render/materials/c_material_additive_anim.h"
#include "render/materials/c_material_additive_clip.h"
#include "render/materials/c_material_additive_lava.h"
#include "render/materials/c_material_additive_monitor.h"
#include "render/materials/c_material_additive_textured.h"
#include "render/materials/c_material_basic_texture.h"
#include "render/materials/c_material_blur.h"
#include "render/materials/c_material_brightness_filter.h"
#include "render/materials/c_material_bubbles.h"
#include "render/materials/c_material_debug.h"
#include "render/materials/c_material_depth.h"
#include "render/materials/c_material_depth_anim.h"
#include "render/materials/c_material_depth_below_water.h"
#include "render/materials/c_material_depth_height.h"
#include "render/materials/c_material_depth_height_plane.h"
#include "render/materials/c_material_depth_instanced.h"
#include "render/materials/c_material_depth_ocean.h"
#include "render/materials/c_material_depth_particle.h"
#include "render/materials/c_material_downsample.h"
#include "render/materials/c_material_downsample_depth.h"
#include "render/materials/c_material_fire.h"
#include "render/materials/c_material_fish.h"
#include "render/materials/c_material_flare.h"
#include "render/materials/c_material_foam_particle.h"
#include "render/materials/c_material_foliage_instanced.h"
#include "render/materials/c_material_fxaa.h"
#include "render/materials/c_material_glass.h"
#include "render/materials/c_material_glass_anim.h"
#include "render/materials/c_material_glass_clip.h"
#include "render/materials/c_material_light.h"
#include "render/materials/c_material_light_flare.h"
#include "render/materials/c_material_light_heatmap_apply.h"
#include "render/materials/c_material_light_lava_heatmap.h"
#include "render/materials/c_material_light_omni.h"
#include "render/materials/c_material_light_omni_heatmap.h"
#include "render/materials/c_material_light_omni_volume.h"
#include "render/materials/c_material_light_spot.h"
#include "render/materials/c_material_light_spot_flare.h"
#include "render/materials/c_material_light_spot_volume.h"
#include "render/materials/c_material_light_spot_volume_composite.h"
#include "render/materials/c_material_light_tube.h"
#include "render/materials/c_material_motion_blur.h"
#include "render/materials/c_material_ocean_foam.h"
#include "render/materials/c_material_opaque.h"
#include "render/materials/c_material_opaque_anim.h"
#include "render/materials/c_material_opaque_animated_vertices.h"
#include "render/materials/c_material_opaque_clip.h"
#include "render/materials/c_material_opaque_damaged.h"
#include "render/materials/c_material_opaque_dither.h"
#include "render/materials/c_material_opaque_textured.h"
#include "render/materials/c_material_rain_splash.h"
#include "render/materials/c_material_shockwave.h"
#include "render/materials/c_material_sky.h"
#include "render/materials/c_material_smoke.h"
#include "render/materials/c_material_smoke_disolve.h"
#include "render/materials/c_material_ssao.h"
#include "render/materials/c_material_ssao_blur.h"
#include "render/materials/c_material_stars.h"
#include "render/materials/c_material_temporal_aa.h"
#include "render/materials/c_material_tonemap.h"
#include "render/materials/c_material_tornado.h"
#include "render/materials/c_material_underwater_plant.h"
#include "render/materials/c_material_volcanic_ash.h"
#include "render/materials/c_material_water.h"
#include "render/materials/c_material_weather_particle.h"
#include "render/materials/c_material_white_noise.h"
#include "render/materials/c_material_wind_particle.h"
#include "render/pipeline/c_render_target_set.h"
#include "render/pipeline/render_pass_label.h"
#include "render/pipeline/shadow_caster_grid.h"
#include "settings/c_persistent_data_graphics.h"

#include <cstdint>
#include <vector>

class c_application_data;

class c_renderer
{
public:
    static constexpr std::uint32_t material_count = 78;
    static constexpr std::uint32_t pass_label_count = 20;
    static constexpr std::uint32_t view_width = 1152;
    static constexpr std::uint32_t view_height = 640;

    // Every material without a program, both target sets empty, identity matrices, debug view off.
    c_renderer();
    // Frees the labels, the quads' references and the sets' lists, then the materials in reverse
    // order; GL objects stay with the resource manager (see release).
    ~c_renderer();
    c_renderer(const c_renderer&) = delete;
    c_renderer& operator=(const c_renderer&) = delete;

    // Once, after the asset set is loaded: the vendor switch, every material's program, both target
    // sets, the quads, the screen camera and the particle quad geometries. The programs, targets and
    // buffers are made at the manager's next frame processing.
    void setup(const c_application_data& application, vx_resource_manager& manager,
               const c_persistent_data_graphics::data& graphics, std::uint32_t width, std::uint32_t height);
    // Hands every target, quad buffer, program and particle geometry setup made back to the manager;
    // call on the GL thread before the manager releases its GPU objects.
    void release(vx_resource_manager& manager);

    render_pass_label* add_pass_label(const char* name);
    void create_pass_labels();

    // Materials in the order of the members, for walks over all of them.
    [[nodiscard]] vx_material* material(std::uint32_t i);
    // The programs setup asked for, in the order it asked.
    [[nodiscard]] const vx_ring_array<vx_resource_program*>& setup_programs() const
    {
        return m_setup_programs;
    }
    // Of setup's programs, those not built and linked (meaningful after the frame processing).
    [[nodiscard]] std::uint32_t failed_program_count() const;

    c_material_weather_particle weather_particle;
    c_material_rain_splash rain_splash;
    c_material_depth depth;
    c_material_depth_particle depth_particle;
    c_material_depth_below_water depth_below_water;
    c_material_depth_height depth_height;
    c_material_depth_height_plane depth_height_plane;
    c_material_depth_anim depth_anim;
    c_material_depth_ocean depth_ocean;
    c_material_depth_instanced depth_instanced;
    c_material_water water;
    c_material_smoke smoke;
    c_material_smoke_disolve smoke_disolve;
    c_material_bubbles bubbles;
    c_material_fire fire;
    c_material_flare flare;
    c_material_foliage_instanced foliage_wind;
    c_material_foliage_instanced foliage_still;
    c_material_fish fish_opaque;
    c_material_fish fish_additive;
    c_material_opaque opaque;
    c_material_opaque_damaged opaque_damaged;
    c_material_opaque_dither opaque_dither;
    c_material_opaque_clip opaque_clip;
    c_material_opaque_anim opaque_anim;
    c_material_glass_anim glass_anim;
    c_material_additive_anim additive_anim;
    c_material_opaque_animated_vertices opaque_animated_vertices;
    c_material_opaque_textured opaque_textured;
    c_material_additive additive;
    c_material_additive_clip additive_clip;
    c_material_additive_textured additive_textured;
    c_material_additive_monitor additive_monitor;
    c_material_additive_lava additive_lava;
    c_material_foam_particle foam_particle;
    c_material_ocean_foam ocean_foam;
    c_material_glass glass;
    c_material_glass_clip glass_clip;
    c_material_brightness_filter brightness_filter;
    c_material_blur blur_h;
    c_material_blur blur_v;
    c_material_blur blur_depth_h;
    c_material_blur blur_depth_v;
    c_material_tonemap tonemap;
    c_material_ssao ssao;
    c_material_ssao_blur ssao_blur_h;
    c_material_ssao_blur ssao_blur_v;
    c_material_fxaa fxaa;
    c_material_temporal_aa temporal_aa;
    c_material_motion_blur motion_blur;
    c_material_light light;
    c_material_light_heatmap_apply light_heatmap_apply;
    c_material_light_omni light_omni;
    c_material_light_omni_volume light_omni_volume;
    c_material_light_omni_heatmap light_omni_heatmap;
    c_material_light_lava_heatmap light_lava_heatmap;
    c_material_light_tube light_tube;
    c_material_light_spot light_spot;
    c_material_light_spot_volume light_spot_volume;
    c_material_light_spot_volume_composite light_spot_volume_composite;
    c_material_light_spot_flare light_spot_flare;
    c_material_light_flare light_flare;
    c_material_downsample downsample;
    c_material_downsample_depth downsample_depth;
    c_material_debug debug;
    c_material_sky sky;
    c_material_wind_particle wind_particle;
    c_material_basic_texture basic_texture;
    c_material_underwater_plant underwater_plant;
    c_material_stars stars;
    c_material_white_noise white_noise;
    c_material_shockwave shockwave;
    c_material_tornado tornado;
    c_material_volcanic_ash volcanic_ash;
    c_material_depth caster_depth;
    c_material_depth_anim caster_depth_anim;
    c_material_depth_instanced caster_depth_instanced;
    c_material_depth_ocean caster_depth_ocean;

    c_render_target_set main_targets;
    c_render_target_set view_targets;
    vx_drawable_geometry_quad<vx_vf_pos_clr_normal> colour_test_quad;
    vx_drawable_geometry_quad<vx_vf_pos_uv> screen_quad;
    vx_drawable_geometry_quad<vx_vf_pos_uv_clr> screen_quad_coloured;
    vx_drawable_geometry_quad<vx_vf_pos_clr_normal> screen_quad_lit;
    vx_camera_orthographic screen_camera;
    vx_mat4 previous_view_proj;
    std::uint8_t pass_labels_pending = 0;
    std::uint8_t hide_ocean = 0;
    vx_ring_array<vx_owned_ptr<render_pass_label>> pass_labels;
    render_pass_label* label_shadow_rain = nullptr;
    render_pass_label* label_shadow_water_height = nullptr;
    render_pass_label* label_shadow_water_surface = nullptr;
    render_pass_label* label_stencil = nullptr;
    render_pass_label* label_shadow_cascade = nullptr;
    render_pass_label* label_shadow_spotlights = nullptr;
    render_pass_label* label_gbuffer = nullptr;
    render_pass_label* label_directional_light = nullptr;
    render_pass_label* label_omni_lights = nullptr;
    render_pass_label* label_tube_lights = nullptr;
    render_pass_label* label_spot_lights = nullptr;
    render_pass_label* label_spot_volumes = nullptr;
    render_pass_label* label_ocean = nullptr;
    render_pass_label* label_ssao = nullptr;
    render_pass_label* label_motion_blur = nullptr;
    render_pass_label* label_bloom = nullptr;
    render_pass_label* label_tonemap = nullptr;
    render_pass_label* label_aa = nullptr;
    render_pass_label* label_blended_materials = nullptr;
    render_pass_label* label_omni_volumes = nullptr;
    vx_vec2 taa_jitter{0.0f, 0.0f};
    vx_mat4 current_view_proj;
    // Light volumes and flares are never drawn while set.
    std::uint8_t vendor_workaround = 0;
    // The particle geometries' own event list: made and destroyed through it, run at once against
    // the manager (declared first so it outlives the geometries' handles).
    c_resource_manager_deferred particle_events;
    particle_draw_data particle_quads_a;
    particle_draw_data particle_quads_b;
    // The static shadow casters' boxes of this frame side by side, in queue order: each of the
    // frame's 25 or so shadow views tests them without walking the queue's entries (storage kept).
    std::vector<vx_aabbd> caster_bounds;
    // The three caster lists of this frame by place, and the bits of the casters one shadow view
    // keeps (storage kept); the grids are ready only while a frame is drawn.
    shadow_caster_grid static_caster_grid;
    shadow_caster_grid instanced_caster_grid;
    shadow_caster_grid skinned_caster_grid;
    std::vector<std::uint64_t> caster_visible;
    // The bloom levels as the tone mapping takes them (storage kept from frame to frame).
    vx_ring_array<const vx_resource_target*> bloom_inputs;
    // GL errors drained after the frames drawn so far.
    std::uint64_t gl_error_count = 0;
    // -1 off, else a debug view index.
    std::int32_t debug_view = -1;
    // 0 off, 1..6 end the frame early.
    std::int32_t debug_stop_stage = 0;
    std::int32_t debug_stop_index = 0;

private:
    void init_materials(vx_resource_manager& manager, const c_persistent_data_graphics::data& graphics);
    void init_screen_quads(vx_resource_manager& manager);
    void take_new_programs(vx_resource_manager& manager, std::uint32_t before);

    vx_ring_array<vx_resource_program*> m_setup_programs;
};

// True when the driver's renderer name asks for the light volume workaround: its first 256 bytes,
// lower-cased (ASCII), hold "vega" or "amd". A null name counts as empty.
[[nodiscard]] bool renderer_name_needs_workaround(const char* name);
