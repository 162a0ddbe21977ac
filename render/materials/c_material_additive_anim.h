#pragma once
// c_material_additive_anim: skinned meshes added to the lit image (glows), without normals.
// "additive_anim".

#include "render/materials/opaque_family.h"

class c_material_additive_anim : public vx_material
{
public:
    static constexpr std::array<const char*, 3> attribute_names{"vertex_position_in", "vertex_color_in",
                                                                "vertex_bone_weights_in"};
    static constexpr std::array<const char*, 12> uniform_names{
        "mat_vp_orig",       "mat_view_proj",   "mat_world",        "override_color",
        "is_override_color", "is_preview",      "bone_matrices",    "bone_matrices_prev",
        "blend_factor",      "bone_clip_index", "bone_clip_weight", "additive_factor"};

    void init(vx_resource_manager& manager);
    // "mat_view_proj" = the camera's, "mat_vp_orig" = the next view-projection; the previous is unused.
    void bind(const vx_camera& camera, const vx_mat4& previous, const vx_mat4& next) const;
    // As the skinned opaque draw: at most 64 bones; a null palette with bones draws nothing.
    void draw(const vx_resource_geometry& geometry, std::uint32_t first, std::uint32_t count,
              const vx_mat4& world, float additive_factor, bool override_colour, std::uint32_t colour,
              bool preview, const vx_mat4* bones, const vx_mat4* bones_previous, std::uint32_t bone_count,
              float blend_factor, std::int32_t bone_clip_index, float bone_clip_weight) const;

    std::array<vx_program_binding*, 3> attributes{};
    std::array<vx_program_binding*, 12> uniforms{};
};
