#pragma once
// c_material_opaque: vehicle and world meshes into the g-buffer with three override colours, the
// preview, force-colour and colour-replace switches and a light factor; optionally a second pass of
// the same range as black lines (the wireframe). "opaque" with "CLIP_PLANE" "0", "DITHER" "0".

#include "render/materials/opaque_family.h"

class c_material_opaque : public vx_material
{
public:
    static constexpr std::array<const char*, 3> attribute_names{"vertex_position_in", "vertex_color_in",
                                                                "vertex_normal_in"};
    static constexpr std::array<const char*, 13> uniform_names{
        "mat_view_proj",    "mat_view_proj_prev", "mat_view_proj_next", "mat_world",
        "mat_world_prev",   "mat_world_next",     "override_color_1",   "override_color_2",
        "override_color_3", "is_preview",         "is_force_color",     "is_disable_color_replace",
        "light_factor"};

    void init(vx_resource_manager& manager, const c_persistent_data_graphics::data& settings);
    // Also serves the dithered, clipped and fish materials (each through its own bind).
    void bind(const vx_camera& camera, const vx_mat4& previous, const vx_mat4& next) const;
    // With the wireframe flag the range is drawn again as lines: "override_color_1" black,
    // "is_force_color" 1, polygon mode GL_LINE for both faces, then back to GL_FILL. Without it the
    // polygon mode is never touched.
    void draw(const vx_resource_geometry& geometry, std::uint32_t first, std::uint32_t count,
              const vx_mat4& world, const vx_mat4& world_previous, const vx_mat4& world_next,
              float light_factor, std::uint32_t colour_1, std::uint32_t colour_2, std::uint32_t colour_3,
              bool preview, bool force_colour, bool disable_colour_replace, bool wireframe) const;

    std::array<vx_program_binding*, 3> attributes{};
    std::array<vx_program_binding*, 13> uniforms{};
    bool velocity_enabled = false;
};
