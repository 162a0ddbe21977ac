// c_application_state_game's input: each raw input goes to the UI, then (while the pause menu is
// closed) to the current game state; what neither takes drives the pause menu, photo mode, the
// creative menu and the local player's input record.

#include "definitions/input/input_actions.h"
#include "engine/core/rate_limited_log.h"
#include "game/application/c_application_state_game.h"
#include "net/messages/network_roles.h"
#include "world/events/c_event_game_to_logic.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

namespace
{

constexpr std::int32_t key_escape = 60;
constexpr std::int32_t key_enter = 61;
constexpr std::int32_t key_num_enter = 94;
constexpr std::int32_t key_code_last = 104;
// The pause menu page on which Escape or either enter key, pressed inside a text field, ends the
// editing and closes the menu.
constexpr std::int32_t pause_page_edit = 9;
constexpr std::int32_t pause_countdown = 300;

// The input record's button bits below the hotkeys; bits 9 and 63 are never set by input.
constexpr std::pair<std::int32_t, std::uint32_t> input_button_bits[] = {
    {action_left, 0},         {action_right, 1},         {action_up, 2},          {action_down, 3},
    {action_jump, 4},         {action_crouch, 5},        {action_trim, 6},        {action_sprint, 7},
    {action_walk, 8},         {action_trigger, 10},      {action_pedal_left, 11}, {action_pedal_right, 12},
    {action_throttle_up, 13}, {action_throttle_down, 14}};
// Hotkey i takes bit 15 + i of the first 64-bit word: hotkey 0 is bit 15 and hotkey 47 is bit 62.
// A larger count or first bit would run past the word that update_input_buttons writes.
constexpr std::uint32_t hotkey_first_bit = 15;
constexpr std::int32_t hotkey_count = 48;

// A NaN must not reach stored values: it compares unequal even to itself, so an axis holding one
// would be marked changed every frame, and a stored pointer position would spoil the next movement
// as well.
float finite_or_zero(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

bool valid_key(std::int32_t key)
{
    return key >= 0 && key <= key_code_last;
}

bool valid_pad(const vx_gamepad_state& pad)
{
    return pad.index >= 0 && pad.index < static_cast<std::int32_t>(joystick_count);
}

// Input the window or a pad gave that no handler takes: one rate-limited line each.
rate_limited_log& input_drop_log()
{
    rate_limited_log& log = console_rate_limited_log();
    return log;
}

// An axis binding of this pad: its value (negated when inverting), or nothing.
std::optional<float> bound_axis(const input_action& action, const vx_gamepad_state& pad)
{
    // The range check guards the index into the pad's axes. Nothing returned means this pad does
    // not drive the action, so callers keep the recorded value; a centred stick returns 0, which
    // does overwrite it.
    if (!action.is_axis || action.pad_index != pad.index || action.pad_axis < 0 || action.pad_axis >= 8)
        return std::nullopt;
    const float value = pad.axes[static_cast<std::size_t>(action.pad_axis)];
    return action.invert ? -value : value;
}

// The pause is only queued here; the logic carries it out when it takes the event. The queue owns
// the event after the move.
void push_paused(game_to_logic_queue& events, bool paused)
{
    auto event = vx_make_owned<c_event_game_to_logic_set_is_simulation_paused>();
    event->is_paused = paused;
    events.push(std::move(event));
}

void push_photo_mode(game_to_logic_queue& events, bool on)
{
    auto event = vx_make_owned<c_event_game_to_logic_set_is_photo_mode>();
    event->is_photo_mode = on;
    events.push(std::move(event));
}

// Takes no lock itself, so the caller must already hold the input lock; update_input_buttons calls
// it in the middle of its own locked section. The changed marks are set even when the values were
// already zero, one bit for each of the eight axes.
void reset_record(c_character_input_state& input)
{
    input.buttons = {};
    input.axes = {};
    input.move = {};
    input.look = {};
    input.mode = false;
    input.buttons_changed = true;
    input.axes_changed = 0xFF;
    input.move_changed = true;
    input.other_changed = true;
}

} // namespace

void c_application_state_game::reset_input()
{
    auto guard = local_input.lock.lock();
    reset_record(local_input.state);
}

void c_application_state_game::on_key(std::int32_t key, std::int32_t action)
{
    if (!valid_key(key))
    {
        input_drop_log().write("key", ("Input: key code " + std::to_string(key) + " dropped").c_str());
        return;
    }
    // On the authority, keys are dropped until the spawn phase reaches 3. The test comes before
    // the UI is asked, so text fields get no keys either; a client is not held back.
    if (network_is_authority() && m_states->spawn_phase() < 3)
        return;
    const bool pressed = action == 1;
    // A key the UI takes as text goes no further, so typing neither moves the player nor fires a
    // binding. On the edit page the closing keys are handled inside this branch, because they
    // never reach the Escape test below.
    if (m_ui->text_key(key, action))
    {
        if (pause_menu_page == pause_page_edit && pressed &&
            (key == key_escape || key == key_enter || key == key_num_enter))
        {
            m_ui->drop_pause_edit_focus();
            pause_menu_page = 0;
            pause_menu_countdown = pause_countdown;
        }
        return;
    }
    // The state sees keys only while the pause menu is closed, and a true result ends the
    // handling, Escape included.
    if (pause_menu_page == 0 && m_current_state != nullptr &&
        m_current_state->on_key(m_switch, game_to_logic_events, key, action))
        return;
    // Escape pauses whatever the bindings say. The return matters: if the pause action is bound to
    // Escape too, going on to handle_bound_key would toggle the menu a second time.
    if (key == key_escape && pressed)
    {
        toggle_pause();
        return;
    }
    // In a benchmark, keys never reach the bindings; each one clears the input record instead.
    // Escape has already been dealt with above.
    if (m_application != nullptr && m_application->benchmark_mode)
        reset_input();
    else
        handle_bound_key(key, action);
}

void c_application_state_game::on_key_press(std::int32_t key)
{
    if (!valid_key(key))
        return;
    if (!m_ui->text_key_press(key) && pause_menu_page == 0 && m_current_state != nullptr)
        m_current_state->on_key_press(m_switch, game_to_logic_events, key);
    if (m_ui->has_focused_text())
        (void)m_ui->text_key_press(key);
}

void c_application_state_game::on_mouse_move(float x, float y, float wheel)
{
    x = finite_or_zero(x);
    y = finite_or_zero(y);
    wheel = finite_or_zero(wheel);
    // Without a previous position the movement is zero, so the view does not jump when the pointer
    // returns. Otherwise it is the difference: from 0.25 to 0.40 gives 0.15.
    const float dx = m_has_pointer ? x - m_pointer_x : 0.0f;
    const float dy = m_has_pointer ? y - m_pointer_y : 0.0f;
    // The position is stored before the UI and pause tests, so movement made over the UI or in the
    // pause menu does not arrive later as one big step.
    m_has_pointer = true;
    m_pointer_x = x;
    m_pointer_y = y;
    if (!m_ui->mouse_move(x, y) && pause_menu_page == 0 && m_current_state != nullptr)
        m_current_state->on_mouse_move(m_switch, game_to_logic_events, dx, dy, wheel);
}

void c_application_state_game::on_mouse_button(std::int32_t button, std::int32_t action)
{
    if (button < 0 || button > 7 || m_ui->mouse_button(button, action))
        return;
    if (pause_menu_page == 0 && m_current_state != nullptr)
        m_current_state->on_mouse_button(m_switch, game_to_logic_events, button, action);
    // Read after the state has handled the button, so a change the state made counts. The state
    // having seen the button does not stop its bindings; only the UI does, above.
    if (m_states->simulation_input().in_world)
        handle_bound_mouse_button(button, action);
}

void c_application_state_game::on_gamepad_axes(const vx_gamepad_state& raw)
{
    if (!valid_pad(raw))
        return;
    vx_gamepad_state pad = raw;
    for (float& axis : pad.axes)
        axis = finite_or_zero(axis);
    const input_action_table& table = input_action_table_get();
    if (pad.connected)
    {
        const std::optional<float> x = bound_axis(table[action_axis_ui_navigate_x], pad);
        const std::optional<float> y = bound_axis(table[action_axis_ui_navigate_y], pad);
        // One bound axis is enough to move the UI's stick; the other then reads 0.
        if (x || y)
            m_ui->gamepad_stick(x.value_or(0.0f), y.value_or(0.0f));
        if (pause_menu_page == 0 && m_current_state != nullptr)
            m_current_state->on_gamepad_axes(m_switch, game_to_logic_events, pad);
    }
    const c_simulation_input_view simulation = m_states->simulation_input();
    // This also runs for a disconnected pad with a valid index. It must come before the guard
    // below, since reset_input takes the input lock itself.
    if (pause_menu_page != 0 || simulation.movement_blocked || simulation.photo_mode)
    {
        reset_input();
        return;
    }
    auto guard = local_input.lock.lock();
    // Leaves the record as it was, without zeroing it.
    if (!simulation.input_active || simulation.creative_menu_open || !simulation.in_world || !pad.connected)
        return;
    c_character_input_state& input = local_input.state;
    const std::optional<float> move_x = bound_axis(table[action_axis_move_x], pad);
    const std::optional<float> move_y = bound_axis(table[action_axis_move_y], pad);
    if (move_x || move_y)
    {
        const float x = move_x.value_or(0.0f);
        const float y = move_y.value_or(0.0f);
        // A round dead zone on the stick's length, so the direction is kept. Up to 0.3 gives 0 and
        // the rest is stretched to 1: (0.65, 0) has scale 0.35 / 0.7 = 0.5 and moves (0.5, 0). At
        // (1, 1) the scale is clamped to 1 and dividing by r gives about (0.71, 0.71), so
        // diagonals are no faster. The test of r avoids dividing by zero at the centre.
        const float r = std::sqrt(x * x + y * y);
        const float scale = std::clamp((r - 0.3f) / 0.7f, 0.0f, 1.0f);
        const vx_vec2 move = r > 0.0f ? vx_vec2{x * scale / r, y * scale / r} : vx_vec2{0.0f, 0.0f};
        if (move.x != input.move.x || move.y != input.move.y)
            input.move_changed = true;
        input.move = move;
    }
    const input_action& view_x = table[action_axis_view_x];
    const input_action& view_y = table[action_axis_view_y];
    for (std::uint32_t i = 0; i < 8; ++i)
    {
        const input_action& binding = table[action_axis_1 + i];
        const std::optional<float> value = bound_axis(binding, pad);
        if (!value)
            continue;
        // Compares axis numbers only. While free look is held, an axis that shares its stick axis
        // with the view keeps its last value, so looking around does not also steer.
        const bool view_axis = (view_x.is_axis && binding.pad_axis == view_x.pad_axis) ||
                               (view_y.is_axis && binding.pad_axis == view_y.pad_axis);
        if (simulation.free_look_held && view_axis)
            continue;
        // Bits are added and never cleared here, so a change stays marked until the record's
        // reader deals with it. Axis 3 sets 0x08.
        if (*value != input.axes[i])
            input.axes_changed |= static_cast<std::uint8_t>(1u << i);
        input.axes[i] = *value;
    }
}

void c_application_state_game::on_action(const vx_gamepad_state& raw, std::int32_t button,
                                         std::int32_t action)
{
    if (!valid_pad(raw) || button < 0 || button >= static_cast<std::int32_t>(joystick_button_count) ||
        !raw.connected)
        return;
    vx_gamepad_state pad = raw;
    for (float& axis : pad.axes)
        axis = finite_or_zero(axis);
    const input_action_table& table = input_action_table_get();
    // One button may be bound to several navigation actions, so the flags add up. The UI is called
    // even when none is set.
    std::uint32_t flags = 0;
    const std::pair<std::int32_t, std::uint32_t> navigation[] = {
        {action_ui_select, ui_navigation_select},
        {action_ui_back, ui_navigation_back},
        {action_ui_context, ui_navigation_context},
        {action_ui_tab_left, ui_navigation_tab_left},
        {action_ui_tab_right, ui_navigation_tab_right}};
    for (const auto& [index, flag] : navigation)
    {
        const input_action& binding = table[static_cast<std::size_t>(index)];
        if (binding.pad_index == pad.index && binding.pad_button == button)
            flags |= flag;
    }
    const bool taken = m_ui->pad_key(flags, pad, button, action);
    // With the menu closed the state gets the button even if the UI took it. With the menu open,
    // back acts only on a press that no UI element, popup or active control claims: page 1 closes
    // the menu, deeper pages go back through the UI.
    if (pause_menu_page == 0)
    {
        if (m_current_state != nullptr)
            m_current_state->on_action(m_switch, game_to_logic_events, pad, button, action);
    }
    else if (!taken && (flags & ui_navigation_back) != 0 && action == 1 && !m_ui->popup_captures() &&
             !m_ui->element_active())
    {
        if (pause_menu_page == 1)
            toggle_pause();
        else
            m_ui->queue_back();
    }
    handle_bound_pad_button(pad.index, button, action);
}

// Each press undoes one thing, in this order: outside the world it works the map, then it leaves
// photo mode, then the creative menu, and only then opens or closes the pause menu. The early
// returns skip the pause event and the input reset.
void c_application_state_game::toggle_pause()
{
    m_ui->leave_hover_and_focus();
    const c_simulation_input_view simulation = m_states->simulation_input();
    if (!simulation.in_world)
    {
        m_ui->toggle_map();
        m_ui->show_map_page(0);
        return;
    }
    if (pause_menu_page == 0 && simulation.photo_mode)
    {
        push_photo_mode(game_to_logic_events, false);
        return;
    }
    if (simulation.creative_menu_open)
    {
        m_states->toggle_creative_menu();
        return;
    }
    // A benchmark has no pause menu: the press asks the application to leave instead.
    if (m_application != nullptr && m_application->benchmark_mode)
    {
        m_application->leave_request = 1;
        m_application->leave_value = 1;
        return;
    }
    // Any open page closes, unless the settings view is capturing input; then the page stays and
    // the pause event below is sent again.
    if (pause_menu_page != 0)
    {
        if (!m_ui->settings_view_captures())
            pause_menu_page = 0;
    }
    else
    {
        pause_menu_page = 1;
    }
    // Only a single-player host pauses its world; a client cannot pause its server.
    if (pause_menu_page != 0)
    {
        if (network_is_authority() && !is_dedicated_server())
            push_paused(game_to_logic_events, true);
    }
    else
    {
        push_paused(game_to_logic_events, false);
    }
    // Clears held buttons and axes, so that a key held down as the menu opens does not keep the
    // character moving.
    reset_input();
    m_states->release_interaction_targets();
}

// The matcher tells whether a binding belongs to this input, so keys, mouse buttons and pad
// buttons share one path. One input can match several actions, and each of them runs.
template <typename Matches>
void c_application_state_game::handle_bound_input(const Matches& matches, std::int32_t action)
{
    const input_action_table& table = input_action_table_get();
    const bool pressed = action == 1;
    if (matches(table[action_pause]) && pressed)
        toggle_pause();
    // Read after a possible toggle_pause, so the steps below see its effects.
    const c_simulation_input_view simulation = m_states->simulation_input();
    // Photo mode and the creative menu: pause entries a and b are open to every player here.
    if (matches(table[action_photo_mode]) && pressed && !m_ui->settings_view_captures())
    {
        push_paused(game_to_logic_events, false);
        m_ui->minimise_map();
        pause_menu_page = 0;
        // When photo mode is already on, the press still closes the menu and map and resumes the
        // world, but does not ask for photo mode again.
        if (!simulation.photo_mode)
        {
            push_photo_mode(game_to_logic_events, true);
            reset_input();
        }
    }
    if (matches(table[action_creative_menu]) && pressed && !m_ui->settings_view_captures())
    {
        push_paused(game_to_logic_events, false);
        m_ui->minimise_map();
        pause_menu_page = 0;
        m_states->toggle_creative_menu();
    }
    // Read once more because the creative menu may just have been toggled. With input active,
    // buttons pass only in the world with neither photo mode nor the creative menu; with input
    // inactive, they pass on regardless.
    const c_simulation_input_view now = m_states->simulation_input();
    if (!now.input_active || (!now.photo_mode && !now.creative_menu_open && now.in_world))
        update_input_buttons(matches, action);
}

template <typename Matches>
void c_application_state_game::update_input_buttons(const Matches& matches, std::int32_t action)
{
    // The view is fetched before the lock is taken, which keeps the call into the state provider
    // out of the locked section.
    const c_simulation_input_view simulation = m_states->simulation_input();
    auto guard = local_input.lock.lock();
    c_character_input_state& input = local_input.state;
    if (pause_menu_page != 0 || simulation.movement_blocked || simulation.photo_mode)
    {
        reset_record(input);
        return;
    }
    const input_action_table& table = input_action_table_get();
    // Edits a copy, so that the record is marked changed only when a bit really differs: pressing
    // a button whose bit is already set sends nothing new.
    std::array<std::uint64_t, 2> words = input.buttons;
    const auto apply = [&](std::int32_t index, std::uint32_t bit)
    {
        if (!matches(table[static_cast<std::size_t>(index)]))
            return;
        // Action 1 sets the bit and any other value clears it. Jump is bit 4, so a press ORs in
        // 0x10 and leaves the other bits alone.
        if (action == 1)
            words[0] |= std::uint64_t{1} << bit;
        else
            words[0] &= ~(std::uint64_t{1} << bit);
    };
    for (const auto& [index, bit] : input_button_bits)
        apply(index, bit);
    // While the hotbar holds the input, hotkey bits are neither set nor cleared and keep their
    // last values. The loop relies on the 48 hotkey actions being consecutive in the table.
    if (!simulation.hotbar_holds_input)
    {
        for (std::int32_t hotkey = 0; hotkey < hotkey_count; ++hotkey)
            apply(action_hotkey_1 + hotkey, hotkey_first_bit + static_cast<std::uint32_t>(hotkey));
    }
    if (words != input.buttons)
    {
        input.buttons = words;
        input.buttons_changed = true;
    }
}

void c_application_state_game::handle_bound_key(std::int32_t key, std::int32_t action)
{
    handle_bound_input([key](const input_action& binding) { return binding.key == key; }, action);
}

void c_application_state_game::handle_bound_mouse_button(std::int32_t button, std::int32_t action)
{
    handle_bound_input([button](const input_action& binding) { return binding.mouse_button == button; },
                       action);
}

void c_application_state_game::handle_bound_pad_button(std::int32_t pad, std::int32_t button,
                                                       std::int32_t action)
{
    // Pad and button must both match, so the same button on another pad does not fire this
    // binding.
    handle_bound_input([pad, button](const input_action& binding)
                       { return binding.pad_index == pad && binding.pad_button == button; },
                       action);
}

// The update_input_buttons_* methods touch only the input record; unlike the handle_bound_* ones
// they never trigger pause, photo mode or the creative menu.
void c_application_state_game::update_input_buttons_key(std::int32_t key, std::int32_t action)
{
    update_input_buttons([key](const input_action& binding) { return binding.key == key; }, action);
}

void c_application_state_game::update_input_buttons_mouse(std::int32_t button, std::int32_t action)
{
    update_input_buttons([button](const input_action& binding) { return binding.mouse_button == button; },
                         action);
}

void c_application_state_game::update_input_buttons_pad(std::int32_t pad, std::int32_t button,
                                                        std::int32_t action)
{
    update_input_buttons([pad, button](const input_action& binding)
                         { return binding.pad_index == pad && binding.pad_button == button; },
                         action);
}
