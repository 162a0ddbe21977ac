/*
 * Pairs a read-only view of a number with a callback that receives edits.
 */
#pragma once
// A whole-number row: the label and an edit box showing the value as "%u".

#include "world/objects/properties/c_properties_element.h"

class c_properties_element_u32 final : public c_properties_element
{
public:
    using callback_type = void (*)(void* user, std::uint32_t value);

    c_properties_element_u32(vx_dev_ui_composite& composite_, std::int32_t action_id_, vx_string label,
                             const std::uint32_t* value_, callback_type callback_, void* user_);

    void refresh() override;
    void apply(scene_platform_context* context, c_resource_manager_deferred* resources,
               c_properties_clipboard& clipboard) override;

    // Borrowed, so the number must outlive the row; null shows as 0.
    const std::uint32_t* value = nullptr;
    callback_type callback = nullptr;
    // Handed back to the callback unchanged; the row never looks inside it.
    void* user = nullptr;
    vx_dev_ui_item_editbox* box = nullptr;
};
