/*
 * Passes collected scenes from the ticking thread to the render thread through three queues that
 * trade places: one being filled, one waiting and one being drawn. Collecting and culling both run
 * outside the lock, which covers just a pointer swap and a flag. The camera travels inside the
 * queue, so the render side never reads the pose that the ticking side is moving.
 */
#include "render/states/c_character_editor_view.h"

#include "engine/platform/gpu/gl.h"
#include "render/collector/render_collect_scene.h"
#include "render/pipeline/view_culling.h"

#include <cmath>
#include <utility>

namespace
{

bool finite(const vx_vec3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The vector must not be zero, as the division would give not-a-number; place_camera checks for
// that before calling.
vx_vec3d unit(const vx_vec3d& v)
{
    const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / length, v.y / length, v.z / length};
}

// The order of the arguments sets the sign. Forward (0, 0, 1) crossed with (0, 1, 0) gives (-1, 0,
// 0) as right, and right crossed with forward gives (0, 1, 0) as up.
vx_vec3d cross(const vx_vec3d& a, const vx_vec3d& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Shift 0 picks the lowest byte. For 0xff646464 that is 0x64 = 100, or about 0.39, and shift 24
// gives 255, or 1.0.
float channel(std::uint32_t colour, int shift)
{
    return static_cast<float>((colour >> shift) & 0xffu) / 255.0f;
}

} // namespace

c_character_editor_view::c_character_editor_view()
    : m_collecting(std::make_unique<c_render_queue>()), m_ready(std::make_unique<c_render_queue>()),
      m_drawn(std::make_unique<c_render_queue>())
{
    // The pose is complete before collect_into reads it below. No scene is set yet, so that call
    // only places the queues, and prepare can run before the first collect.
    m_pose.far_plane = far_plane;
    m_pose.field_of_view = field_of_view;
    m_pose.transform.set_translation({0.0, 0.0, -2.5});
    m_pose.update(1.0f);
    m_camera = m_pose;
    m_frame_camera = m_pose;
    // Until the first collection every queue is placed around the first pose.
    for (c_render_queue* queue : {m_collecting.get(), m_ready.get(), m_drawn.get()})
        collect_into(*queue, {});
}

c_character_editor_view::~c_character_editor_view() = default;

void c_character_editor_view::set_world(c_scene* scene, const c_game_render_assets* assets)
{
    m_scene = scene;
    m_assets = assets;
}

void c_character_editor_view::collect(const vx_vec3d& eye, const vx_vec3d& target)
{
    place_camera(eye, target);
    // Only this side touches m_collecting outside the lock, so a long collection never holds up
    // the render.
    collect_into(*m_collecting, target);
    m_collected_distance = view_distance;
    const std::lock_guard<std::mutex> guard(m_handover);
    // If the render has not taken the waiting queue yet, this swap brings it back to be reset and
    // refilled: the older frame is dropped and the newest wins.
    std::swap(m_collecting, m_ready);
    m_fresh = true;
}

void c_character_editor_view::render(std::int32_t width, std::int32_t height)
{
    const vx_gl_table& g = gl();
    if (width > 0 && height > 0)
        g.viewport(0, 0, width, height);
    g.clear_color(channel(clear_colour, 0), channel(clear_colour, 8), channel(clear_colour, 16),
                  channel(clear_colour, 24));
    g.clear(gl_const::color_buffer_bit | gl_const::depth_buffer_bit);
    g.enable(gl_const::depth_test);
    g.depth_mask(gl_const::true_value);
    prepare(width, height);
}

void c_character_editor_view::prepare(std::int32_t width, std::int32_t height)
{
    {
        const std::lock_guard<std::mutex> guard(m_handover);
        if (m_fresh)
        {
            // Swapped only when fresh. Otherwise m_ready holds a queue older than the drawn one,
            // and swapping would step back to it.
            std::swap(m_ready, m_drawn);
            m_fresh = false;
        }
    }
    const float aspect =
        width > 0 && height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    c_render_queue& queue = *m_drawn;
    // Taken from the queue and not from m_pose, so the view matches the scene as collected even if
    // the tick has moved on.
    m_camera.transform = queue.camera.transform;
    m_camera.field_of_view = queue.camera.field_of_view;
    m_camera.far_plane = far_plane;
    m_camera.update(aspect);
    vx_vec3d origin;
    render_frame_camera(m_frame_camera, m_camera, queue.get_origin(origin), aspect);
    render_cull_queue(queue, m_frame_camera, aspect);
}

void c_character_editor_view::place_camera(const vx_vec3d& eye, const vx_vec3d& target)
{
    const vx_vec3d look{target.x - eye.x, target.y - eye.y, target.z - eye.z};
    // The squared length of the look direction on the ground plane. A target straight above, such
    // as (0, 3, 0) from the eye, gives 0; its cross product with the up axis would be zero and
    // could not be normalised.
    const double horizontal = look.x * look.x + look.z * look.z;
    if (!finite(eye) || !finite(target) || horizontal <= 1e-12)
        return;
    const vx_vec3d forward = unit(look);
    const vx_vec3d right = unit(cross(forward, {0.0, 1.0, 0.0}));
    const vx_vec3d up = cross(right, forward);
    const vx_vec3d axes[3] = {right, up, forward};
    // Each axis fills the first three elements of one column, at column * 4; the translation is
    // written separately afterwards.
    for (int column = 0; column < 3; ++column)
    {
        m_pose.transform.m[column * 4 + 0] = axes[column].x;
        m_pose.transform.m[column * 4 + 1] = axes[column].y;
        m_pose.transform.m[column * 4 + 2] = axes[column].z;
    }
    m_pose.transform.set_translation(eye);
}

void c_character_editor_view::collect_into(c_render_queue& queue, const vx_vec3d& focus)
{
    queue.reset();
    // Without a scene the queue still gets an origin and a camera, which is all prepare needs to
    // build its cameras.
    if (m_scene == nullptr)
    {
        render_origin_from_position(queue.origin, m_pose.transform.translation());
        queue.camera.transform = m_pose.transform;
        queue.camera.field_of_view = m_pose.field_of_view;
        return;
    }
    queue.view_flags = view_flag_character_view | view_flag_own_character;
    render_collect_inputs inputs;
    inputs.camera_position = m_pose.transform.translation();
    render_camera_record_init(inputs.camera);
    inputs.camera.transform = m_pose.transform;
    inputs.camera.field_of_view = m_pose.field_of_view;
    inputs.far_distance = view_distance;
    inputs.editor_scene = true;
    inputs.assets = m_assets;
    // A focus that is not finite is left out, so the inputs keep their default focus position.
    if (finite(focus))
        inputs.focus_position = focus;
    render_collect_scene(*m_scene, inputs, queue);
}
