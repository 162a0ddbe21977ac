#pragma once
// vx_dev_ui_item_button_toggle: a button that flips between on and off at each press, pushing the
// value of its new state (0 pushes nothing). Releasing does nothing.

#include "engine/platform/dev_ui/vx_dev_ui_item_button_press.h"

class vx_dev_ui_item_button_toggle : public vx_dev_ui_item_button_press
{
public:
    // on_value is pushed when it turns on, off_value when it turns off.
    vx_dev_ui_item_button_toggle(vx_string label_, std::int32_t on_value, std::int32_t off_value);

    void on_hover_enter() override;
    void on_hover_leave() override;
    void on_press(vx_dev_ui_action_queue& actions) override;
    void on_release(vx_dev_ui_action_queue& actions) override;

    // Sets the state without pushing anything, with its colour.
    void set_on(bool on_);

    std::uint8_t on = 0;
};
