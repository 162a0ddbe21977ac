/*
 * Draws skinned meshes: init builds the program, bind uploads the camera's matrices, and draw adds
 * the object's values and both bone palettes. The bone count is settled before the first upload,
 * so a rejected palette leaves the program's uniforms as they were. Slots follow the header's name
 * array, not the order of the uploads.
 */
#include "render/materials/c_material_opaque_anim.h"

#include "render/materials/material_bones.h"

void c_material_opaque_anim::init(vx_resource_manager& manager,
                                  const c_persistent_data_graphics::data& settings)
{
    velocity_enabled = opaque_family_init(*this, manager, "opaque_anim", attribute_names, attributes,
                                          uniform_names, uniforms, settings, {});
}

void c_material_opaque_anim::bind(const vx_camera& camera, const vx_mat4& previous, const vx_mat4& next) const
{
    (void)opaque_family_bind(*this, uniforms, camera, previous, next);
}

void c_material_opaque_anim::draw(const vx_resource_geometry& geometry, std::uint32_t first,
                                  std::uint32_t count, const vx_mat4& world, const vx_mat4& world_previous,
                                  const vx_mat4& world_next, float light_factor, bool override_colour,
                                  std::uint32_t colour, bool preview, const vx_mat4* bones,
                                  const vx_mat4* bones_previous, std::uint32_t bone_count, float blend_factor,
                                  std::int32_t bone_clip_index, float bone_clip_weight) const
{
    // The optional separates two cases: no value means the palettes cannot be used and the draw is
    // dropped, while a value of 0 passes the test below and the mesh is still drawn.
    const std::optional<std::uint32_t> palette = material_bone_count(bones, bones_previous, bone_count);
    if (!began() || !palette)
    {
        return;
    }
    opaque_family_worlds(uniforms, world, world_previous, world_next);
    material_upload::boolean(uniforms[7], override_colour);
    material_upload::colour_word(uniforms[6], colour);
    material_upload::boolean(uniforms[8], preview);
    material_upload::scalar(uniforms[14], light_factor);
    // Takes the checked count, not the raw bone_count, so the upload stays within what was
    // accepted above.
    material_upload_bones(uniforms[9], uniforms[10], bones, bones_previous, *palette);
    material_upload::scalar(uniforms[11], blend_factor);
    material_upload::integer(uniforms[12], bone_clip_index);
    material_upload::scalar(uniforms[13], bone_clip_weight);
    // The layout has to match the mesh's real vertex format, since it gives the stride and offsets
    // for the four roles. A mesh without bone weights must not be passed here.
    material_draw_range(geometry, first, count, material_layouts::skinned_52,
                        {{attributes[0], e_vertex_role::position},
                         {attributes[1], e_vertex_role::colour},
                         {attributes[2], e_vertex_role::normal},
                         {attributes[3], e_vertex_role::bone_weights}});
}
