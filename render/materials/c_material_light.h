#pragma once
// c_material_light: the sun over the whole screen: shadows from four cascades in one atlas, ambient
// light with occlusion, fog, volcanic ash, the underwater tint and, where nothing was drawn, the sky.
// "light" with "SHADOW_QUALITY" (decimal) and "ENABLE_SSAO".

#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/gpu/vx_resource_target.h"
#include "engine/platform/ui/vx_material.h"
#include "render/materials/material_common.h"
#include "render/materials/material_shared_draws.h"

// One shadow cascade: its far distance and its light camera's view-projection (world to shadow).
struct light_shadow_cascade
{
    float far_distance = 0.0f;
    vx_mat4 world_to_shadow;
};

// What the directional light's bind reads, by role. Every pointer but the water-depth target is
// required.
struct directional_light_inputs
{
    const vx_camera* screen_camera = nullptr;
    const vx_camera* frame_camera = nullptr;
    // Orthographic; its forward axis is the light's direction.
    const vx_camera* main_light_camera = nullptr;
    std::array<light_shadow_cascade, 4> cascades{};
    const vx_resource_target* shadow_atlas = nullptr;
    vx_vec3 sky_horizon;
    vx_vec3 sky_zenith;
    std::uint32_t ambient_low = 0;
    std::uint32_t ambient_high = 0;
    vx_vec3 light_colour;
    float light_intensity = 1.0f;
    float fog_density = 0.0f;
    std::uint8_t underwater = 0;
    vx_vec3 underwater_colour;
    float ash_density = 0.0f;
    vx_vec3 ash_colour;
    const vx_resource_target_multiple* gbuffer = nullptr;
    const vx_resource_target* ssao = nullptr;
    const vx_resource_target* water_depth = nullptr;
    vx_vec3 camera_world;
    std::uint8_t ssao_flag = 0;
    vx_vec3d graphics_offset;
};

class c_material_light : public vx_material
{
public:
    static constexpr std::array<const char*, 2> attribute_names{"vertex_position_in", "vertex_coord0_in"};
    // Registered before the defines.
    static constexpr std::array<const char*, 30> uniform_names{"mat_view_proj",
                                                               "mat_view_proj_inverse",
                                                               "gnormal",
                                                               "gcolor",
                                                               "gdepth",
                                                               "texture_ssao",
                                                               "texture_water_depth",
                                                               "far_distances",
                                                               "mat_world_to_shadow[0]",
                                                               "mat_world_to_shadow[1]",
                                                               "mat_world_to_shadow[2]",
                                                               "mat_world_to_shadow[3]",
                                                               "texture_shadow_main_light0",
                                                               "camera_position",
                                                               "camera_near",
                                                               "camera_far",
                                                               "light_direction",
                                                               "light_color",
                                                               "light_intensity_global",
                                                               "sky_color_horizon",
                                                               "sky_color_zenith",
                                                               "ambient_color_low",
                                                               "ambient_color_high",
                                                               "fog_density",
                                                               "rand_offset",
                                                               "ash_density",
                                                               "ash_color",
                                                               "is_underwater",
                                                               "underwater_color",
                                                               "is_ssao_enabled"};
    // Registered after the defines.
    static constexpr std::array<const char*, 2> late_uniform_names{"camera_position_world",
                                                                   "graphics_offset"};

    void init(vx_resource_manager& manager, const c_persistent_data_graphics::data& settings);
    // False, before any GL call, when a required camera or target is absent (the draw then draws
    // nothing). Unit 3 is touched only with SSAO on at init; unit 5 only with a water-depth target.
    bool bind(const directional_light_inputs& in) const;
    void draw(const vx_drawable_geometry<vx_vf_pos_uv>& quad) const;

    std::array<vx_program_binding*, 2> attributes{};
    std::array<vx_program_binding*, 30> uniforms{};
    std::array<vx_program_binding*, 2> late_uniforms{};
    bool ssao_enabled = false;

private:
    void bind_targets(const directional_light_inputs& in) const;
    void bind_lighting(const directional_light_inputs& in) const;
};
