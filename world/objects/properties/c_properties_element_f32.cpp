/*
 * Binds one edit box to a float: refresh formats the bound value into the box (0 when unbound),
 * and apply hands a parsed entry to the callback, since the row itself only reads through its
 * pointer.
 */
#include "world/objects/properties/c_properties_element_f32.h"

#include "engine/platform/dev_ui/vx_dev_ui_item_editbox.h"

#include <utility>

c_properties_element_f32::c_properties_element_f32(vx_dev_ui_composite& composite_, std::int32_t action_id_,
                                                   vx_string label, const float* value_,
                                                   callback_type callback_, void* user_)
    : c_properties_element(composite_, action_id_), value(value_), callback(callback_), user(user_)
{
    add_label(std::move(label));
    box = add_box();
}

void c_properties_element_f32::refresh()
{
    show(box, format_float(value != nullptr ? *value : 0.0f));
}

void c_properties_element_f32::apply(scene_platform_context*, c_resource_manager_deferred*,
                                     c_properties_clipboard&)
{
    float typed = 0.0f;
    // Text that does not parse stops here, so the callback never receives the 0.0f that typed
    // starts with.
    if (focused(box) && callback != nullptr && parse_float(box, typed))
    {
        callback(user, typed);
    }
}
