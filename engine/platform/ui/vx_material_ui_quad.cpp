#include "engine/platform/ui/vx_material_ui_quad.h"

#include <algorithm>
#include <iterator>
#include <span>

void vx_material_ui_quad::load(vx_resource_manager& manager,
                               vx_resource_buffer_vertex_type<vx_vf_pos_uv>* quad)
{
    quad_buffer = quad;
    program = manager.create_program(1, "shaders/ui_quad_templated");
    m_position = add_attribute("vertexPosition_in");
    m_view_projection = program->add_uniform("mat_view_proj");
    m_world = program->add_uniform("mat_world");
    m_quad_colour = program->add_uniform("quad_color");
}

void vx_material_ui_quad::draw_quad(const vx_mat4& world, std::uint32_t colour, float opacity) const
{
    const vx_gl_table& g = gl();
    material_gl::set_matrix(m_world, world);
    const std::uint32_t alpha = material_gl::quad_alpha(static_cast<std::uint8_t>(colour >> 24), opacity);
    material_gl::set_colour(m_quad_colour, (colour & 0x00FFFFFFu) | alpha << 24);
    g.bind_buffer(gl_const::array_buffer, quad_buffer != nullptr ? quad_buffer->name() : 0);
    material_gl::attribute(m_position, 3, gl_const::float_type, false, 20, 0);
    g.draw_arrays(gl_const::triangle_fan, 0, 4);
    g.bind_buffer(gl_const::array_buffer, 0);
}

vx_resource_buffer_vertex_type<vx_vf_pos_uv>*
vx_material_ui_quad::create_unit_quad(vx_resource_manager& manager)
{
    vx_resource_buffer_vertex_type<vx_vf_pos_uv>* quad = manager.create_quad_vertex_buffer();
    const vx_vf_pos_uv corners[4] = {
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f}},
        {{0.0f, 1.0f, 0.0f}, {0.0f, 1.0f}},
        {{1.0f, 1.0f, 0.0f}, {1.0f, 1.0f}},
        {{1.0f, 0.0f, 0.0f}, {1.0f, 0.0f}},
    };
    std::span<vx_vf_pos_uv> vertices = quad->vertices();
    std::copy(std::begin(corners), std::end(corners), vertices.begin());
    return quad;
}
