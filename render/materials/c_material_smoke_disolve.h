/*
 * Declares a material with one world matrix per draw and three view matrices per bind, its name
 * tables running parallel to its handle arrays.
 */
#pragma once
// c_material_smoke_disolve: smoke that dissolves by a noise texture (36-byte vertices), lit by the main
// light's colour.

#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/ui/vx_material.h"
#include "render/materials/material_common.h"

class c_material_smoke_disolve : public vx_material
{
public:
    static constexpr std::array<const char*, 4> attribute_names{"vertex_position_in", "vertex_normal_in",
                                                                "vertex_color_in", "vertex_coord_in"};
    // The position here is the index used in uniforms: 0 to 2 the views, 3 the world, 4 the
    // colour, 5 the light, 6 the noise. Reordering the names means changing bind and draw too.
    static constexpr std::array<const char*, 7> uniform_names{
        "mat_view_proj",  "mat_view_proj_prev", "mat_view_proj_next", "mat_world",
        "override_color", "main_light_color",   "texture_noise0"};

    void init(vx_resource_manager& manager, const c_persistent_data_graphics::data& settings);
    void bind(const vx_camera& camera, const vx_mat4& previous, const vx_mat4& next,
              const vx_vec3& main_light, const vx_resource_texture* noise) const;
    void draw(const vx_resource_geometry& geometry, std::uint32_t first, std::uint32_t count,
              const vx_mat4& world, std::uint32_t colour) const;

    // Null until init registers the names.
    std::array<vx_program_binding*, 4> attributes{};
    std::array<vx_program_binding*, 7> uniforms{};
    bool velocity_enabled = false;
};
