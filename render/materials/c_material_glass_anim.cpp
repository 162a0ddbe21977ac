/*
 * Draws skinned glass: bind sets the camera, sky, fog and water state for a pass, and draw adds
 * the world matrix, colour and bone palettes of one object. Both steps can refuse. bind reports
 * failure by its result and through the began state, which draw checks, so a caller that ignores
 * the result still gets no draw.
 */
#include "render/materials/c_material_glass_anim.h"

#include "render/materials/material_bones.h"

void c_material_glass_anim::init(vx_resource_manager& manager)
{
    // The "CLIP_PLANE" define below needs the program this creates, as do both registrations.
    program = material_create_program(manager, "glass_anim");
    material_register_attributes(*program, attribute_names, attributes);
    material_register_uniforms(*program, uniform_names, uniforms);
    program->add_fragment_define("CLIP_PLANE", "0");
}

bool c_material_glass_anim::bind(float screen_width, float screen_height, const vx_camera& camera,
                                 const vx_vec3& sky_up, const vx_vec3& sky_down, float fog_density,
                                 bool underwater, const vx_resource_target* water_depth) const
{
    if (water_depth == nullptr)
    {
        // Clears the state an earlier successful bind may have left; otherwise the following draws
        // would go on with that bind's uniforms and textures.
        m_began = false;
        return false;
    }
    if (!begin())
    {
        return false;
    }
    material_upload::matrix(uniforms[1], camera.view_projection);
    material_upload::vec3d(uniforms[2], camera.transform.translation());
    material_upload::vec3(uniforms[4], sky_up);
    material_upload::vec3(uniforms[5], sky_down);
    material_upload::rand_offset(uniforms[7]);
    material_upload::scalar(uniforms[6], fog_density);
    // Needs no null test, since the early return above has ruled out a missing target.
    bind_sampler(uniforms[9], 0, water_depth->depth().texture);
    material_upload::vec2(uniforms[8], screen_width, screen_height);
    material_upload::boolean(uniforms[10], underwater);
    // Inverts the same matrix that went to uniform 1, so the two stay a matching pair.
    material_upload::matrix(uniforms[11], material_inverse(camera.view_projection));
    return true;
}

void c_material_glass_anim::draw(const vx_resource_geometry& geometry, std::uint32_t first,
                                 std::uint32_t count, const vx_mat4& world, std::uint32_t colour,
                                 const vx_mat4* bones, const vx_mat4* bones_previous,
                                 std::uint32_t bone_count, float blend_factor, std::int32_t bone_clip_index,
                                 float bone_clip_weight) const
{
    // Yields the number of bones to upload, or nothing when the palette arguments are unusable. It
    // is an optional because a count of zero and a refusal are different results; it is
    // dereferenced only after the test below.
    const std::optional<std::uint32_t> palette = material_bone_count(bones, bones_previous, bone_count);
    if (!began() || !palette)
    {
        return;
    }
    material_upload::matrix(uniforms[0], world);
    material_upload::colour_word(uniforms[3], colour);
    // Current and previous palettes go up together with one count, so both need at least that many
    // matrices.
    material_upload_bones(uniforms[12], uniforms[13], bones, bones_previous, *palette);
    material_upload::scalar(uniforms[14], blend_factor);
    material_upload::integer(uniforms[15], bone_clip_index);
    material_upload::scalar(uniforms[16], bone_clip_weight);
    material_draw_range(geometry, first, count, material_layouts::skinned_52,
                        {{attributes[0], e_vertex_role::position},
                         {attributes[1], e_vertex_role::colour},
                         {attributes[2], e_vertex_role::normal},
                         {attributes[3], e_vertex_role::bone_weights}});
}
