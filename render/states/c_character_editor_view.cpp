#include "render/states/c_character_editor_view.h"

#include "engine/platform/gpu/gl.h"
#include "render/collector/render_collect_scene.h"
#include "render/pipeline/view_culling.h"

#include <cmath>

namespace
{

bool finite(const vx_vec3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

vx_vec3d unit(const vx_vec3d& v)
{
    const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / length, v.y / length, v.z / length};
}

vx_vec3d cross(const vx_vec3d& a, const vx_vec3d& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float channel(std::uint32_t colour, int shift)
{
    return static_cast<float>((colour >> shift) & 0xffu) / 255.0f;
}

} // namespace

c_character_editor_view::c_character_editor_view()
{
    m_camera.far_plane = far_plane;
    m_camera.field_of_view = field_of_view;
    m_camera.transform.set_translation({0.0, 0.0, -2.5});
    m_camera.update(m_aspect);
    m_queue.construct();
}

c_character_editor_view::~c_character_editor_view()
{
    m_queue.destroy();
}

void c_character_editor_view::render(std::int32_t width, std::int32_t height, const vx_vec3d& eye,
                                     const vx_vec3d& target)
{
    const vx_gl_table& g = gl();
    if (width > 0 && height > 0)
        g.viewport(0, 0, width, height);
    g.clear_color(channel(clear_colour, 0), channel(clear_colour, 8), channel(clear_colour, 16),
                  channel(clear_colour, 24));
    g.clear(gl_const::color_buffer_bit | gl_const::depth_buffer_bit);
    g.enable(gl_const::depth_test);
    g.depth_mask(gl_const::true_value);
    prepare(width, height, eye, target);
}

void c_character_editor_view::prepare(std::int32_t width, std::int32_t height, const vx_vec3d& eye,
                                      const vx_vec3d& target)
{
    m_aspect = width > 0 && height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    place_camera(eye, target, m_aspect);
    collect(view_distance, target);
    vx_vec3d origin;
    render_frame_camera(m_frame_camera, m_camera, m_queue.get_origin(origin), m_aspect);
    render_cull_queue(m_queue, m_frame_camera, m_aspect);
}

void c_character_editor_view::place_camera(const vx_vec3d& eye, const vx_vec3d& target, float aspect)
{
    const vx_vec3d look{target.x - eye.x, target.y - eye.y, target.z - eye.z};
    const double horizontal = look.x * look.x + look.z * look.z;
    if (finite(eye) && finite(target) && horizontal > 1e-12)
    {
        const vx_vec3d forward = unit(look);
        const vx_vec3d right = unit(cross(forward, {0.0, 1.0, 0.0}));
        const vx_vec3d up = cross(right, forward);
        const vx_vec3d axes[3] = {right, up, forward};
        for (int column = 0; column < 3; ++column)
        {
            m_camera.transform.m[column * 4 + 0] = axes[column].x;
            m_camera.transform.m[column * 4 + 1] = axes[column].y;
            m_camera.transform.m[column * 4 + 2] = axes[column].z;
        }
        m_camera.transform.set_translation(eye);
    }
    m_camera.update(aspect);
}

void c_character_editor_view::set_world(c_scene* scene, const c_game_render_assets* assets)
{
    m_scene = scene;
    m_assets = assets;
}

void c_character_editor_view::collect(float distance, const vx_vec3d& focus)
{
    m_queue.reset();
    m_collected_distance = distance;
    if (m_scene == nullptr)
    {
        render_origin_from_position(m_queue.origin, m_camera.transform.translation());
        m_queue.camera.transform = m_camera.transform;
        m_queue.camera.field_of_view = m_camera.field_of_view;
        return;
    }
    m_queue.view_flags = view_flag_character_view | view_flag_own_character;
    render_collect_inputs inputs;
    inputs.camera_position = m_camera.transform.translation();
    render_camera_record_init(inputs.camera);
    inputs.camera.transform = m_camera.transform;
    inputs.camera.field_of_view = m_camera.field_of_view;
    inputs.far_distance = distance;
    inputs.editor_scene = true;
    inputs.assets = m_assets;
    if (finite(focus))
        inputs.focus_position = focus;
    render_collect_scene(*m_scene, inputs, m_queue);
}
