/*
 * Each shape is passed on to the platform together with the stored camera, and nothing is queued
 * or batched here. The filled triangle is the exception: its corners are transformed here and
 * handed to a free function, with blending switched round the call. The remaining methods change
 * render state that outlasts them, so a caller sets it before the shapes it concerns and sets it
 * again when done.
 */
#include "render/debug/c_platform_debug_drawer.h"

#include "engine/platform/gpu/gl.h"
#include "engine/platform/root/vx_platform_api.h"

c_platform_debug_drawer::c_platform_debug_drawer(vx_platform_api& platform, const vx_camera& camera)
    : m_platform(platform), m_camera(camera)
{
}

void c_platform_debug_drawer::draw_quad(const vx_mat4d& transform, const vx_vec3d& a, const vx_vec3d& b,
                                        const vx_vec3d& c, const vx_vec3d& d, const vx_color& colour)
{
    m_platform.draw_quad(m_camera, transform, a, b, c, d, colour);
}

void c_platform_debug_drawer::draw_box_min_max(const vx_mat4d& transform, const vx_vec3d& min,
                                               const vx_vec3d& max, const vx_color& colour)
{
    m_platform.draw_box_min_max(m_camera, transform, min, max, colour);
}

void c_platform_debug_drawer::draw_box_min_max_filled(const vx_mat4d& transform, const vx_vec3d& min,
                                                      const vx_vec3d& max, const vx_color& colour)
{
    m_platform.draw_box_min_max_filled(m_camera, transform, min, max, colour);
}

void c_platform_debug_drawer::draw_line(const vx_mat4d& transform, const vx_vec3d& a, const vx_vec3d& b,
                                        const vx_color& colour)
{
    // The points are local to `transform`, hence the platform's transformed variant; its plain
    // draw_line takes no matrix.
    m_platform.draw_line_transformed(m_camera, transform, a, b, colour);
}

void c_platform_debug_drawer::draw_triangle_filled(const vx_mat4d& transform, const vx_vec3d& a,
                                                   const vx_vec3d& b, const vx_vec3d& c,
                                                   const vx_color& colour)
{
    // A translucent fill blends by its alpha; the blend state goes back afterwards.
    const bool blended = colour.a < 255;
    // Alpha 255 skips both blocks, so an opaque triangle leaves the blend state alone; 254 already
    // counts as translucent.
    if (blended)
    {
        vx_platform_api::set_blend(true);
        vx_platform_api::set_blend_func(6, 8);
    }
    // The immediate triangle takes no matrix, so the corners go through the transform first, in
    // the same order to keep their winding.
    draw_triangle_immediate(transform.transform_point(a), transform.transform_point(b),
                            transform.transform_point(c), m_camera, colour);
    if (blended)
    {
        vx_platform_api::set_blend(false);
    }
}

void c_platform_debug_drawer::draw_cylinder(const vx_mat4d& transform, float radius, float height,
                                            std::uint32_t segments, const vx_color& colour)
{
    m_platform.draw_cylinder(m_camera, transform, radius, height, segments, colour);
}

void c_platform_debug_drawer::draw_sphere(const vx_mat4d& transform, float radius, std::uint32_t rings,
                                          std::uint32_t segments, const vx_color& colour)
{
    m_platform.draw_sphere(m_camera, transform, radius, rings, segments, colour);
}

void c_platform_debug_drawer::clear_depth()
{
    // A GL clear obeys the depth mask: with depth writes off it would leave the buffer as it was.
    // The mask therefore goes on first, and it stays on after the call.
    const vx_gl_table& g = gl();
    g.depth_mask(gl_const::true_value);
    g.clear(gl_const::depth_buffer_bit);
}

void c_platform_debug_drawer::set_depth_state(bool test, bool write)
{
    vx_platform_api::set_depth(test, write);
}

void c_platform_debug_drawer::set_polygon_offset(bool on, float factor, float units)
{
    // Factor and units are stored even when `on` is false; GL ignores them until the fill offset
    // is enabled.
    vx_platform_api::set_polygon_offset_fill(on);
    vx_platform_api::set_polygon_offset(factor, units);
}

void c_platform_debug_drawer::set_face_culling(bool on)
{
    // The culled face is chosen before the switch, so enabling doesn't depend on a face selected
    // elsewhere.
    vx_platform_api::set_cull_face(1);
    vx_platform_api::set_culling(on);
}
