/*
 * Edits a float vector by component or as a whole through the clipboard. refresh fills three boxes
 * from the bound vector; apply handles typed boxes first, then copy, then paste. Every change
 * leaves through the callback as a complete x, y, z, and without a callback only the boxes and the
 * clipboard change.
 */
#include "world/objects/properties/c_properties_element_xyz.h"

#include "engine/platform/dev_ui/vx_dev_ui_item_button_press.h"
#include "engine/platform/dev_ui/vx_dev_ui_item_editbox.h"

#include <utility>

c_properties_element_xyz::c_properties_element_xyz(vx_dev_ui_composite& composite_, std::int32_t action_id_,
                                                   vx_string label, const vx_vec3* value_,
                                                   callback_type callback_, void* user_)
    : c_properties_element(composite_, action_id_), value(value_), callback(callback_), user(user_)
{
    vx_dev_ui_item_button_press* buttons[2] = {};
    add_label_line(std::move(label), {"c", "p"}, buttons);
    copy = buttons[0];
    paste = buttons[1];
    add_value_line("xyz", boxes);
}

void c_properties_element_xyz::refresh()
{
    const vx_vec3 v = value != nullptr ? *value : vx_vec3{};
    const float parts[3] = {v.x, v.y, v.z};
    for (int k = 0; k < 3; ++k)
    {
        show(boxes[k], format_float(parts[k]));
    }
}

void c_properties_element_xyz::apply(scene_platform_context*, c_resource_manager_deferred*,
                                     c_properties_clipboard& clipboard)
{
    // One snapshot serves both the typed components and the copy, whatever the callback writes in
    // the meantime.
    const vx_vec3 bound = value != nullptr ? *value : vx_vec3{};
    for (int k = 0; k < 3; ++k)
    {
        float typed = 0.0f;
        if (!focused(boxes[k]) || callback == nullptr || !parse_float(boxes[k], typed))
        {
            continue;
        }
        // With 1, 2, 3 bound, 5 typed into the second box sends 1, 5, 3.
        float parts[3] = {bound.x, bound.y, bound.z};
        parts[k] = typed;
        callback(user, parts[0], parts[1], parts[2]);
    }
    if (clicked(copy))
    {
        // Copies the bound floats and not the box text, so digits lost in formatting are kept.
        clipboard.vec3 = bound;
    }
    if (clicked(paste))
    {
        const vx_vec3 v = clipboard.vec3;
        const float parts[3] = {v.x, v.y, v.z};
        for (int k = 0; k < 3; ++k)
        {
            boxes[k]->set_text(format_float(parts[k]));
        }
        if (callback != nullptr)
        {
            // Passes the clipboard's own values; the formatted text in the boxes is for display
            // and is not parsed back.
            callback(user, v.x, v.y, v.z);
        }
    }
}
