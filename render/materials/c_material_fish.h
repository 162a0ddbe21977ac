#pragma once
// c_material_fish: fish into the g-buffer, their bodies swaying by a time phase and their light
// pulsing by a light phase; the additive variant (flag 1) glows unlit. "fish".

#include "render/materials/opaque_family.h"

class c_material_fish : public vx_material
{
public:
    static constexpr std::array<const char*, 3> attribute_names{"vertex_position_in", "vertex_color_in",
                                                                "vertex_normal_in"};
    static constexpr std::array<const char*, 11> uniform_names{
        "mat_view_proj",     "mat_view_proj_prev", "mat_view_proj_next", "mat_world",
        "mat_world_prev",    "mat_world_next",     "animation_scale",    "time_phase",
        "time_phase_offset", "light_phase",        "light_factor"};

    void init(vx_resource_manager& manager, const c_persistent_data_graphics::data& settings, bool additive);
    void bind(const vx_camera& camera, const vx_mat4& previous, const vx_mat4& next) const;
    void draw(const vx_resource_geometry& geometry, std::uint32_t first, std::uint32_t count,
              const vx_mat4& world, const vx_mat4& world_previous, const vx_mat4& world_next,
              float light_factor, float animation_scale, float time_phase, float time_phase_offset,
              float light_phase) const;

    std::array<vx_program_binding*, 3> attributes{};
    std::array<vx_program_binding*, 11> uniforms{};
    bool velocity_enabled = false;
    bool is_additive = false;
};
