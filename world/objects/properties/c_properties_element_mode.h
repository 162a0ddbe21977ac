#pragma once
// A choice row: the label followed by ": " and the text of the option the getter names, and "prev"
// and "next" buttons that hand the neighbouring option's value to the setter, wrapping. A row
// without options shows its label and its buttons do nothing.

#include "world/objects/properties/c_properties_element.h"

class vx_dev_ui_item_text;

class c_properties_element_mode final : public c_properties_element
{
public:
    using getter_type = void (*)(void* user, std::uint32_t& value);
    using setter_type = void (*)(void* user, std::uint32_t value);

    struct option
    {
        std::int32_t value = 0;
        vx_string text;
    };

    c_properties_element_mode(vx_dev_ui_composite& composite_, std::int32_t action_id_, vx_string label_,
                              getter_type getter_, setter_type setter_, void* user_);

    // Appends an option (the text is taken over).
    void add_option(std::int32_t value, vx_string text);

    void refresh() override;
    void apply(scene_platform_context* context, c_resource_manager_deferred* resources,
               c_properties_clipboard& clipboard) override;

    vx_string label;
    vx_ring_array<option> options;
    getter_type getter = nullptr;
    setter_type setter = nullptr;
    void* user = nullptr;
    vx_dev_ui_item_text* label_item = nullptr;
    vx_dev_ui_item_button_press* prev = nullptr;
    vx_dev_ui_item_button_press* next = nullptr;

private:
    // The index of the option whose value the getter gives; -1 when none matches.
    [[nodiscard]] std::int32_t current() const;
};
