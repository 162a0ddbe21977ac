/*
 * Keeps the root element of the developer interface and passes calls between the simulation state,
 * the two overlays built on that root, and the game view. build fills the overlays, which then
 * hold bare pointers to elements living under the root, so root and overlays are replaced
 * together, as release does. Pointer input arrives through the hooks, where a shown wardrobe has
 * first claim; ids that elements queue wait on the root until take_actions moves them out. Frames
 * go through m_view, which works from the context that the setters and draw_frame fill in.
 */
#include "ui/screens/c_simulation_presentation.h"

#include "engine/platform/dev_ui/vx_dev_ui_item_button_press.h"
#include "engine/platform/dev_ui/vx_dev_ui_item_button_toggle.h"
#include "engine/platform/dev_ui/vx_dev_ui_layout_column.h"
#include "engine/platform/gpu/gl.h"
#include "engine/platform/root/vx_platform_api.h"
#include "game/states/running/c_game_state_simulation.h"
#include "render/states/c_simulation_frame_queue.h"
#include "render/states/simulation_frame_collect.h"

// The root is made here and not in build, so overlay_root, on_leave and take_actions can
// dereference it at any time, even before the first build.
c_simulation_presentation::c_simulation_presentation(vx_platform_api* platform,
                                                     vx_resource_manager* resources,
                                                     c_simulation_ui_hooks* hooks)
    : m_platform(platform), m_resources(resources), m_hooks(hooks), m_root(std::make_unique<vx_dev_ui>())
{
    if (m_hooks != nullptr)
        m_hooks->presentation = this;
}

c_simulation_presentation::~c_simulation_presentation()
{
    // Another presentation may have registered with the same hooks since this one did; the pointer
    // is cleared only while it still names this object, so the newer one stays connected.
    if (m_hooks != nullptr && m_hooks->presentation == this)
        m_hooks->presentation = nullptr;
}

void c_simulation_presentation::build(vx_platform*, vx_render_context*, c_application_data*, c_scene*)
{
    if (m_platform != nullptr && m_resources != nullptr)
    {
        m_root->load(*m_platform, *m_resources);
        // Without a window m_loaded stays false, which keeps layout_and_build and draw away from a
        // root that was never loaded. The elements are still made, so selectors and edit boxes can
        // be read.
        m_loaded = true;
    }
    m_overlay.populate(*m_root);
    m_benchmark.populate(*m_root);
    if (m_loaded)
        m_root->layout_and_build();
}

void c_simulation_presentation::on_leave()
{
    // The overlay's hovered and focused elements are let go; its panels stay as they are.
    m_root->set_hovered(nullptr);
    m_root->ui_context.focused = nullptr;
}

void c_simulation_presentation::release(vx_platform*, c_application_data*)
{
    // The elements' meshes go with the root; a new root stays empty until the next build.
    m_root = std::make_unique<vx_dev_ui>();
    // The overlays point at elements of the root just destroyed. Resetting them to null makes the
    // dev_ calls fall back to their defaults: 0 for a selector, off for the record toggle.
    m_overlay = {};
    m_benchmark = {};
    m_loaded = false;
}

void c_simulation_presentation::draw()
{
    if (!m_loaded || m_platform == nullptr)
        return;
    m_platform->get_window_size();
    gl().enable(gl_const::blend);
    gl().blend_func(gl_const::src_alpha, gl_const::one_minus_src_alpha);
    m_root->draw(*m_platform);
    gl().disable(gl_const::blend);
}

std::unique_ptr<c_logic_frame_draw_lists>
c_simulation_presentation::make_frame_draw_lists(c_game_state_simulation& state)
{
    auto lists = std::make_unique<c_simulation_frame_queue>();
    // With no world the caller still gets a list object, only an empty one.
    if (c_scene* scene = state.world())
        simulation_frame_collect(*lists, *scene, state.logic(), m_view_steps.context.assets,
                                 state.resource_manager());
    return lists;
}

void c_simulation_presentation::draw_frame(c_game_state_simulation& state, c_logic_frame_record& record,
                                           game_to_logic_queue& game_events)
{
    simulation_view_context& context = m_view_steps.context;
    context.platform = m_platform;
    context.resources = m_resources;
    context.state = &state;
    context.ui = state.ui;
    // Set once and kept, since the lambda captures this and reads the current members at each
    // call.
    if (!context.draw_dev_ui)
        context.draw_dev_ui = [this] { draw(); };
    m_view.draw(state, record, game_events);
}

void c_simulation_presentation::set_renderer(c_renderer* renderer, const c_game_render_assets* assets)
{
    m_view_steps.context.renderer = renderer;
    m_view_steps.context.assets = assets;
}

void c_simulation_presentation::set_window_size(std::int32_t width, std::int32_t height)
{
    m_view_steps.context.width = width;
    m_view_steps.context.height = height;
}

void c_simulation_presentation::take_actions(ui_action_queue& actions)
{
    for (const std::int32_t action : m_root->action_queue)
        actions.push_back(static_cast<std::uint32_t>(action));
    // Emptying the queue after the copy is what hands each id over only once.
    m_root->action_queue.destroy();
}

std::int32_t c_simulation_presentation::dev_selector(e_dev_selector which) const
{
    return m_overlay.selector_value(which);
}

vx_string c_simulation_presentation::dev_editbox(e_dev_editbox box) const
{
    return m_overlay.editbox_text(box);
}

bool c_simulation_presentation::dev_record_toggle() const
{
    return m_overlay.record_toggle != nullptr && m_overlay.record_toggle->on != 0;
}

void c_simulation_presentation::set_dev_record_toggle(bool on)
{
    if (m_overlay.record_toggle != nullptr)
        m_overlay.record_toggle->set_on(on);
}

void c_simulation_presentation::set_dev_pause_label(std::string_view label)
{
    if (m_overlay.pause_button != nullptr)
        m_overlay.pause_button->set_label(vx_string(label));
}

void c_simulation_presentation::show_dev_panels(bool tabs, std::uint32_t panel)
{
    m_overlay.show(tabs, panel);
}

void c_simulation_presentation::show_benchmark_overlay(std::string_view path)
{
    m_benchmark.show(path);
}

bool c_simulation_ui_hooks::mouse_move(float x, float y)
{
    // The position is stored before the wardrobe is asked, so the deltas stay right when it
    // closes. If x goes from 0.2 to 0.5 while it shows and then to 0.6, the overlay gets dx 0.1,
    // not 0.4.
    const float dx = x - m_x;
    const float dy = y - m_y;
    m_x = x;
    m_y = y;
    if (wardrobe != nullptr && wardrobe->shown())
        return wardrobe->pointer_moved(x, y);
    if (presentation == nullptr || presentation->window_platform() == nullptr)
        return false;
    return presentation->overlay_root().on_cursor(*presentation->window_platform(), x, y, dx, dy);
}

bool c_simulation_ui_hooks::mouse_button(std::int32_t button, std::int32_t action)
{
    // The wardrobe's answer is final: when it returns false the press is not offered to the
    // overlay behind it.
    if (wardrobe != nullptr && wardrobe->shown())
        return wardrobe->mouse_button(button, action);
    if (presentation == nullptr || presentation->window_platform() == nullptr)
        return false;
    return presentation->overlay_root().on_mouse_button(*presentation->window_platform(), button, action);
}

bool c_simulation_ui_hooks::overlay_or_hud_char(std::uint32_t character)
{
    if (presentation == nullptr)
        return false;
    vx_dev_ui& root = presentation->overlay_root();
    return root.ui_context.focused != nullptr &&
           root.ui_context.focused->on_char(root.action_queue, character);
}

bool c_simulation_ui_hooks::overlay_or_hud_key(std::int32_t key, std::int32_t action)
{
    if (presentation == nullptr)
        return false;
    vx_dev_ui& root = presentation->overlay_root();
    return root.ui_context.focused != nullptr &&
           root.ui_context.focused->on_key(root.action_queue, key, action);
}

bool c_simulation_ui_hooks::overlay_panels_hidden() const
{
    if (presentation == nullptr)
        return true;
    const simulation_dev_overlay& overlay = presentation->overlay();
    // The tab column can stand for the whole overlay, because show makes a panel visible only
    // together with the tabs.
    return overlay.tab_column == nullptr || overlay.tab_column->visible == 0;
}
