#pragma once
// vx_dev_ui_item_selector: a choice among options shown as "(i/n) text" between a "-" and a "+"
// button that step backwards and forwards, wrapping. It pushes no action; its owner reads the index.

#include "engine/core/vx_string.h"
#include "engine/platform/dev_ui/vx_dev_ui_composite.h"

class vx_dev_ui_item_text;
class vx_dev_ui_item_button_press;

class vx_dev_ui_item_selector : public vx_dev_ui_composite
{
public:
    struct option
    {
        vx_string text;
        std::int32_t value = 0;
    };

    vx_dev_ui_item_selector();

    // Adds (once) the text between the two buttons, sizes them to the selector and builds them.
    void build() override;
    void layout() override;

    // Appends an option (the text is taken over). Options are added before build.
    void add_option(std::int32_t value, vx_string text);
    // The next option, back to the first after the last; the label follows. Without options: index 0.
    void next();
    // The previous option, the last before the first; the label follows. Without options: index 0.
    void previous();
    // "(index + 1/count) text"; nothing without options.
    void refresh_label();
    // The value of the current option; 0 without options.
    [[nodiscard]] std::int32_t value() const;

    vx_dev_ui_item_text* text_item = nullptr;
    vx_ring_array<option> options;
    std::int32_t index = 0;

private:
    void place_children();

    vx_dev_ui_item_button_press* m_minus = nullptr;
    vx_dev_ui_item_button_press* m_plus = nullptr;
};
