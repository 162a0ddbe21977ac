#pragma once
// c_material_light_flare: the soft disc around a light seen through the air or the water, hidden by
// its own test against the g-buffer's depth and fading with the fog. "light_flare".

#include "engine/platform/gpu/vertex_formats.h"
#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/gpu/vx_drawable_geometry.h"
#include "engine/platform/gpu/vx_resource_target.h"
#include "engine/platform/ui/vx_material.h"
#include "render/materials/material_common.h"

class c_material_light_flare : public vx_material
{
public:
    static constexpr std::array<const char*, 2> attribute_names{"vertex_position_in", "vertex_coord0_in"};
    static constexpr std::array<const char*, 11> uniform_names{
        "texture_depth",   "texture_water_depth",   "mat_world",    "mat_view",
        "mat_proj",        "mat_view_proj_inverse", "color",        "flare_world_position",
        "camera_position", "fog_density",           "is_underwater"};

    void init(vx_resource_manager& manager);
    // Units: 0 the g-buffer's depth, 1 the water target's depth. False, before any GL call, without
    // either.
    bool bind(const vx_camera& camera, float fog_density, std::uint8_t underwater,
              const vx_resource_target_multiple* gbuffer, const vx_resource_target* water_depth) const;
    void draw(const vx_drawable_geometry<vx_vf_pos_uv>& quad, const vx_vec3& colour, const vx_vec3& position,
              const vx_mat4& world) const;

    std::array<vx_program_binding*, 2> attributes{};
    std::array<vx_program_binding*, 11> uniforms{};
};
