/*
 * Draws vertex-coloured meshes tinted by one colour. init is a method, while binding and drawing
 * are free functions that reach the material's public binding arrays. The bind function sets what
 * a group of meshes shares, namely camera, lighting switch and fade distances; the draw function
 * sets world matrix and colour for one mesh.
 */
#include "render/materials/c_material_opaque_solid_color.h"

void c_material_opaque_solid_color::init(vx_resource_manager& manager)
{
    program = material_create_program(manager, "opaque_solid_color");
    material_register_attributes(*program, attribute_names, attributes);
    material_register_uniforms(*program, uniform_names, uniforms);
}

void material_vertex_colour_bind(const c_material_opaque_solid_color& material, const vx_camera& camera,
                                 bool lit, float fade_start, float fade_end)
{
    if (!material.begin())
    {
        return;
    }
    material_upload::matrix(material.uniforms[0], camera.view_projection);
    material_upload::vec3d(material.uniforms[3], camera.transform.translation());
    // Inverted because the uniform is the "off" switch: lit = true uploads 0.
    material_upload::boolean(material.uniforms[6], !lit);
    material_upload::scalar(material.uniforms[4], fade_start);
    material_upload::scalar(material.uniforms[5], fade_end);
}

void material_vertex_colour_draw(const c_material_opaque_solid_color& material,
                                 const vx_resource_geometry& geometry, const vx_mat4& world,
                                 const vx_vec4& colour)
{
    if (!material.began())
    {
        return;
    }
    material_upload::matrix(material.uniforms[1], world);
    material_upload::vec4(material.uniforms[2], colour.x, colour.y, colour.z, colour.w);
    // First 0 with count 0 selects the whole mesh. The layout also has a normal, which gets no
    // attribute here.
    material_draw_range(
        geometry, 0, 0, material_layouts::pos_clr_normal_28,
        {{material.attributes[0], e_vertex_role::position}, {material.attributes[1], e_vertex_role::colour}});
}
