/*
 * Draws a shockwave mesh: init builds the program, bind uploads the camera's values, and draw adds
 * the world matrix and intensity for one sphere. Several spheres can share a bind.
 */
#include "render/materials/c_material_shockwave.h"

#include "render/materials/blended_draws.h"

void c_material_shockwave::init(vx_resource_manager& manager)
{
    program = material_create_program(manager, "shockwave");
    material_register_attributes(*program, attribute_names, attributes);
    material_register_uniforms(*program, uniform_names, uniforms);
}

void c_material_shockwave::bind(const vx_camera& camera) const
{
    if (begin())
    {
        material_upload::matrix(uniforms[1], camera.view);
        material_upload::matrix(uniforms[2], camera.view_projection);
        material_upload::vec3d(uniforms[3], camera.transform.translation());
    }
}

void c_material_shockwave::draw(const vx_resource_geometry& geometry, const vx_mat4& world,
                                float intensity) const
{
    // The range 0, 0 means the whole mesh, so a count of 0 here means there is nothing to draw,
    // and the uploads are skipped.
    if (!began() || material_range_count(geometry, 0, 0) == 0)
    {
        return;
    }
    material_upload::matrix(uniforms[0], world);
    material_upload::scalar(uniforms[4], blended_finite(intensity));
    // Normals are fed and vertex colours are not.
    material_draw_range(geometry, 0, 0, material_layouts::pos_clr_normal_28,
                        {{attributes[0], e_vertex_role::position}, {attributes[1], e_vertex_role::normal}});
}
