#pragma once
// c_material_depth_ocean: the sea's top-down height and surface maps ("depth_ocean" /
// "depth_ocean_cheap"): depth plus the g-buffer's first two colours, the waves displaced by the wave
// texture when one is given.

#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/ui/vx_material.h"
#include "render/materials/material_common.h"

class c_material_depth_ocean : public vx_material
{
public:
    enum uniform : std::uint32_t
    {
        mat_view_proj,
        mat_world,
        texture_wave_height_scale,
        world_to_texture_scale,
        world_offset,
        camera_position,
        is_scale_height,
        wave_timer,
        wave_origin,
        wave_magnitude,
        whirlpool_factor,
    };
    static constexpr std::array<const char*, 1> attribute_names{"vertex_position_in"};
    static constexpr std::array<const char*, 11> uniform_names{
        "mat_view_proj", "mat_world",       "texture_wave_height_scale", "world_to_texture_scale",
        "world_offset",  "camera_position", "is_scale_height",           "wave_timer",
        "wave_origin",   "wave_magnitude",  "whirlpool_factor"};

    void init(vx_resource_manager& manager, bool full);
    void bind(const vx_camera& camera, const vx_vec3& camera_position,
              const vx_resource_texture* wave_texture, const material_wave& wave,
              const vx_vec3d& offset) const;
    // The whole geometry, 32-byte water vertices.
    void draw(const vx_resource_geometry& geometry, const vx_mat4& world) const;

    std::array<vx_program_binding*, 1> attributes{};
    std::array<vx_program_binding*, 11> uniforms{};
};
