#include "render/materials/c_material_additive_anim.h"

#include "render/materials/material_bones.h"

void c_material_additive_anim::init(vx_resource_manager& manager)
{
    program = material_create_program(manager, "additive_anim");
    material_register_attributes(*program, attribute_names, attributes);
    material_register_uniforms(*program, uniform_names, uniforms);
}

void c_material_additive_anim::bind(const vx_camera& camera, const vx_mat4& previous,
                                    const vx_mat4& next) const
{
    (void)previous;
    if (begin())
    {
        material_upload::matrix(uniforms[1], camera.view_projection);
        material_upload::matrix(uniforms[0], next);
    }
}

void c_material_additive_anim::draw(const vx_resource_geometry& geometry, std::uint32_t first,
                                    std::uint32_t count, const vx_mat4& world, float additive_factor,
                                    bool override_colour, std::uint32_t colour, bool preview,
                                    const vx_mat4* bones, const vx_mat4* bones_previous,
                                    std::uint32_t bone_count, float blend_factor,
                                    std::int32_t bone_clip_index, float bone_clip_weight) const
{
    const std::optional<std::uint32_t> palette = material_bone_count(bones, bones_previous, bone_count);
    if (!began() || !palette)
    {
        return;
    }
    material_upload::matrix(uniforms[2], world);
    material_upload::boolean(uniforms[4], override_colour);
    material_upload::colour_word(uniforms[3], colour);
    material_upload::boolean(uniforms[5], preview);
    material_upload::scalar(uniforms[11], additive_factor);
    material_upload_bones(uniforms[6], uniforms[7], bones, bones_previous, *palette);
    material_upload::scalar(uniforms[8], blend_factor);
    material_upload::integer(uniforms[9], bone_clip_index);
    material_upload::scalar(uniforms[10], bone_clip_weight);
    material_draw_range(geometry, first, count, material_layouts::skinned_52,
                        {{attributes[0], e_vertex_role::position},
                         {attributes[1], e_vertex_role::colour},
                         {attributes[2], e_vertex_role::bone_weights}});
}
