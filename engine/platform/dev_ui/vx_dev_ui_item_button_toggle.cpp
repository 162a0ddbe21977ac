/*
 * Turns the push button into a two-state switch by reusing its two values: the press value stands
 * for on and the release value for off. Its background shows the state, so hovering changes the
 * colour only while it is off.
 */
#include "engine/platform/dev_ui/vx_dev_ui_item_button_toggle.h"

#include "engine/platform/dev_ui/vx_dev_ui_context.h"

#include <utility>

vx_dev_ui_item_button_toggle::vx_dev_ui_item_button_toggle(vx_string label_, std::int32_t on_value,
                                                           std::int32_t off_value)
    : vx_dev_ui_item_button_press(std::move(label_), on_value, off_value)
{
}

void vx_dev_ui_item_button_toggle::on_hover_enter()
{
    if (on == 0)
    {
        background = context->colour(dev_ui_palette_hovered);
    }
}

void vx_dev_ui_item_button_toggle::on_hover_leave()
{
    if (on == 0)
    {
        background = context->colour(dev_ui_palette_item);
    }
}

void vx_dev_ui_item_button_toggle::on_press(vx_dev_ui_action_queue& actions)
{
    // The state flips before the value is chosen. With on value 3 and off value 4, the first press
    // pushes 3 and the second 4.
    set_on(on == 0);
    const std::int32_t value = on != 0 ? press_value : release_value;
    if (value != 0)
    {
        dev_ui_push_action(actions, value);
    }
}

// Overridden as empty because the base would push the off value and run the callback at each
// release.
void vx_dev_ui_item_button_toggle::on_release(vx_dev_ui_action_queue&) {}

void vx_dev_ui_item_button_toggle::set_on(bool on_)
{
    on = on_ ? 1 : 0;
    // Without a context there is no palette to read, so only the state is kept.
    if (context == nullptr)
    {
        return;
    }
    if (on != 0)
    {
        background = context->colour(dev_ui_palette_pressed);
    }
    else
    {
        background = context->colour(hovered != 0 ? dev_ui_palette_hovered : dev_ui_palette_item);
    }
}
