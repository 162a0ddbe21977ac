#pragma once
// c_material_downsample_depth: a depth texture halved into the next level, keeping the farthest of
// each 2 x 2 block. "downsample_depth".

#include "engine/platform/gpu/vertex_formats.h"
#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/gpu/vx_drawable_geometry.h"
#include "engine/platform/gpu/vx_resource_target.h"
#include "engine/platform/ui/vx_material.h"
#include "render/materials/material_common.h"

class c_material_downsample_depth : public vx_material
{
public:
    static constexpr std::array<const char*, 2> attribute_names{"vertex_position_in", "vertex_coord0_in"};
    static constexpr std::array<const char*, 4> uniform_names{"mat_proj", "mat_view_proj", "texture_diffuse",
                                                              "previous_mip_level"};

    void init(vx_resource_manager& manager);
    bool bind(const vx_camera& camera, const vx_camera& frame_camera) const;
    // "previous_mip_level" -1 and unit 0 the target's depth texture; nothing without a target.
    void draw_from_target(const vx_drawable_geometry<vx_vf_pos_uv>& quad,
                          const vx_resource_target* target) const;
    void draw_from_gbuffer(const vx_drawable_geometry<vx_vf_pos_uv>& quad,
                           const vx_resource_target_multiple* gbuffer) const;

    std::array<vx_program_binding*, 2> attributes{};
    std::array<vx_program_binding*, 4> uniforms{};

private:
    void draw_depth(const vx_drawable_geometry<vx_vf_pos_uv>& quad, gl_uint depth) const;
};
