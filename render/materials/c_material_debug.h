#pragma once
// c_material_debug: one buffer of the g-buffer on the screen by "texture_index": 0 depth, 1 normals,
// 2 colour, 3 ambient occlusion, 4 velocity, 5 water depth, 6 the override colour. "debug".

#include "engine/core/math/vx_vec_types.h"
#include "engine/platform/gpu/vertex_formats.h"
#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/gpu/vx_drawable_geometry.h"
#include "engine/platform/gpu/vx_resource_target.h"
#include "engine/platform/ui/vx_material.h"
#include "render/materials/material_common.h"

class c_material_debug : public vx_material
{
public:
    static constexpr std::array<const char*, 2> attribute_names{"vertex_position_in", "vertex_coord0_in"};
    static constexpr std::array<const char*, 9> uniform_names{
        "mat_view_proj",       "gdepth",         "gnormal",      "gcolor", "texture_ssao", "texture_velocity",
        "texture_water_depth", "color_override", "texture_index"};

    void init(vx_resource_manager& manager);
    bool bind(const vx_camera& camera, std::uint8_t buffer_index) const;
    // Units: 0 depth, 1 and 2 attachments 0 and 1, 3 the occlusion's colour, 4 the velocity only when
    // the g-buffer has exactly three attachments, 5 the water target's depth. Nothing without the
    // three targets.
    void draw(const vx_drawable_geometry<vx_vf_pos_uv>& quad, const vx_resource_target_multiple* gbuffer,
              const vx_resource_target* ssao, const vx_resource_target* water_depth,
              const vx_vec3& override_colour) const;

    std::array<vx_program_binding*, 2> attributes{};
    std::array<vx_program_binding*, 9> uniforms{};
};
