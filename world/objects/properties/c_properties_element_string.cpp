/*
 * Connects a string to an edit box and to the clipboard passed into apply. Focused text goes to
 * the callback as it stands, with no parsing, so an empty string is passed on too.
 */
#include "world/objects/properties/c_properties_element_string.h"

#include "engine/platform/dev_ui/vx_dev_ui_item_button_press.h"
#include "engine/platform/dev_ui/vx_dev_ui_item_editbox.h"

#include <utility>

c_properties_element_string::c_properties_element_string(vx_dev_ui_composite& composite_,
                                                         std::int32_t action_id_, vx_string label,
                                                         const vx_string* value_, callback_type callback_,
                                                         void* user_)
    : c_properties_element(composite_, action_id_), value(value_), callback(callback_), user(user_)
{
    vx_dev_ui_item_button_press* buttons[2] = {};
    add_label_line(std::move(label), {"c", "p"}, buttons);
    copy = buttons[0];
    paste = buttons[1];
    box = add_box();
}

void c_properties_element_string::refresh()
{
    show(box, value != nullptr ? *value : vx_string());
}

void c_properties_element_string::apply(scene_platform_context*, c_resource_manager_deferred*,
                                        c_properties_clipboard& clipboard)
{
    if (focused(box) && callback != nullptr)
    {
        callback(user, box->text);
    }
    if (clicked(copy))
    {
        // Takes the box's text and not the bound string, so an edit not yet stored is copied as
        // well.
        clipboard.text = box->text;
    }
    if (clicked(paste))
    {
        // The box is filled first because the callback is given the box's text. Pasting needs no
        // focus, and without a callback it still changes the box.
        box->set_text(clipboard.text);
        if (callback != nullptr)
        {
            callback(user, box->text);
        }
    }
}
