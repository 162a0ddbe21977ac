/*
 * Draws indexed triangles that combine a texture with a colour per vertex, an alpha and a multiply
 * colour. Loading registers the shader's inputs, begin selects the program and sets the camera
 * matrix and sampler once per pass, and the draws then set world, alpha, colour, texture and
 * buffers per object. Both public draws end in one private draw, which leaves the buffers and the
 * texture unbound.
 */
#include "engine/platform/ui/vx_material_basic_texture.h"

void vx_material_basic_texture::load(vx_resource_manager& manager)
{
    load_program(manager, "shaders/basic_shader_color_texture");
}

// The path is a parameter, so another shader can be loaded as long as it uses the same input
// names.
void vx_material_basic_texture::load_program(vx_resource_manager& manager, const char* path)
{
    program = manager.create_program(1, vx_string(path));
    m_position = add_attribute("vertexPosition_in");
    m_uv = add_attribute("vertexCoord0_in");
    m_colour = add_attribute("vertexColor_in");
    m_view_projection = program->add_uniform("mat_view_proj");
    m_world = program->add_uniform("mat_world");
    m_texture = program->add_uniform("textureDiffuse");
    m_alpha = program->add_uniform("alpha");
    m_multiply_colour = program->add_uniform("multiply_color");
}

void vx_material_basic_texture::begin(const vx_camera& camera) const
{
    begin_program(camera, m_view_projection);
    if (m_texture != nullptr && m_texture->location >= 0)
    {
        // Points the sampler at unit 0, the unit that draw binds its texture to; the two must
        // change together. It comes after begin_program because the uniform goes to the program in
        // use.
        gl().uniform_1i(m_texture->location, 0);
    }
}

void vx_material_basic_texture::draw_drawable(const vx_drawable_geometry<vx_vf_pos_uv_clr>& drawable,
                                              const vx_resource_texture& texture, const vx_mat4& world,
                                              float alpha, std::uint32_t multiply_colour) const
{
    // Checked before the buffers are dereferenced; such a drawable is skipped with no GL state
    // changed.
    if (drawable.vertex_buffer == nullptr || drawable.index_buffer == nullptr)
    {
        return;
    }
    draw(drawable.vertex_buffer->name(), drawable.index_buffer->name(), drawable.index_buffer->count(),
         texture.name(), world, alpha, multiply_colour);
}

void vx_material_basic_texture::draw_geometry(const vx_resource_geometry& geometry,
                                              const vx_resource_texture& texture, const vx_mat4& world,
                                              float alpha, std::uint32_t multiply_colour) const
{
    // Takes the uploaded index count, so the draw covers what the GL buffer holds.
    draw(geometry.vertex_buffer_name(), geometry.index_buffer_name(), geometry.uploaded_index_count(),
         texture.name(), world, alpha, multiply_colour);
}

void vx_material_basic_texture::draw(gl_uint vertices, gl_uint indices, std::uint32_t index_count,
                                     gl_uint texture, const vx_mat4& world, float alpha,
                                     std::uint32_t multiply_colour) const
{
    const vx_gl_table& g = gl();
    material_gl::set_matrix(m_world, world);
    material_gl::set_float(m_alpha, alpha);
    material_gl::set_colour(m_multiply_colour, multiply_colour);
    g.active_texture(gl_const::texture0);
    g.bind_texture(gl_const::texture_2d, texture);
    g.bind_buffer(gl_const::array_buffer, vertices);
    g.bind_buffer(gl_const::element_array_buffer, indices);
    // A vertex is 24 bytes: position in bytes 0 to 11, colour in 12 to 15, texture coordinates in
    // 16 to 23. The calls are not in memory order, so the offsets and not the sequence must match
    // vx_vf_pos_uv_clr.
    material_gl::attribute(m_position, 3, gl_const::float_type, false, 24, 0);
    material_gl::attribute(m_uv, 2, gl_const::float_type, false, 24, 16);
    material_gl::attribute(m_colour, 4, gl_const::unsigned_byte, true, 24, 12);
    g.draw_elements(gl_const::triangles, static_cast<gl_sizei>(index_count), gl_const::unsigned_short,
                    nullptr);
    g.bind_buffer(gl_const::array_buffer, 0);
    g.bind_buffer(gl_const::element_array_buffer, 0);
    // Unit 0 is still active from above, so this clears the same binding that the draw made.
    g.bind_texture(gl_const::texture_2d, 0);
}
