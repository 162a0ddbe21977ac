/*
 * Runs a depth-only program in two steps: bind begins the material and uploads the view-projection
 * once, then each draw uploads its own world matrix and issues triangles. Both draw methods test
 * began() first and do nothing when it is false, so a bind has to succeed before them. Many draws
 * can follow one bind, since only the world matrix changes between them.
 */
#include "render/materials/c_material_depth.h"

void c_material_depth::init(vx_resource_manager& manager, bool full)
{
    program = material_create_program(manager, full ? "depth" : "depth_cheap");
    material_register_attributes(*program, attribute_names, attributes);
    material_register_uniforms(*program, uniform_names, uniforms);
}

void c_material_depth::bind(const vx_mat4& view_projection) const
{
    if (begin())
    {
        material_upload::matrix(uniforms[0], view_projection);
    }
}

void c_material_depth::draw(const vx_resource_geometry& geometry, std::uint32_t first, std::uint32_t count,
                            const vx_mat4& world) const
{
    if (!began())
    {
        return;
    }
    material_upload::matrix(uniforms[1], world);
    material_draw_range(geometry, first, count, material_layouts::pos_clr_normal_28,
                        {{attributes[0], e_vertex_role::position}});
}

void c_material_depth::draw_quad(const vx_resource_buffer_vertex& vertices,
                                 const vx_resource_buffer_index& indices, const vx_mat4& world) const
{
    // All the refusals come before the first upload or buffer binding. With 5 uploaded indices the
    // second triangle would be incomplete, so nothing is drawn.
    if (!began() || indices.uploaded_count() < 6 || vertices.name() == 0)
    {
        return;
    }
    material_upload::matrix(uniforms[1], world);
    const vx_gl_table& g = gl();
    g.bind_buffer(gl_const::array_buffer, vertices.name());
    g.bind_buffer(gl_const::element_array_buffer, indices.name());
    material_point_attributes(material_layouts::pos_clr_normal_28,
                              {{attributes[0], e_vertex_role::position}});
    // The null pointer means byte offset 0 in the bound element buffer, so the index buffer must
    // stay bound until this call.
    g.draw_elements(gl_const::triangles, 6, gl_const::unsigned_short, nullptr);
    g.bind_buffer(gl_const::array_buffer, 0);
    g.bind_buffer(gl_const::element_array_buffer, 0);
}
