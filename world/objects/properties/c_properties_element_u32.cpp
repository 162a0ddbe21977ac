/*
 * Binds an edit box to an unsigned number: refresh prints the bound value, 0 when unbound, and
 * apply converts the focused text and reports it through the callback.
 */
#include "world/objects/properties/c_properties_element_u32.h"

#include "engine/platform/dev_ui/vx_dev_ui_item_editbox.h"

#include <cstdlib>
#include <utility>

c_properties_element_u32::c_properties_element_u32(vx_dev_ui_composite& composite_, std::int32_t action_id_,
                                                   vx_string label, const std::uint32_t* value_,
                                                   callback_type callback_, void* user_)
    : c_properties_element(composite_, action_id_), value(value_), callback(callback_), user(user_)
{
    add_label(std::move(label));
    box = add_box();
}

void c_properties_element_u32::refresh()
{
    // The cast to signed only fits the parameter type; "%u" prints the same 32 bits as unsigned.
    show(box, vx_string::construct_int(static_cast<std::int32_t>(value != nullptr ? *value : 0u), "%u"));
}

void c_properties_element_u32::apply(scene_platform_context*, c_resource_manager_deferred*,
                                     c_properties_clipboard&)
{
    // No parse check guards the call: "12ab" sends 12, and an empty box sends 0.
    if (focused(box) && callback != nullptr)
    {
        // The C conventions: leading decimal digits, 0 when there are none.
        callback(user, static_cast<std::uint32_t>(std::strtoul(box->text.c_str(), nullptr, 10)));
    }
}
