#pragma once
// c_material_temporal_aa: the image blended with the last frame's, fetched where the velocity says it
// was and clamped to the current neighbourhood. "temporal_aa".

#include "engine/platform/gpu/vertex_formats.h"
#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/gpu/vx_drawable_geometry.h"
#include "engine/platform/gpu/vx_resource_target.h"
#include "engine/platform/ui/vx_material.h"
#include "render/materials/material_common.h"

class c_material_temporal_aa : public vx_material
{
public:
    static constexpr std::array<const char*, 2> attribute_names{"vertex_position_in", "vertex_coord0_in"};
    static constexpr std::array<const char*, 9> uniform_names{
        "mat_view_proj", "texture_color", "texture_velocity",   "texture_depth", "texture_color_last_frame",
        "texture_noise", "screen_size",   "noise_texture_size", "rand_offset"};

    void init(vx_resource_manager& manager);
    bool bind(const vx_camera& camera) const;
    // Units: 0 current colour, 1 velocity (texture 0 when the g-buffer has no third attachment, read
    // as no motion), 2 g-buffer depth, 3 history colour, 4 noise. Nothing without the three targets.
    void draw(const vx_drawable_geometry<vx_vf_pos_uv>& quad, const vx_resource_target* current,
              const vx_resource_target_multiple* gbuffer, const vx_resource_target* history) const;

    std::array<vx_program_binding*, 2> attributes{};
    std::array<vx_program_binding*, 9> uniforms{};
    vx_resource_texture* noise_texture = nullptr;
};
