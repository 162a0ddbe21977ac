#pragma once
// A bit row: one toggle carrying the label, on while the bit of the word is set. Clicking flips the
// bit in the word, then tells the scene object (its season bit).

#include "world/objects/properties/c_properties_element.h"

class c_scene_object;
class vx_dev_ui_item_button_toggle;

class c_properties_element_flag final : public c_properties_element
{
public:
    c_properties_element_flag(vx_dev_ui_composite& composite_, std::int32_t action_id_, vx_string label,
                              std::uint32_t* word_, std::uint32_t bit_, c_scene_object* user_);

    void refresh() override;
    void apply(scene_platform_context* context, c_resource_manager_deferred* resources,
               c_properties_clipboard& clipboard) override;

    std::uint32_t* word = nullptr;
    std::uint32_t bit = 0;
    c_scene_object* user = nullptr;
    vx_dev_ui_item_button_toggle* toggle = nullptr;
};

// A toggle's state and colour: pressed when on, else hovered when hovered, else the item colour.
void properties_show_toggle(vx_dev_ui_item_button_toggle& toggle, bool on);
