#pragma once
// c_material_additive_monitor: monitor screens: a video target's picture with an overlay target's over
// it, added to the lit image. "additive_monitor".

#include "engine/platform/gpu/vertex_formats.h"
#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/gpu/vx_drawable_geometry.h"
#include "engine/platform/gpu/vx_resource_target.h"
#include "engine/platform/ui/vx_material.h"

#include <array>
#include <cstdint>

class vx_resource_manager;

class c_material_additive_monitor : public vx_material
{
public:
    static constexpr std::array<const char*, 3> attribute_names{"vertexPosition_in", "vertexCoord0_in",
                                                                "vertexColor_in"};
    static constexpr std::array<const char*, 7> uniform_names{
        "mat_view_proj", "mat_world", "texture_video", "texture_overlay",
        "alpha_video",   "alpha",     "multiply_color"};

    void init(vx_resource_manager& manager);
    void bind(const vx_camera& camera) const;
    // Sets the four per-screen values, then draws only with both targets: their colour textures go on
    // units 0 and 1 and keep nearest filtering from then on. Non-finite alphas go as 0.
    void draw(const vx_drawable_geometry<vx_vf_pos_uv_clr>& quad, const vx_resource_target* video,
              const vx_resource_target* overlay, const vx_mat4& world, float video_alpha, float alpha,
              std::uint32_t multiply_colour) const;

    std::array<vx_program_binding*, 3> attributes{};
    std::array<vx_program_binding*, 7> uniforms{};
};
