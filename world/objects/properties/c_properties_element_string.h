#pragma once
// A text row: the label with copy ("c") and paste ("p") buttons, and an edit box under it.

#include "world/objects/properties/c_properties_element.h"

class c_properties_element_string final : public c_properties_element
{
public:
    using callback_type = void (*)(void* user, const vx_string& text);

    c_properties_element_string(vx_dev_ui_composite& composite_, std::int32_t action_id_, vx_string label,
                                const vx_string* value_, callback_type callback_, void* user_);

    void refresh() override;
    void apply(scene_platform_context* context, c_resource_manager_deferred* resources,
               c_properties_clipboard& clipboard) override;

    const vx_string* value = nullptr;
    callback_type callback = nullptr;
    void* user = nullptr;
    vx_dev_ui_item_editbox* box = nullptr;
    vx_dev_ui_item_button_press* copy = nullptr;
    vx_dev_ui_item_button_press* paste = nullptr;
};
