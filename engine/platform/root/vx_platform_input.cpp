/*
 * Turns the window layer's joystick readings into stored state and button events. poll_joysticks
 * records which slots are present, and poll_joystick_inputs reads just those, so presence has to
 * be polled first. The stored buttons are the reference that each new reading is compared with.
 */
#include "engine/platform/root/vx_platform_input.h"

#include <algorithm>

vx_platform_input::vx_platform_input()
{
    for (std::uint32_t slot = 0; slot < joystick_count; ++slot)
    {
        joysticks[slot].index = static_cast<std::int32_t>(slot);
    }
}

void vx_platform_input::poll_joysticks(vx_window_layer& layer)
{
    for (vx_joystick_state& joystick : joysticks)
    {
        const bool present = layer.joystick_present(joystick.index);
        // The flag is cleared on a change in either direction; a slot that stays as it was keeps
        // it.
        if (present != joystick.present)
        {
            joystick.present = present;
            joystick.acknowledged = false;
        }
    }
}

void vx_platform_input::poll_joystick_inputs(vx_window_layer& layer)
{
    for (vx_joystick_state& joystick : joysticks)
    {
        if (!joystick.present)
        {
            continue;
        }
        const std::span<const float> axes = layer.joystick_axes(joystick.index);
        const std::size_t axis_count = std::min<std::size_t>(axes.size(), joystick_axis_count);
        // Zeroed first, so axes the device does not report read 0: with two reported, those from
        // index 2 on are 0. Extra axes are cut off by the minimum above.
        std::fill(joystick.axes.begin(), joystick.axes.end(), 0.0f);
        std::copy_n(axes.begin(), axis_count, joystick.axes.begin());

        const std::span<const std::uint8_t> buttons = layer.joystick_buttons(joystick.index);
        for (std::uint32_t button = 0; button < joystick_button_count; ++button)
        {
            // Any nonzero value counts as 1, so a change from 1 to 2 queues nothing. A button
            // beyond the reported list counts as up, which queues a release if it was held.
            const std::uint8_t down = button < buttons.size() && buttons[button] != 0 ? 1 : 0;
            if (down != joystick.buttons[button])
            {
                joystick.buttons[button] = down;
                joystick_button_events.push_back(
                    {joystick.index, static_cast<std::int32_t>(button), static_cast<std::int32_t>(down)});
            }
        }
    }
}

void vx_window_input_state::clear()
{
    key_events.destroy();
    key_presses.destroy();
    characters.destroy();
    pointer_positions.destroy();
    mouse_buttons.destroy();
    wheel_steps.destroy();
}

void vx_platform_input::clear_event_queues()
{
    // Queued events go, while the joysticks' presence, axes and buttons stay.
    window_input.clear();
    joystick_button_events.destroy();
    window_events.destroy();
}
