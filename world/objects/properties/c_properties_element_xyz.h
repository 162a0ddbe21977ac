#pragma once
// A float vector row: the label with copy and paste buttons, and a line of three boxes "x", "y", "z".
// A typed component goes to the callback with the other two as bound when apply began.

#include "engine/core/math/vx_vec_types.h"
#include "world/objects/properties/c_properties_element.h"

class c_properties_element_xyz final : public c_properties_element
{
public:
    using callback_type = void (*)(void* user, float x, float y, float z);

    c_properties_element_xyz(vx_dev_ui_composite& composite_, std::int32_t action_id_, vx_string label,
                             const vx_vec3* value_, callback_type callback_, void* user_);

    void refresh() override;
    void apply(scene_platform_context* context, c_resource_manager_deferred* resources,
               c_properties_clipboard& clipboard) override;

    const vx_vec3* value = nullptr;
    callback_type callback = nullptr;
    void* user = nullptr;
    vx_dev_ui_item_editbox* boxes[3] = {};
    vx_dev_ui_item_button_press* copy = nullptr;
    vx_dev_ui_item_button_press* paste = nullptr;
};
