/*
 * Draws a small indexed geometry directly through the current GL table and prepares values for
 * material uniforms. The draw touches only buffers, attribute pointers and the draw call, so the
 * caller binds the program and sets its uniforms first.
 */
#include "render/materials/blended_draws.h"

#include <cmath>

float blended_finite(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

void blended_upload_clip_plane(const vx_program_binding* handle, const vx_plane& plane)
{
    material_upload::vec4(handle, plane.normal.x, plane.normal.y, plane.normal.z,
                          static_cast<float>(plane.distance));
}

void blended_draw_drawable_24(const vx_drawable_geometry<vx_vf_pos_uv_clr>& drawable,
                              const vx_program_binding* position, const vx_program_binding* coord0,
                              const vx_program_binding* colour, bool vertex_first)
{
    // A buffer object may exist while its GL name is still 0, so both are checked; returning here
    // leaves the earlier bindings as they were.
    if (drawable.vertex_buffer == nullptr || drawable.index_buffer == nullptr ||
        drawable.vertex_buffer->name() == 0 || drawable.index_buffer->name() == 0 ||
        drawable.index_buffer->uploaded_count() == 0)
    {
        return;
    }
    const vx_gl_table& g = gl();
    // The vertex buffer has to be bound before the attributes are pointed, because GL records the
    // bound array buffer with each pointer. The null in the draw is then byte offset 0 in the
    // bound index buffer.
    g.bind_buffer(gl_const::array_buffer, drawable.vertex_buffer->name());
    g.bind_buffer(gl_const::element_array_buffer, drawable.index_buffer->name());
    material_point_attributes(
        blended_layouts::pos_clr_uv_24,
        {{position, e_vertex_role::position}, {coord0, e_vertex_role::uv}, {colour, e_vertex_role::colour}});
    g.draw_elements(gl_const::triangles, static_cast<gl_sizei>(drawable.index_buffer->uploaded_count()),
                    gl_const::unsigned_short, nullptr);
    if (vertex_first)
    {
        g.bind_buffer(gl_const::array_buffer, 0);
        g.bind_buffer(gl_const::element_array_buffer, 0);
    }
    else
    {
        g.bind_buffer(gl_const::element_array_buffer, 0);
        g.bind_buffer(gl_const::array_buffer, 0);
    }
}
