/*
 * Turns a scene object by typed angles, each one a step from the bound matrix and not an absolute
 * orientation. apply builds a rotation about one axis, multiplies it with the bound matrix and
 * hands the product to set_rotation, which does the writing for typed turns and for the reset. The
 * matrix is read through value but written through user, so without a user nothing changes.
 */
#include "world/objects/properties/c_properties_element_rotation_f64.h"

#include "engine/platform/dev_ui/vx_dev_ui_item_button_press.h"
#include "engine/platform/dev_ui/vx_dev_ui_item_editbox.h"
#include "world/objects/c_scene_object.h"

#include <utility>

c_properties_element_rotation_f64::c_properties_element_rotation_f64(vx_dev_ui_composite& composite_,
                                                                     std::int32_t action_id_, vx_string label,
                                                                     const vx_mat4d* value_,
                                                                     c_scene_object* user_)
    : c_properties_element(composite_, action_id_), value(value_), user(user_)
{
    add_label_line(std::move(label), {"reset"}, &reset);
    add_value_line("xyz", boxes);
}

void c_properties_element_rotation_f64::set_rotation(const vx_mat4d& rotation) const
{
    // The whole matrix is tested before the first element is written, so a refused one leaves the
    // transform as it was.
    if (user == nullptr || !transform_is_finite(rotation))
    {
        return;
    }
    for (int column = 0; column < 3; ++column)
    {
        for (int row = 0; row < 3; ++row)
        {
            // Only the upper 3x3 is copied; the fourth row and column keep their values.
            user->transform.at(row, column) = rotation.at(row, column);
        }
    }
}

void c_properties_element_rotation_f64::refresh()
{
    for (vx_dev_ui_item_editbox* box : boxes)
    {
        // There is no stored angle to show, as a typed one is a relative turn.
        show(box, vx_string());
    }
}

void c_properties_element_rotation_f64::apply(scene_platform_context*, c_resource_manager_deferred*,
                                              c_properties_clipboard&)
{
    const vx_mat4d bound = value != nullptr ? *value : vx_mat4d();
    for (int k = 0; k < 3; ++k)
    {
        float degrees = 0.0f;
        if (!focused(boxes[k]) || !parse_float(boxes[k], degrees))
        {
            continue;
        }
        // Degrees to radians: 90 becomes about 1.5708.
        const double angle = static_cast<double>(degrees * 3.1415927f / 180.0f);
        vx_mat4d turn;
        if (k == 0)
        {
            turn.set_rotation_x(angle);
        }
        else if (k == 1)
        {
            turn.set_rotation_y(angle);
        }
        else
        {
            turn.set_rotation_z(angle);
        }
        set_rotation(vx_mat4d::product(turn, bound));
    }
    // Handled after the boxes, so a reset in the same call replaces any typed turn.
    if (clicked(reset))
    {
        set_rotation(vx_mat4d());
    }
}
