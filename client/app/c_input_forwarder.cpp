/*
 * Replays one frame's queues into the game's handlers, grouped by kind and not by time: focus,
 * keys, editing keys, characters, pointer, mouse buttons, pad axes, pad buttons. The input is only
 * read, so the caller has to clear the queues before the next frame or the events arrive twice.
 */
#include "client/app/c_input_forwarder.h"

#include "game/application/c_application_state_game.h"

#include <algorithm>

namespace
{

vx_gamepad_state gamepad_of(const vx_joystick_state& joystick)
{
    vx_gamepad_state pad;
    pad.connected = joystick.present;
    pad.index = joystick.index;
    pad.axes = joystick.axes;
    return pad;
}

} // namespace

void c_input_forwarder::forward(c_application_state_game& game, const vx_platform_input& input,
                                std::int32_t width, std::int32_t height)
{
    const vx_window_input_state& window = input.window_input;
    for (const std::int32_t event : input.window_events)
    {
        // Comes before the pointer event below, so a position queued in the same frame already
        // counts as the first one after the focus gain.
        if (event == window_event_focus_gained)
            game.forget_pointer();
    }
    for (const vx_key_event& event : window.key_events)
    {
        if (event.action != 2)
            game.on_key(event.key, event.action);
    }
    for (const std::int32_t key : window.key_presses)
        game.on_key_press(key);
    for (const std::uint32_t character : window.characters)
        game.on_char(character);
    float wheel = 0.0f;
    for (const vx_wheel_step& step : window.wheel_steps)
        wheel += static_cast<float>(step.y);
    if (!window.pointer_positions.empty())
    {
        // At 1280 by 720 the position (960, 180) gives 960 / 640 - 1 = 0.5 and 1 - 180 / 360 =
        // 0.5. The max keeps a window of size 0 from dividing by zero.
        const vx_pointer_position& position = window.pointer_positions.back();
        m_pointer_x = static_cast<float>(position.x) / (static_cast<float>(std::max(width, 1)) / 2.0f) - 1.0f;
        m_pointer_y =
            1.0f - static_cast<float>(position.y) / (static_cast<float>(std::max(height, 1)) / 2.0f);
    }
    // Wheel steps alone send the kept position again. Steps that cancel out, such as 1 and -1,
    // send nothing by themselves.
    if (!window.pointer_positions.empty() || wheel != 0.0f)
        game.on_mouse_move(m_pointer_x, m_pointer_y, wheel);
    for (const vx_mouse_button_event& event : window.mouse_buttons)
        game.on_mouse_button(event.button, event.down);
    for (const vx_joystick_state& joystick : input.joysticks)
    {
        if (joystick.present)
            game.on_gamepad_axes(gamepad_of(joystick));
    }
    for (const vx_joystick_button_event& event : input.joystick_button_events)
    {
        // The application state ignores pads and buttons outside their ranges.
        vx_gamepad_state pad;
        pad.index = event.joystick;
        if (event.joystick >= 0 && event.joystick < static_cast<std::int32_t>(joystick_count))
            pad = gamepad_of(input.joysticks[static_cast<std::size_t>(event.joystick)]);
        game.on_action(pad, event.button, event.down);
    }
}
