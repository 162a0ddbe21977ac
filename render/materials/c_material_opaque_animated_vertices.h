#pragma once
// c_material_opaque_animated_vertices: meshes whose vertices carry their own motion (40-byte
// vertices with a velocity, read only with velocity on). "opaque_animated_vertices".

#include "render/materials/opaque_family.h"

class c_material_opaque_animated_vertices : public vx_material
{
public:
    static constexpr std::array<const char*, 3> attribute_names{"vertex_position_in", "vertex_color_in",
                                                                "vertex_normal_in"};
    static constexpr std::array<const char*, 11> uniform_names{
        "mat_view_proj",  "mat_view_proj_prev", "mat_view_proj_next", "mat_world",
        "mat_world_prev", "mat_world_next",     "override_color",     "is_preview",
        "is_force_color", "mat_vp_orig",        "light_factor"};

    // "vertex_velocity_in" is registered after outputs 0 and 1, only with velocity.
    void init(vx_resource_manager& manager, const c_persistent_data_graphics::data& settings);
    void bind(const vx_camera& camera, const vx_mat4& previous, const vx_mat4& next) const;
    void draw(const vx_resource_geometry& geometry, std::uint32_t first, std::uint32_t count,
              const vx_mat4& world, const vx_mat4& world_previous, const vx_mat4& world_next,
              float light_factor, std::uint32_t colour, bool preview, bool force_colour) const;

    std::array<vx_program_binding*, 3> attributes{};
    std::array<vx_program_binding*, 11> uniforms{};
    vx_program_binding* velocity_attribute = nullptr;
    bool velocity_enabled = false;
};
