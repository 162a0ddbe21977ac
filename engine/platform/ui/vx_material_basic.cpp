/*
 * Draws indexed triangles with a colour per vertex, scaled by an alpha and a multiply colour.
 * Loading obtains the program and registers its inputs; the two public draws take buffer names and
 * an index count from their different geometry sources and share one private draw. That draw sets
 * the per-object uniforms but not the view projection, and relies on the program being in use with
 * its attribute arrays enabled.
 */
#include "engine/platform/ui/vx_material_basic.h"

void vx_material_basic::load(vx_resource_manager& manager)
{
    // Comes first because the registrations below go through the program pointer.
    program = manager.create_program(1, "shaders/basic_shader_color");
    m_position = add_attribute("vertexPosition_in");
    m_colour = add_attribute("vertexColor_in");
    m_view_projection = program->add_uniform("mat_view_proj");
    m_world = program->add_uniform("mat_world");
    m_alpha = program->add_uniform("alpha");
    m_multiply_colour = program->add_uniform("multiply_color");
}

void vx_material_basic::draw_drawable(const vx_drawable_geometry<vx_vf_pos_clr>& drawable,
                                      const vx_mat4& world, float alpha, std::uint32_t multiply_colour) const
{
    // Geometry lacking either buffer is skipped before any GL call.
    if (drawable.vertex_buffer == nullptr || drawable.index_buffer == nullptr)
    {
        return;
    }
    draw(drawable.vertex_buffer->name(), drawable.index_buffer->name(), drawable.index_buffer->count(), world,
         alpha, multiply_colour);
}

void vx_material_basic::draw_geometry(const vx_resource_geometry& geometry, const vx_mat4& world, float alpha,
                                      std::uint32_t multiply_colour) const
{
    draw(geometry.vertex_buffer_name(), geometry.index_buffer_name(), geometry.uploaded_index_count(), world,
         alpha, multiply_colour);
}

void vx_material_basic::draw(gl_uint vertices, gl_uint indices, std::uint32_t index_count,
                             const vx_mat4& world, float alpha, std::uint32_t multiply_colour) const
{
    const vx_gl_table& g = gl();
    material_gl::set_matrix(m_world, world);
    material_gl::set_float(m_alpha, alpha);
    material_gl::set_colour(m_multiply_colour, multiply_colour);
    g.bind_buffer(gl_const::array_buffer, vertices);
    g.bind_buffer(gl_const::element_array_buffer, indices);
    // A vertex is 16 bytes: three position floats in bytes 0 to 11, then four colour bytes at 12,
    // normalised so that 255 reads as 1.
    material_gl::attribute(m_position, 3, gl_const::float_type, false, 16, 0);
    material_gl::attribute(m_colour, 4, gl_const::unsigned_byte, true, 16, 12);
    // With an element buffer bound, the null pointer means offset 0 in it. Indices are 16-bit, so
    // one draw can address vertices 0 to 65535.
    g.draw_elements(gl_const::triangles, static_cast<gl_sizei>(index_count), gl_const::unsigned_short,
                    nullptr);
    g.bind_buffer(gl_const::array_buffer, 0);
    g.bind_buffer(gl_const::element_array_buffer, 0);
}
