/*
 * Declares the sky material, whose colours and view matrices belong to bind and whose world
 * matrices belong to draw. init comes first, since it fills the bindings that both use.
 */
#pragma once
// c_material_sky: the sky dome into the g-buffer, a gradient from the colour below to the colour
// above.

#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/ui/vx_material.h"
#include "render/materials/material_common.h"

class c_material_sky : public vx_material
{
public:
    static constexpr std::array<const char*, 2> attribute_names{"vertex_position_in", "vertex_normal_in"};
    // The order sets the slots used in the .cpp: 0 to 2 and 6 to 8 are written by bind, 3 to 5 by
    // draw.
    static constexpr std::array<const char*, 9> uniform_names{
        "mat_view_proj",  "mat_view_proj_prev", "mat_view_proj_next", "mat_world",  "mat_world_prev",
        "mat_world_next", "sky_color_up",       "sky_color_down",     "rand_offset"};

    void init(vx_resource_manager& manager, const c_persistent_data_graphics::data& settings);
    // previous and next are view-projection matrices, not plain views.
    void bind(const vx_camera& camera, const vx_mat4& previous, const vx_mat4& next, const vx_vec3& up,
              const vx_vec3& down) const;
    void draw(const vx_resource_geometry& geometry, std::uint32_t first, std::uint32_t count,
              const vx_mat4& world, const vx_mat4& world_previous, const vx_mat4& world_next) const;

    std::array<vx_program_binding*, 2> attributes{};
    std::array<vx_program_binding*, 9> uniforms{};
    // Decided in init from the settings; a later change of settings does not reach it until init
    // runs again.
    bool velocity_enabled = false;
};
