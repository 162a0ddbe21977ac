#pragma once
// c_material_light_spot_flare: the soft disc of a spot light's lens seen from the front, hidden by
// its own test against the g-buffer's depth at the light's point. "light_spot_flare".

#include "engine/platform/gpu/vertex_formats.h"
#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/gpu/vx_drawable_geometry.h"
#include "engine/platform/gpu/vx_resource_target.h"
#include "engine/platform/ui/vx_material.h"
#include "render/materials/material_common.h"

class c_material_light_spot_flare : public vx_material
{
public:
    static constexpr std::array<const char*, 2> attribute_names{"vertex_position_in", "vertex_coord0_in"};
    static constexpr std::array<const char*, 6> uniform_names{"texture_depth",     "mat_world",
                                                              "mat_view_proj",     "color",
                                                              "flare_world_point", "camera_distance_factor"};

    void init(vx_resource_manager& manager);
    // Unit 0 the g-buffer's depth; false, before any GL call, without the g-buffer.
    bool bind(const vx_camera& camera, const vx_resource_target_multiple* gbuffer) const;
    void draw(const vx_drawable_geometry<vx_vf_pos_uv>& quad, const vx_vec3& colour, const vx_vec3& point,
              float distance_factor, const vx_mat4& world) const;

    std::array<vx_program_binding*, 2> attributes{};
    std::array<vx_program_binding*, 6> uniforms{};
};
