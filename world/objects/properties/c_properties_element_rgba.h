#pragma once
// A colour row: the label and a line of four boxes "r", "g", "b", "a" ("%4.2f"; 1.00 when unbound).
// A typed component goes to the callback with the other three as bound.

#include "world/objects/properties/c_properties_element.h"

#include <array>

class c_properties_element_rgba final : public c_properties_element
{
public:
    using callback_type = void (*)(void* user, float r, float g, float b, float a);

    c_properties_element_rgba(vx_dev_ui_composite& composite_, std::int32_t action_id_, vx_string label,
                              const std::array<float, 4>* value_, callback_type callback_, void* user_);

    void refresh() override;
    void apply(scene_platform_context* context, c_resource_manager_deferred* resources,
               c_properties_clipboard& clipboard) override;

    const std::array<float, 4>* value = nullptr;
    callback_type callback = nullptr;
    void* user = nullptr;
    vx_dev_ui_item_editbox* boxes[4] = {};
};
