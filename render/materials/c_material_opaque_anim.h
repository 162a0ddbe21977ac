#pragma once
// c_material_opaque_anim: skinned meshes (52-byte vertices, four bone weights) into the g-buffer, the
// palette blended from the previous one by a factor; vertices mostly on the clip bone are cut away.
// "opaque_anim".

#include "render/materials/opaque_family.h"

class c_material_opaque_anim : public vx_material
{
public:
    static constexpr std::array<const char*, 4> attribute_names{"vertex_position_in", "vertex_color_in",
                                                                "vertex_normal_in", "vertex_bone_weights_in"};
    static constexpr std::array<const char*, 15> uniform_names{
        "mat_view_proj",   "mat_view_proj_prev", "mat_view_proj_next", "mat_world",
        "mat_world_prev",  "mat_world_next",     "override_color",     "is_override_color",
        "is_preview",      "bone_matrices",      "bone_matrices_prev", "blend_factor",
        "bone_clip_index", "bone_clip_weight",   "light_factor"};

    void init(vx_resource_manager& manager, const c_persistent_data_graphics::data& settings);
    // Also serves the vertex-animated material.
    void bind(const vx_camera& camera, const vx_mat4& previous, const vx_mat4& next) const;
    // At most 64 bones are uploaded; a null palette with bones makes no GL call and draws nothing.
    void draw(const vx_resource_geometry& geometry, std::uint32_t first, std::uint32_t count,
              const vx_mat4& world, const vx_mat4& world_previous, const vx_mat4& world_next,
              float light_factor, bool override_colour, std::uint32_t colour, bool preview,
              const vx_mat4* bones, const vx_mat4* bones_previous, std::uint32_t bone_count,
              float blend_factor, std::int32_t bone_clip_index, float bone_clip_weight) const;

    std::array<vx_program_binding*, 4> attributes{};
    std::array<vx_program_binding*, 15> uniforms{};
    bool velocity_enabled = false;
};
