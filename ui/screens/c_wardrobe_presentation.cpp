/*
 * Shows the character editor's view with two buttons over it and collects the ids those buttons
 * queue. build connects the view to the world and fills the root, collect gathers a view while the
 * wardrobe is shown, and draw renders it. Nearly everything is gated by m_shown, and the buttons
 * also need m_loaded, which is set only where a window and resources exist.
 */
#include "ui/screens/c_wardrobe_presentation.h"

#include "engine/platform/dev_ui/vx_dev_ui_item_button_press.h"
#include "engine/platform/dev_ui/vx_dev_ui_layout_column.h"
#include "engine/platform/gpu/gl.h"
#include "engine/platform/root/vx_platform_api.h"

namespace
{

constexpr std::int32_t padding = 10;

void populate(vx_dev_ui& root)
{
    auto* column = root.add(vx_make_owned<vx_dev_ui_layout_column>(
        c_wardrobe_presentation::anchor_bottom_right, c_wardrobe_presentation::column_x,
        c_wardrobe_presentation::column_y, c_wardrobe_presentation::column_width, padding, 0, 0u));
    column->add(vx_make_owned<vx_dev_ui_item_button_press>(vx_string("Complete"), 0, 2));
    column->add(vx_make_owned<vx_dev_ui_item_button_press>(vx_string("Exit"), 0, 1));
}

} // namespace

c_wardrobe_presentation::c_wardrobe_presentation(vx_platform_api* platform, vx_resource_manager* resources)
    : m_platform(platform), m_resources(resources), m_root(std::make_unique<vx_dev_ui>())
{
}

c_wardrobe_presentation::~c_wardrobe_presentation() = default;

void c_wardrobe_presentation::build(vx_platform*, vx_render_context*, c_application_data*, c_scene* world)
{
    m_view.set_world(world, m_assets);
    if (m_platform != nullptr && m_resources != nullptr)
    {
        m_root->load(*m_platform, *m_resources);
        m_loaded = true;
    }
    // The buttons have to be in the root before layout_and_build runs, since that call works on
    // what the root holds.
    populate(*m_root);
    if (m_loaded)
        m_root->layout_and_build();
}

void c_wardrobe_presentation::release()
{
    // The view lets go of the world here, so it keeps no pointer to one that may be destroyed
    // after release.
    m_view.set_world(nullptr);
    m_root = std::make_unique<vx_dev_ui>();
    m_loaded = false;
    m_shown = false;
}

void c_wardrobe_presentation::take_actions(ui_action_queue& actions)
{
    for (const std::int32_t action : m_root->action_queue)
        actions.push_back(static_cast<std::uint32_t>(action));
    m_root->action_queue.destroy();
}

void c_wardrobe_presentation::collect(const vx_vec3d& camera_position, const vx_vec3d& target)
{
    if (m_shown)
        m_view.collect(camera_position, target);
}

void c_wardrobe_presentation::draw()
{
    if (!m_shown)
        return;
    // Without a window the view is still rendered, at size 0 by 0, and the buttons are skipped.
    if (m_platform == nullptr)
    {
        m_view.render(0, 0);
        return;
    }
    m_platform->get_window_size();
    m_view.render(static_cast<std::int32_t>(m_platform->get_framebuffer_width()),
                  static_cast<std::int32_t>(m_platform->get_framebuffer_height()));
    if (!m_loaded)
        return;
    const vx_gl_table& g = gl();
    // Depth testing goes off so that the depth left by the view cannot hide the buttons. It is not
    // turned on again here, unlike blending, which is put back to off.
    g.disable(gl_const::depth_test);
    g.enable(gl_const::blend);
    g.blend_func(gl_const::src_alpha, gl_const::one_minus_src_alpha);
    m_root->draw(*m_platform);
    g.disable(gl_const::blend);
}

bool c_wardrobe_presentation::pointer_moved(float x, float y)
{
    const float dx = x - m_x;
    const float dy = y - m_y;
    // Stored even while hidden, so the first move after showing gives a delta from the last known
    // position.
    m_x = x;
    m_y = y;
    if (!m_shown || !m_loaded || m_platform == nullptr)
        return false;
    return m_root->on_cursor(*m_platform, x, y, dx, dy);
}

bool c_wardrobe_presentation::mouse_button(std::int32_t button, std::int32_t action)
{
    if (!m_shown || !m_loaded || m_platform == nullptr)
        return false;
    return m_root->on_mouse_button(*m_platform, button, action);
}
