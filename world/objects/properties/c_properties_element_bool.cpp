/*
 * Ties one overlay toggle to a byte that it only reads. Refreshing copies the byte to the toggle,
 * and applying reports a click through the callback, which has to store the new state itself if it
 * is to last.
 */
#include "world/objects/properties/c_properties_element_bool.h"

#include "engine/platform/dev_ui/vx_dev_ui_item_button_toggle.h"
#include "world/objects/properties/c_properties_element_flag.h"

#include <utility>

// The byte and the user pointer are kept, not copied, so both must stay valid while the row is in
// use.
c_properties_element_bool::c_properties_element_bool(vx_dev_ui_composite& composite_, std::int32_t action_id_,
                                                     vx_string label, const std::uint8_t* value_,
                                                     callback_type callback_, void* user_)
    : c_properties_element(composite_, action_id_), value(value_), callback(callback_), user(user_)
{
    toggle = static_cast<vx_dev_ui_item_button_toggle*>(
        add_item(new vx_dev_ui_item_button_toggle(std::move(label), action_id_, action_id_)));
}

void c_properties_element_bool::refresh()
{
    // A null value pointer shows as off, and any nonzero byte as on.
    properties_show_toggle(*toggle, value != nullptr && *value != 0);
}

void c_properties_element_bool::apply(scene_platform_context*, c_resource_manager_deferred*,
                                      c_properties_clipboard&)
{
    if (clicked(toggle) && callback != nullptr)
    {
        callback(user, toggle->on != 0);
    }
}
