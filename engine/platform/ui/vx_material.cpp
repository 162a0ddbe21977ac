/*
 * Brackets drawing with a shader program and sends uniforms and vertex layouts to GL. Starting a
 * pass selects the program and enables its attribute arrays; ending it disables them and selects
 * no program, so the next material does not inherit enabled arrays. The helpers skip a binding
 * that is null or has a negative location, so a shader may lack an input. The uniform helpers
 * write to the program in use, so they belong between begin and end.
 */
#include "engine/platform/ui/vx_material.h"

#include <cmath>

void vx_material::begin_program(const vx_camera& camera, const vx_program_binding* view_projection) const
{
    const vx_gl_table& g = gl();
    g.use_program(program != nullptr ? program->program() : 0);
    for (std::uint32_t i = 0; i < m_attribute_count; ++i)
    {
        if (m_attributes[i] != nullptr && m_attributes[i]->location >= 0)
        {
            g.enable_vertex_attrib_array(static_cast<gl_uint>(m_attributes[i]->location));
        }
    }
    // Must follow use_program, since GL writes a uniform into the program currently in use.
    material_gl::set_matrix(view_projection, camera.view_projection);
}

bool vx_material::begin() const
{
    // Stored before the early return, so a failed begin also clears the flag left by an earlier
    // success.
    m_began = program != nullptr && program->usable();
    if (!m_began)
    {
        return false;
    }
    const vx_gl_table& g = gl();
    g.use_program(program->program());
    for (std::uint32_t i = 0; i < program->attribute_count(); ++i)
    {
        if (program->attribute(i).location >= 0)
        {
            g.enable_vertex_attrib_array(static_cast<gl_uint>(program->attribute(i).location));
        }
    }
    return true;
}

void vx_material::end() const
{
    const vx_gl_table& g = gl();
    if (program != nullptr)
    {
        // Walks the program's own list rather than m_attributes, so attributes beyond
        // max_attributes are disabled too.
        for (std::uint32_t i = 0; i < program->attribute_count(); ++i)
        {
            if (program->attribute(i).location >= 0)
            {
                g.disable_vertex_attrib_array(static_cast<gl_uint>(program->attribute(i).location));
            }
        }
    }
    g.use_program(0);
    m_began = false;
}

void vx_material::end_textured() const
{
    end();
    const vx_gl_table& g = gl();
    g.active_texture(gl_const::texture0);
    g.bind_texture(gl_const::texture_2d, 0);
}

void vx_material::bind_sampler(const vx_program_binding* sampler, std::int32_t unit, gl_uint texture)
{
    // A unit outside 0 to 10 is unit 0 for the sampler and the binding alike.
    const std::int32_t used = unit >= 0 && unit <= 10 ? unit : 0;
    const vx_gl_table& g = gl();
    if (sampler != nullptr && sampler->location >= 0)
    {
        // A sampler uniform holds the unit's index, not the texture name: unit 3 sends 3, while 12
        // or -1 sends 0.
        g.uniform_1i(sampler->location, used);
    }
    g.active_texture(gl_texture_unit(used));
    g.bind_texture(gl_const::texture_2d, texture);
}

// The program must be set before this is called. An attribute beyond the fourth is still
// registered and returned, but begin_program will not enable it.
vx_program_binding* vx_material::add_attribute(const char* name)
{
    vx_program_binding* binding = program->add_attribute(name);
    if (m_attribute_count < max_attributes)
    {
        m_attributes[m_attribute_count++] = binding;
    }
    return binding;
}

namespace material_gl
{

void set_matrix(const vx_program_binding* binding, const vx_mat4& matrix)
{
    if (binding != nullptr && binding->location >= 0)
    {
        gl().uniform_matrix_4fv(binding->location, 1, gl_const::false_value, matrix.m);
    }
}

void set_colour(const vx_program_binding* binding, std::uint32_t colour)
{
    if (binding != nullptr && binding->location >= 0)
    {
        // 0x80FF0000 gives red 0, green 0, blue 1 and alpha 128 / 255, about 0.5.
        gl().uniform_4f(binding->location, static_cast<float>(colour & 0xFFu) / 255.0f,
                        static_cast<float>(colour >> 8 & 0xFFu) / 255.0f,
                        static_cast<float>(colour >> 16 & 0xFFu) / 255.0f,
                        static_cast<float>(colour >> 24 & 0xFFu) / 255.0f);
    }
}

void set_float(const vx_program_binding* binding, float value)
{
    if (binding != nullptr && binding->location >= 0)
    {
        gl().uniform_1f(binding->location, value);
    }
}

void attribute(const vx_program_binding* binding, std::int32_t size, std::uint32_t type, bool normalised,
               std::int32_t stride, std::uintptr_t offset)
{
    if (binding != nullptr && binding->location >= 0)
    {
        // GL ties the pointer to the buffer bound to array_buffer at this moment, so the caller
        // binds the vertex buffer first; the offset is counted from that buffer's start.
        gl().vertex_attrib_pointer(static_cast<gl_uint>(binding->location), size, type,
                                   normalised ? gl_const::true_value : gl_const::false_value, stride,
                                   reinterpret_cast<const void*>(offset));
    }
}

std::uint8_t quad_alpha(std::uint8_t alpha, float opacity)
{
    const double product = std::trunc(static_cast<double>(alpha) * static_cast<double>(opacity));
    // The limit lies just under 2^63, about 9.22e18, so the cast below stays in range. NaN and
    // infinity are caught by the first test.
    if (!std::isfinite(product) || std::fabs(product) >= 9.0e18)
    {
        return 0;
    }
    return static_cast<std::uint8_t>(static_cast<std::int64_t>(product) & 0xFF);
}

} // namespace material_gl
