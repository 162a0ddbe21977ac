/*
 * Builds and tears down the platform root and forwards its window, input and render-state calls.
 * Sizes and joysticks come from the window layer passed to the constructor; its address is kept,
 * so the layer must outlive the platform. The render-state wrappers use no members: they translate
 * small integer kinds into GL values and pass them to the GL seam.
 */
#include "engine/platform/root/vx_platform_api.h"

#include "engine/core/file_lock.h"
#include "engine/platform/http/vx_http_queue.h"
#include "engine/platform/root/gl_state.h"
#include "engine/platform/root/physics_memory_hooks.h"

#include <algorithm>
#include <cassert>

namespace
{

std::uint32_t at_least_one(std::int32_t value)
{
    // Clamps before the cast, so -5 becomes 1 and not 4294967291. This also keeps the divisor of
    // the aspect ratio from being zero.
    return static_cast<std::uint32_t>(std::max(value, 1));
}

gl_enum face_to_gl(std::int32_t face)
{
    // Face 0 gives front, 1 gives back, and a value such as 2 gives none, which callers test for
    // and then skip the GL call.
    return face == 0 ? gl_const::front : face == 1 ? gl_const::back : gl_const::none;
}

} // namespace

vx_platform_api::physics_hooks::physics_hooks()
{
    install_physics_memory_hooks();
}

// The leading :: selects the process-wide function, since a plain file_lock would name this
// class's accessor. The worker is constructed in place inside its optional.
vx_platform_api::vx_platform_api(vx_window_layer& window_layer)
    : m_window_layer(&window_layer), m_file_lock(::file_lock()),
      m_http_worker(std::in_place, http_worker_name)
{
    const std::span<vx_vf_pos> line = m_line_vertex_buffer.vertices();
    line[0].position = {0.0f, 0.0f, 0.0f};
    line[1].position = {1.0f, 1.0f, 1.0f};
}

vx_platform_api::~vx_platform_api()
{
    destroy_members();
}

void vx_platform_api::destroy_members()
{
    // Each step leaves an empty state behind, so a second run finds empty queues, reset audio and
    // an optional without a worker.
    m_input.clear_event_queues();
    m_audio_state.reset();
    m_http_worker.reset();
}

vx_worker_thread& vx_platform_api::http_worker()
{
    // Code that may run after teardown has to ask has_http_worker() first: the assert is gone when
    // NDEBUG is defined, and an empty optional must not be dereferenced.
    assert(m_http_worker.has_value());
    return *m_http_worker;
}

void vx_platform_api::poll_joysticks()
{
    m_input.poll_joysticks(*m_window_layer);
}

void vx_platform_api::get_window_size()
{
    const vx_window_extent window = m_window_layer->window_size(m_window);
    const vx_window_extent framebuffer = m_window_layer->framebuffer_size(m_window);
    // cmp_equal compares signed with unsigned by value, so -1 does not match 4294967295. A
    // reported 0 differs from a stored 1 and takes the long way, which stores 1 again.
    if (std::cmp_equal(window.width, m_width) && std::cmp_equal(window.height, m_height) &&
        std::cmp_equal(framebuffer.width, m_framebuffer_width) &&
        std::cmp_equal(framebuffer.height, m_framebuffer_height))
    {
        return;
    }
    m_width = at_least_one(window.width);
    m_height = at_least_one(window.height);
    m_framebuffer_width = at_least_one(framebuffer.width);
    m_framebuffer_height = at_least_one(framebuffer.height);
    // Uses the clamped window size, not the framebuffer's: 1280 by 720 gives about 1.78, and 0 by
    // 0 gives 1.
    m_aspect_ratio = static_cast<float>(m_width) / static_cast<float>(m_height);
}

void vx_platform_api::poll_events()
{
    m_window_layer->process_events();
    // Reads just the slots marked present by the last poll_joysticks; presence is not refreshed
    // here.
    m_input.poll_joystick_inputs(*m_window_layer);
}

void vx_platform_api::set_cull_face(std::int32_t face)
{
    const gl_enum mode = face_to_gl(face);
    if (mode != gl_const::none)
    {
        gl().cull_face(mode);
    }
}

void vx_platform_api::set_culling(bool on)
{
    gl_set_capability(gl_const::cull_face, on);
}

void vx_platform_api::set_depth(bool test, bool write)
{
    gl_set_capability(gl_const::depth_test, test);
    // GL writes depth only while the depth test is enabled, so test off with write on still leaves
    // the depth buffer unchanged.
    gl().depth_mask(write ? 1 : 0);
}

void vx_platform_api::set_depth_func(std::int32_t kind)
{
    gl().depth_func(compare_func_to_gl(kind));
}

void vx_platform_api::set_stencil_test(bool on)
{
    gl_set_capability(gl_const::stencil_test, on);
}

void vx_platform_api::set_stencil_func(std::int32_t kind, std::int32_t reference)
{
    gl().stencil_func(compare_func_to_gl(kind), reference, 255);
}

void vx_platform_api::set_stencil_op(std::int32_t face, std::int32_t, std::int32_t depth_fail,
                                     std::int32_t pass)
{
    const gl_enum gl_face = face_to_gl(face);
    if (gl_face != gl_const::none)
    {
        gl().stencil_op_separate(gl_face, gl_const::keep, stencil_op_to_gl(depth_fail),
                                 stencil_op_to_gl(pass));
    }
}

void vx_platform_api::set_depth_clamp(bool on)
{
    gl_set_capability(gl_const::depth_clamp, on);
}

void vx_platform_api::set_blend(bool on)
{
    gl_set_capability(gl_const::blend, on);
}

void vx_platform_api::set_blend_func(std::int32_t source, std::int32_t destination)
{
    gl().blend_func(blend_factor_to_gl(source), blend_factor_to_gl(destination));
}

void vx_platform_api::set_polygon_offset_fill(bool on)
{
    gl_set_capability(gl_const::polygon_offset_fill, on);
}

void vx_platform_api::set_polygon_offset(float factor, float units)
{
    gl().polygon_offset(factor, units);
}

void clear_color_and_depth(std::uint32_t rgba)
{
    const vx_gl_table& g = gl();
    // Takes one byte and scales it to 0..1: for 0x80FF0000, shift 16 gives 255 / 255 = 1.0 and
    // shift 24 gives 128 / 255, about 0.5.
    const auto channel = [rgba](int shift) { return static_cast<float>((rgba >> shift) & 0xFFu) / 255.0f; };
    // A GL clear obeys the write masks, so they are opened first. They stay open afterwards.
    g.color_mask(1, 1, 1, 1);
    g.depth_mask(1);
    g.clear_color(channel(0), channel(8), channel(16), channel(24));
    g.clear(gl_const::color_buffer_bit | gl_const::depth_buffer_bit);
}
