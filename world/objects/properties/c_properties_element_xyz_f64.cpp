/*
 * Edits a scene object's position through a bound double vector and the clipboard. Values are read
 * through value but written through user, by way of set_translation, which both typed and pasted
 * vectors pass through. apply handles typed boxes, then copy, then paste, so a paste in the same
 * call has the last word.
 */
#include "world/objects/properties/c_properties_element_xyz_f64.h"

#include "engine/platform/dev_ui/vx_dev_ui_item_button_press.h"
#include "engine/platform/dev_ui/vx_dev_ui_item_editbox.h"
#include "world/objects/c_scene_object.h"

#include <cmath>
#include <utility>

c_properties_element_xyz_f64::c_properties_element_xyz_f64(vx_dev_ui_composite& composite_,
                                                           std::int32_t action_id_, vx_string label,
                                                           const vx_vec3d* value_, c_scene_object* user_)
    : c_properties_element(composite_, action_id_), value(value_), user(user_)
{
    vx_dev_ui_item_button_press* buttons[2] = {};
    add_label_line(std::move(label), {"c", "p"}, buttons);
    copy = buttons[0];
    paste = buttons[1];
    add_value_line("xyz", boxes);
}

void c_properties_element_xyz_f64::set_translation(const vx_vec3d& v) const
{
    // One infinite or NaN component rejects the whole vector, so the translation is never partly
    // updated.
    if (user != nullptr && std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z))
    {
        user->transform.set_translation(v);
    }
}

void c_properties_element_xyz_f64::refresh()
{
    const vx_vec3d v = value != nullptr ? *value : vx_vec3d{};
    const double parts[3] = {v.x, v.y, v.z};
    for (int k = 0; k < 3; ++k)
    {
        show(boxes[k], format_float(parts[k]));
    }
}

void c_properties_element_xyz_f64::apply(scene_platform_context*, c_resource_manager_deferred*,
                                         c_properties_clipboard& clipboard)
{
    const vx_vec3d bound = value != nullptr ? *value : vx_vec3d{};
    for (int k = 0; k < 3; ++k)
    {
        float typed = 0.0f;
        if (!focused(boxes[k]) || !parse_float(boxes[k], typed))
        {
            continue;
        }
        double parts[3] = {bound.x, bound.y, bound.z};
        // Only the typed component is narrowed: 0.1 arrives as about 0.100000001, while the other
        // two keep their full double values.
        parts[k] = static_cast<double>(typed);
        set_translation({parts[0], parts[1], parts[2]});
    }
    if (clicked(copy))
    {
        // Uses the double slot of the clipboard, separate from the one the float row uses, so a
        // copy made in one kind of row is not what the other pastes.
        clipboard.vec3d = bound;
    }
    if (clicked(paste))
    {
        const vx_vec3d v = clipboard.vec3d;
        const double parts[3] = {v.x, v.y, v.z};
        for (int k = 0; k < 3; ++k)
        {
            boxes[k]->set_text(format_float(parts[k]));
        }
        // Writes the clipboard's doubles directly, so a pasted position loses nothing to the
        // boxes' formatting or to single precision.
        set_translation(v);
    }
}
