#include "engine/platform/ui/vx_material_ui_quad_texture.h"

void vx_material_ui_quad_texture::load(vx_resource_manager& manager,
                                       vx_resource_buffer_vertex_type<vx_vf_pos_uv>* quad)
{
    quad_buffer = quad;
    program = manager.create_program(1, "shaders/ui_quad_texture_templated");
    m_position = add_attribute("vertexPosition_in");
    m_uv = add_attribute("vertexCoord0_in");
    m_view_projection = program->add_uniform("mat_view_proj");
    m_world = program->add_uniform("mat_world");
    m_texture = program->add_uniform("textureDiffuse");
    m_quad_colour = program->add_uniform("quad_color");
    m_uv_coords = program->add_uniform("uv_coords");
}

void vx_material_ui_quad_texture::begin(const vx_camera& camera) const
{
    begin_program(camera, m_view_projection);
    if (m_texture != nullptr && m_texture->location >= 0)
    {
        gl().uniform_1i(m_texture->location, 0);
    }
}

void vx_material_ui_quad_texture::draw_quad(const vx_mat4& world, const vx_resource_texture& texture,
                                            const std::array<float, 4>& uv, std::uint32_t colour,
                                            float opacity) const
{
    draw(world, texture.name(), uv, colour, opacity);
}

void vx_material_ui_quad_texture::draw_quad_target(const vx_mat4& world, const vx_resource_target& target,
                                                   const std::array<float, 4>& uv, std::uint32_t colour,
                                                   float opacity) const
{
    draw(world, target.colour().texture, uv, colour, opacity);
}

void vx_material_ui_quad_texture::draw(const vx_mat4& world, gl_uint texture, const std::array<float, 4>& uv,
                                       std::uint32_t colour, float opacity) const
{
    const vx_gl_table& g = gl();
    g.active_texture(gl_const::texture0);
    g.bind_texture(gl_const::texture_2d, texture);
    material_gl::set_matrix(m_world, world);
    const std::uint32_t alpha = material_gl::quad_alpha(static_cast<std::uint8_t>(colour >> 24), opacity);
    material_gl::set_colour(m_quad_colour, (colour & 0x00FFFFFFu) | alpha << 24);
    if (m_uv_coords != nullptr && m_uv_coords->location >= 0)
    {
        g.uniform_4f(m_uv_coords->location, uv[0], uv[1], uv[2], uv[3]);
    }
    g.bind_buffer(gl_const::array_buffer, quad_buffer != nullptr ? quad_buffer->name() : 0);
    material_gl::attribute(m_position, 3, gl_const::float_type, false, 20, 0);
    material_gl::attribute(m_uv, 2, gl_const::float_type, false, 20, 12);
    g.draw_arrays(gl_const::triangle_fan, 0, 4);
    g.bind_buffer(gl_const::array_buffer, 0);
    g.bind_texture(gl_const::texture_2d, 0);
}
