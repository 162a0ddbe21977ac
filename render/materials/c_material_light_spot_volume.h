#pragma once
// c_material_light_spot_volume: the light a spot scatters in the air, marched along each view ray
// through its cone in a number of steps, each step lit through the profile and shadowed by the light's
// shadow map. Drawn into the light-volume target. "light_spot_volume".

#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/gpu/vx_resource_target.h"
#include "engine/platform/ui/vx_material.h"
#include "render/materials/light_material_common.h"
#include "render/materials/material_common.h"
#include "render/queue/c_render_queue.h"

class c_material_light_spot_volume : public vx_material
{
public:
    static constexpr std::array<const char*, 1> attribute_names{"vertex_position_in"};
    static constexpr std::array<const char*, 19> uniform_names{"mat_world",
                                                               "mat_view_proj",
                                                               "mat_world_to_shadow",
                                                               "mat_world_to_water_camera",
                                                               "texture_depth",
                                                               "texture_ies",
                                                               "texture_shadow",
                                                               "texture_water_depth",
                                                               "light_pos_range",
                                                               "light_direction",
                                                               "light_fov",
                                                               "light_color",
                                                               "camera_position",
                                                               "camera_direction",
                                                               "fog_density",
                                                               "rand_offset",
                                                               "is_camera_inside_volume",
                                                               "num_sample_steps",
                                                               "underwater_color"};

    // Grows by 1/60 on every bind; "rand_offset" is (t, t).
    static inline light_rand_timer timer;

    void init(vx_resource_manager& manager);
    // Units: 0 the depth target's colour, 3 the water target's depth. False, before any GL call,
    // without either target.
    bool bind(const vx_camera& camera, const vx_camera& water_camera, float fog_density,
              const vx_resource_target_base* depth, const vx_resource_target* water_depth,
              const vx_vec3& underwater_colour, std::int32_t sample_steps) const;
    // Unit 1 the profile (white when the holder holds none), unit 2 the shadow target's depth. A light
    // whose shadow target is gone, or of bad values, draws nothing and makes no GL call.
    void draw(const vx_resource_geometry& cone, const vx_mat4& world, const vx_vec3& direction,
              const c_render_queue::spot_light_entry& light, const vx_mat4& world_to_shadow,
              std::uint8_t camera_inside) const;

    std::array<vx_program_binding*, 1> attributes{};
    std::array<vx_program_binding*, 19> uniforms{};
    vx_resource_texture* white_profile = nullptr;
};
