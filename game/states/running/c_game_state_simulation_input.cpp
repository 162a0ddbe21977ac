// c_game_state_simulation's input handlers: what its UI layers did not take becomes held flags,
// camera input and game-to-logic events; F2 switches the vehicle debug view.

#include "definitions/input/input_actions.h"
#include "game/application/c_application_ui_hooks.h"
#include "game/states/running/c_game_state_simulation.h"
#include "game/states/running/pad_navigation.h"
#include "net/messages/network_roles.h"
#include "settings/c_application_data.h"
#include "settings/c_game_settings.h"
#include "world/events/c_event_game_to_logic.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

constexpr std::int32_t key_f1 = 48;
constexpr std::int32_t key_f2 = 49;
constexpr std::uint32_t debug_buoy_volume = 0x1;
constexpr std::uint32_t debug_buoy_mesh = 0x4;
constexpr std::uint32_t hud_action_leave_photo_mode = 85;

// The stick's dead zone: lengths up to 0.3 give nothing, the rest is scaled to 0..1.
vx_vec2 dead_zoned(float x, float y)
{
    // The scale is applied along the stick's own direction, so its angle is kept. A stick at
    // (0.65, 0) has length 0.65 and scale (0.65 - 0.3) / 0.7 = 0.5, which gives (0.5, 0). Lengths
    // above 1, which a diagonal can reach, are clamped to 1.
    const float length = std::sqrt(x * x + y * y);
    // Keeps a centred stick from dividing by zero below. Written as a negated comparison, it also
    // catches a NaN length.
    if (!(length > 0.0f))
        return {0.0f, 0.0f};
    const float scale = std::clamp((length - 0.3f) / 0.7f, 0.0f, 1.0f);
    return {x * scale / length, y * scale / length};
}

// The queue owns the event after the push. Callers that report a held action pass the raw action
// number through, so the logic sees the release as well as the press; the others push on a press
// or a wheel step.
void push_key_action(game_to_logic_queue& events, std::int32_t action, std::int32_t value)
{
    auto event = vx_make_owned<c_event_game_to_logic_key_action>();
    event->action = action;
    event->state = value;
    events.push(std::move(event));
}

} // namespace

bool c_game_state_simulation::running() const
{
    return ui_hooks().map_minimised();
}

c_application_ui_hooks& c_game_state_simulation::ui_hooks() const
{
    static c_application_ui_stand_in stand_in;
    return ui != nullptr ? *ui : stand_in;
}

bool c_game_state_simulation::on_char(game_state_switch&, game_to_logic_queue&, std::uint32_t character)
{
    return ui_hooks().overlay_or_hud_char(character);
}

// Returns true when the UI took the key; bound actions, F1 and F2 still return false. The bindings
// run before the two fixed keys, so an action bound to F1 or F2 happens in addition to the debug
// function.
bool c_game_state_simulation::on_key(game_state_switch&, game_to_logic_queue& game_events, std::int32_t key,
                                     std::int32_t action)
{
    if (ui_hooks().overlay_or_hud_key(key, action))
        return true;
    if (app_data != nullptr && app_data->benchmark_mode)
        return false;
    handle_bound_key(game_events, key, action);
    // F1 flips the developer overlay's tab column.
    if (key == key_f1 && action == 1)
    {
        show_dev_panel(*this, !dev_tabs_visible);
    }
    if (key == key_f2 && action == 1)
    {
        // Any nonzero mode goes back to 0. flush_frames reads the same field and keeps the frame
        // records while it is nonzero.
        vehicle_debug_mode = vehicle_debug_mode == 0 ? 1 : 0;
        auto event = vx_make_owned<c_event_game_to_logic_debug_set_vehicle_render_mode>();
        event->mode = static_cast<std::int32_t>(vehicle_debug_mode);
        game_events.push(std::move(event));
        // Both buoy bits are cleared whichever way the mode flips and the other bits stay, so 0x7
        // becomes 0x2.
        debug_view_flags &= ~(debug_buoy_mesh | debug_buoy_volume);
        ui_hooks().set_bottom_bar(vehicle_debug_mode == 1 ? "<1>(F2) <0>Debug Vehicle Physics" : "");
    }
    return false;
}

void c_game_state_simulation::on_key_press(game_state_switch&, game_to_logic_queue&, std::int32_t key)
{
    ui_hooks().hud_key_press(key);
}

// The order of the checks decides who gets the movement: the player list, the overlay or HUD, the
// map, the emote wheel, then the camera. Whoever takes it also swallows the wheel, so scrolling
// the list cannot change equipment.
void c_game_state_simulation::on_mouse_move(game_state_switch&, game_to_logic_queue& game_events, float dx,
                                            float dy, float wheel)
{
    c_application_ui_hooks& hooks = ui_hooks();
    if (hooks.player_list_visible())
    {
        hooks.scroll_player_list(wheel);
        return;
    }
    if (hooks.overlay_or_hud_pointer(dx, dy))
        return;
    if ((app_data != nullptr && app_data->benchmark_mode) || hooks.map_pointer(dx, dy))
        return;
    if (hooks.emote_wheel_visible())
    {
        const float length = std::sqrt(dx * dx + dy * dy);
        // The wheel ignores movement until more than 0.05 has been travelled in total, so a slight
        // twitch on opening selects nothing. The move that crosses the threshold arms the wheel
        // but does not pick a sector itself.
        if (!emote_wheel_armed)
        {
            emote_wheel_distance += length;
            emote_wheel_armed = emote_wheel_distance > 0.05f;
            return;
        }
        // Very short moves keep the last sector, since their direction is mostly noise; this also
        // avoids dividing by zero.
        if (length > 0.01f)
        {
            const float x = dx / length;
            const float y = dy / length;
            // The signed angle from the direction to (0, 1).
            const float angle = std::atan2(x, y);
            // Turns the angle into a range of about 0 to 2 pi that falls as the angle grows. For
            // (0, 1) the angle is 0 and r is about 3.143. Sectors are about 0.698 wide, so the
            // first upper edge above r is the fifth, 3.49, and the sector is 4. For (1, 0) r is
            // about 1.572 and the sector is 2.
            const float r = 2.0f * std::numbers::pi_v<float> - (angle + 3.14f);
            // The default matters: 3.14 is slightly less than pi, so an angle near -pi gives r
            // just above 2 pi, which no edge in the loop exceeds. That direction belongs to the
            // last sector.
            std::int32_t sector = 8;
            for (std::int32_t i = 0; i < 9; ++i)
            {
                if (static_cast<float>(i + 1) * 2.0f * std::numbers::pi_v<float> / 9.0f > r)
                {
                    sector = i;
                    break;
                }
            }
            emote_wheel_sector = sector;
        }
        return;
    }
    if (is_mouse_look_active() && app_data != nullptr)
    {
        const c_client_preferences& preferences = app_data->preferences;
        const float x = (preferences.mouse_invert_bits & 1u) != 0 ? -dx : dx;
        const float y = (preferences.mouse_invert_bits & 2u) != 0 ? -dy : dy;
        // The added 0.2 keeps the mouse working at sensitivity 0. A sensitivity of 0.1 gives 0.1 *
        // 8 + 0.2 = 1.0.
        const float s = preferences.mouse_sensitivity * 8.0f + 0.2f;
        // Slows the look while zoomed, in step with the field of view: a zoom_fov of 0.2 gives
        // 0.5. The clamp keeps at least a tenth of the speed and never exceeds the unzoomed one.
        const float z = view_camera.is_zoomed ? std::clamp(view_camera.zoom_fov / 0.4f, 0.1f, 1.0f) : 1.0f;
        view_camera.yaw += z * x * s * preferences.mouse_horizontal_factor;
        view_camera.pitch += z * y * s;
    }
    // For a seated third-person camera the wheel belongs to the camera: it sets the flying speed
    // when the camera moves freely and the distance otherwise. At distance 10 a step of +1 gives
    // 8, and the clamp stops at 6. In other views the wheel cycles equipment.
    if (view_camera.is_third_person && view_camera.is_seated)
    {
        if (view_camera.free_moving())
            view_camera.free_speed = std::clamp(view_camera.free_speed + wheel * 0.025f, 0.005f, 0.6f);
        else
            view_camera.vehicle_distance =
                std::clamp(view_camera.vehicle_distance - wheel * 2.0f, 6.0f, 80.0f);
    }
    else if (wheel < 0.0f)
    {
        push_key_action(game_events, action_equipment_cycle_next, 1);
    }
    else if (wheel > 0.0f)
    {
        push_key_action(game_events, action_equipment_cycle_prev, 1);
    }
}

void c_game_state_simulation::on_mouse_button(game_state_switch&, game_to_logic_queue& game_events,
                                              std::int32_t button, std::int32_t action)
{
    c_application_ui_hooks& hooks = ui_hooks();
    if (hooks.overlay_hud_or_map_button(button, action))
        return;
    if (app_data != nullptr && app_data->benchmark_mode)
        return;
    // Bound actions wait until the map is minimised, but the button state below is still updated
    // while it is open, so a release there is not lost unless the UI took it.
    if (hooks.map_minimised())
        handle_bound_mouse_button(game_events, button, action);
    if (button == 1)
        right_mouse_held = action == 1;
    else if (button == 2)
        view_camera.free_speed = c_game_view_camera::default_free_camera_speed;
}

void c_game_state_simulation::on_gamepad_axes(game_state_switch&, game_to_logic_queue&,
                                              const vx_gamepad_state& pad)
{
    const input_action_table& table = input_action_table_get();
    c_application_ui_hooks& hooks = ui_hooks();
    const float move_x = pad_axis_value(table[action_axis_move_x], pad);
    const float move_y = pad_axis_value(table[action_axis_move_y], pad);
    if (hooks.hud_stick(move_x, move_y) || hooks.map_stick(move_x, move_y))
        return;
    // Cleared before the remaining checks, so that a return further down stops the free camera
    // instead of leaving it drifting on the last stick value.
    view_camera.free_move_input = {0.0f, 0.0f};
    {
        // The lock covers just the read of input_state and is released before any camera work.
        auto guard = input_lock.lock();
        if (input_state.input_enabled == 0)
            return;
    }
    // A seated player's sticks turn the camera only while free look is held.
    if (!hooks.map_minimised() || (view_camera.is_seated && !free_look_held))
        return;
    // In photo mode the view stick turns the camera only once the controls are hidden. The
    // movement below has the same condition, except that noclip also allows it.
    if (!(photo_mode_active && !photo_mode_controls_hidden))
    {
        const vx_vec2 view = dead_zoned(pad_axis_value(table[action_axis_view_x], pad),
                                        pad_axis_value(table[action_axis_view_y], pad));
        if (view.x != 0.0f || view.y != 0.0f)
        {
            const float z =
                view_camera.is_zoomed ? std::clamp(view_camera.zoom_fov / 0.4f, 0.1f, 1.0f) : 1.0f;
            // The stick reports a position, not a distance, so the turn is scaled by frame time: a
            // full stick unzoomed turns 0.03 at 1/60 s and 0.06 at 1/30 s. Mouse deltas need no
            // such factor.
            const float frames = view_camera.frame_time * 60.0f;
            view_camera.yaw += view.x * 0.03f * z * frames;
            view_camera.pitch += view.y * 0.03f * z * frames;
        }
    }
    if ((photo_mode_active && photo_mode_controls_hidden) || noclip_enabled)
    {
        const vx_vec2 move = dead_zoned(move_x, move_y);
        if (move.x != 0.0f || move.y != 0.0f)
            view_camera.free_move_input = move;
    }
}

void c_game_state_simulation::on_action(game_state_switch&, game_to_logic_queue& game_events,
                                        const vx_gamepad_state& pad, std::int32_t button, std::int32_t action)
{
    c_application_ui_hooks& hooks = ui_hooks();
    if (hooks.pad_key(pad_navigation_flags(pad, button), pad, button, action) ||
        hooks.map_pad_key(pad, button, action))
        return;
    // A press of the back button first leaves photo mode, then closes an open map, and otherwise
    // acts as an ordinary binding. Its release does not enter this branch and goes to the bindings
    // below, so held flags bound to the same button are cleared.
    const input_action& back = input_action_table_get()[action_ui_back];
    if (back.pad_index == pad.index && back.pad_button == button && action == 1 &&
        !hooks.hud_focus_or_capture())
    {
        if (photo_mode_active)
            hooks.queue_hud_action(hud_action_leave_photo_mode);
        else if (!hooks.map_minimised())
            hooks.toggle_map();
        else
            handle_bound_pad_button(game_events, pad.index, button, action);
        return;
    }
    handle_bound_pad_button(game_events, pad.index, button, action);
}

// Photo mode needs the right button held, which leaves the pointer free for its controls
// otherwise. Being in bed blocks the look except in photo mode.
bool c_game_state_simulation::is_mouse_look_active()
{
    const c_application_ui_hooks& hooks = ui_hooks();
    return (!photo_mode_active || right_mouse_held) && hooks.map_minimised() &&
           hooks.overlay_panels_hidden() && (!is_in_bed || photo_mode_active) && !hooks.keypad_open() &&
           !hooks.incapacitated_menu_shown();
}

// Shared by keyboard, mouse and pad; the matcher decides whether a table entry belongs to the
// input. Most checks are independent, so one input bound to several actions triggers them all. An
// action of 1 is a press and any other value clears held flags.
template <typename Matches>
void c_game_state_simulation::handle_bound_input(game_to_logic_queue& game_events, const Matches& matches,
                                                 std::int32_t action, bool pad)
{
    const input_action_table& table = input_action_table_get();
    const auto bound = [&](std::int32_t index) { return matches(table[static_cast<std::size_t>(index)]); };
    const bool pressed = action == 1;
    c_application_ui_hooks& hooks = ui_hooks();
    // 1-2.
    if (bound(action_player_list) && is_dedicated_server())
        hooks.show_player_list(pressed);
    if (input_blocked)
        return;
    // 3. Held flags.
    const std::pair<std::int32_t, bool*> held[] = {{action_sprint, &sprint_held},
                                                   {action_trim, &trim_held},
                                                   {action_emote_wheel, &emote_wheel_held},
                                                   {action_quick_chat, &quick_chat_held},
                                                   {action_labels_detailed, &labels_detailed_held},
                                                   {action_voice_chat, &voice_chat_held}};
    for (const auto& [index, flag] : held)
    {
        if (bound(index))
            *flag = pressed;
    }
    // 4. Noclip follows the game setting.
    if (bound(action_noclip) && pressed)
    {
        // With the setting off, a press can only end noclip. The logic is told just when the state
        // really changed, so pressing with noclip already off sends nothing.
        const bool was = noclip_enabled;
        if (game_settings_get().no_clip)
        {
            noclip_enabled = !noclip_enabled;
            queue_game_event_debug_toggle_flying(game_events, noclip_enabled);
        }
        else
        {
            noclip_enabled = false;
            if (was)
                queue_game_event_debug_toggle_flying(game_events, false);
        }
    }
    // 5-6.
    if (bound(action_hide_seat_ui) && pressed && !photo_mode_active && seated)
        hooks.toggle_seat_ui_hidden();
    if (bound(action_free_view) && view_camera.allows_free_look)
    {
        view_camera.free_look_held = pressed;
        // The state's own copy is what on_gamepad_axes checks for a seated player; the camera has
        // its own, and the two are set together.
        free_look_held = pressed;
    }
    // 7. Key actions for the logic.
    if (bound(action_return_to_workbench) && pressed)
        push_key_action(game_events, action_return_to_workbench, action);
    if (bound(action_use_seat))
        push_key_action(game_events, action_use_seat, action);
    // An input bound to both hands counts as left only.
    if (bound(action_interact_left))
        push_key_action(game_events, action_interact_left, action);
    else if (bound(action_interact_right))
        push_key_action(game_events, action_interact_right, action);
    if (!photo_mode_active && !creative_menu_open)
    {
        // Use and secondary are sent on press and release because they can be held; drop and
        // cycling are sent on the press alone, so one push gives one step.
        for (const std::int32_t index : {action_equipment_use, action_equipment_secondary})
        {
            if (bound(index))
                push_key_action(game_events, index, action);
        }
        for (const std::int32_t index :
             {action_equipment_drop, action_equipment_cycle_next, action_equipment_cycle_prev})
        {
            if (bound(index) && pressed)
                push_key_action(game_events, index, action);
        }
    }
    for (const std::int32_t index : {action_camera_mode, action_map})
    {
        if (bound(index) && pressed)
            push_key_action(game_events, index, action);
    }
    // 8-9.
    if (bound(action_zoom))
    {
        // zoom_held follows the input in all cases. The camera's flag is left untouched while the
        // creative menu is open and is forced off in photo mode.
        zoom_held = pressed;
        if (!creative_menu_open)
            view_camera.is_zoom_key_held = pressed && !photo_mode_active;
    }
    if (photo_mode_active)
    {
        if (bound(action_photo_hide) && pressed)
        {
            // on_gamepad_axes reads this flag to choose between the controls and flying the
            // camera, so hover and focus are dropped with it.
            photo_mode_controls_hidden = !photo_mode_controls_hidden;
            hooks.leave_hover_and_focus();
        }
        if (bound(action_photo_pause) && pressed && !is_dedicated_server())
            game_events.push(vx_make_owned<c_event_game_to_logic_toggle_photo_mode_paused>());
        if (bound(action_photo_reset) && pressed)
        {
            auto event = vx_make_owned<c_event_game_to_logic_reset_photo_mode>();
            event->value = static_cast<std::uint8_t>(action);
            game_events.push(std::move(event));
        }
    }
    // 10. The camera's held flags (the pad's go the same way).
    (void)pad;
    const std::pair<std::int32_t, c_game_view_camera::e_held> look[] = {
        {action_pad_look_left, c_game_view_camera::look_left},
        {action_pad_look_right, c_game_view_camera::look_right},
        {action_pad_look_down, c_game_view_camera::look_down},
        {action_pad_look_up, c_game_view_camera::look_up}};
    for (const auto& [index, flag] : look)
    {
        if (bound(index))
            view_camera.held[flag] = pressed;
    }
    // The movement flags are set only while the camera moves freely; the look flags above are set
    // regardless.
    if (!view_camera.free_moving())
        return;
    const std::pair<std::int32_t, c_game_view_camera::e_held> moves[] = {
        {action_up, c_game_view_camera::move_forward},
        {action_down, c_game_view_camera::move_backward},
        {action_left, c_game_view_camera::move_left},
        {action_right, c_game_view_camera::move_right},
        {action_photo_crane_up, c_game_view_camera::move_up},
        {action_photo_crane_down, c_game_view_camera::move_down},
        {action_photo_slow, c_game_view_camera::move_slow},
        {action_photo_fast, c_game_view_camera::move_fast},
        {action_photo_very_fast, c_game_view_camera::move_very_fast}};
    for (const auto& [index, flag] : moves)
    {
        if (bound(index))
            view_camera.held[flag] = pressed;
    }
}

void c_game_state_simulation::handle_bound_key(game_to_logic_queue& game_events, std::int32_t key,
                                               std::int32_t action)
{
    handle_bound_input(
        game_events, [key](const input_action& binding) { return binding.key == key; }, action, false);
}

void c_game_state_simulation::handle_bound_mouse_button(game_to_logic_queue& game_events, std::int32_t button,
                                                        std::int32_t action)
{
    handle_bound_input(
        game_events, [button](const input_action& binding) { return binding.mouse_button == button; }, action,
        false);
}

void c_game_state_simulation::handle_bound_pad_button(game_to_logic_queue& game_events, std::int32_t pad,
                                                      std::int32_t button, std::int32_t action)
{
    // Pad index and button must both match, so the same button on another pad does not trigger the
    // binding.
    handle_bound_input(
        game_events,
        [pad, button](const input_action& binding)
        { return binding.pad_index == pad && binding.pad_button == button; },
        action, true);
}
