#pragma once
// c_material_light_omni_volume: a point light's halo in the air or the water, drawn over its sphere
// against a reduced depth chain. "light_omni_volume".

#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/gpu/vx_resource_target.h"
#include "engine/platform/ui/vx_material.h"
#include "render/materials/light_material_common.h"
#include "render/materials/material_common.h"
#include "render/queue/c_render_queue.h"

class c_material_light_omni_volume : public vx_material
{
public:
    static constexpr std::array<const char*, 1> attribute_names{"vertex_position_in"};
    static constexpr std::array<const char*, 17> uniform_names{
        "mat_world",       "mat_view_proj",    "mat_view_proj_inverse", "mip_level",         "gnormal",
        "gcolor",          "water_depth",      "texture_depth",         "light_pos_range",   "light_color",
        "camera_position", "camera_direction", "fog_density",           "fog_density_water", "halo_factor",
        "is_render_halo",  "is_underwater"};

    void init(vx_resource_manager& manager);
    // False, before any GL call, when a camera or target is absent.
    bool bind(const vx_camera* camera, const vx_camera* frame_camera,
              const vx_resource_target_multiple* gbuffer, const vx_resource_target* water_depth,
              const vx_resource_target_base* depth_chain, std::int32_t mip_level) const;
    // As the omni light: a radius of 0 draws nothing, bad values are dropped before any GL call.
    void draw(const vx_resource_geometry& mesh, const vx_mat4& world, const vx_vec3& position,
              const c_render_queue::omni_light_entry& light, float halo_factor,
              std::uint8_t underwater) const;

    std::array<vx_program_binding*, 1> attributes{};
    std::array<vx_program_binding*, 17> uniforms{};
};
