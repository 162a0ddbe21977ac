/*
 * Renders the displaced sea surface into depth and colour outputs. bind uploads the view, the wave
 * texture and the wave state once, and draw then needs only a world matrix; it returns early if
 * bind did not begin the material.
 */
#include "render/materials/c_material_depth_ocean.h"

void c_material_depth_ocean::init(vx_resource_manager& manager, bool full)
{
    program = material_create_program(manager, full ? "depth_ocean" : "depth_ocean_cheap");
    material_register_attributes(*program, attribute_names, attributes);
    material_register_uniforms(*program, uniform_names, uniforms);
    // The second argument is the velocity switch, held at false here.
    material_add_gbuffer_outputs(*program, false);
}

void c_material_depth_ocean::bind(const vx_camera& camera, const vx_vec3& position,
                                  const vx_resource_texture* wave_texture, const material_wave& wave,
                                  const vx_vec3d& offset) const
{
    if (!begin())
    {
        return;
    }
    material_upload::matrix(uniforms[mat_view_proj], camera.view_projection);
    // The parameter is called position because one named camera_position would hide the enumerator
    // used as the index.
    material_upload::vec3(uniforms[camera_position], position);
    // Tells the shader whether a wave texture was given; the helper below is called in either
    // case, with a null pointer when there is none.
    material_upload::boolean(uniforms[is_scale_height], wave_texture != nullptr);
    material_bind_wave_texture(uniforms[texture_wave_height_scale], uniforms[world_to_texture_scale],
                               uniforms[world_offset], wave_texture, offset);
    material_upload_wave(
        {uniforms[wave_timer], uniforms[wave_origin], uniforms[wave_magnitude], uniforms[whirlpool_factor]},
        wave);
}

void c_material_depth_ocean::draw(const vx_resource_geometry& geometry, const vx_mat4& world) const
{
    if (!began())
    {
        return;
    }
    material_upload::matrix(uniforms[mat_world], world);
    material_draw_range(geometry, 0, 0, material_layouts::pos_uv_normal_32,
                        {{attributes[0], e_vertex_role::position}});
}
