#pragma once
// A yes/no row: one toggle carrying the label, showing the value. Clicking passes the toggle's new
// state to the callback; the row does not write the value.

#include "world/objects/properties/c_properties_element.h"

class vx_dev_ui_item_button_toggle;

class c_properties_element_bool final : public c_properties_element
{
public:
    using callback_type = void (*)(void* user, bool on);

    c_properties_element_bool(vx_dev_ui_composite& composite_, std::int32_t action_id_, vx_string label,
                              const std::uint8_t* value_, callback_type callback_, void* user_);

    void refresh() override;
    void apply(scene_platform_context* context, c_resource_manager_deferred* resources,
               c_properties_clipboard& clipboard) override;

    const std::uint8_t* value = nullptr;
    callback_type callback = nullptr;
    void* user = nullptr;
    vx_dev_ui_item_button_toggle* toggle = nullptr;
};
