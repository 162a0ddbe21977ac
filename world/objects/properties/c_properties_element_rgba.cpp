/*
 * Edits a four-float colour one component at a time: refresh fills the boxes from the bound array,
 * and apply sends a full set of four to the callback for each focused box that parses.
 */
#include "world/objects/properties/c_properties_element_rgba.h"

#include "engine/platform/dev_ui/vx_dev_ui_item_editbox.h"

#include <utility>

c_properties_element_rgba::c_properties_element_rgba(vx_dev_ui_composite& composite_, std::int32_t action_id_,
                                                     vx_string label, const std::array<float, 4>* value_,
                                                     callback_type callback_, void* user_)
    : c_properties_element(composite_, action_id_), value(value_), callback(callback_), user(user_)
{
    add_label(std::move(label));
    add_value_line("rgba", boxes);
}

void c_properties_element_rgba::refresh()
{
    const std::array<float, 4> v = value != nullptr ? *value : std::array<float, 4>{1.0f, 1.0f, 1.0f, 1.0f};
    for (int k = 0; k < 4; ++k)
    {
        show(boxes[k], format_float(v[static_cast<std::size_t>(k)]));
    }
}

void c_properties_element_rgba::apply(scene_platform_context*, c_resource_manager_deferred*,
                                      c_properties_clipboard&)
{
    // Copied before the loop, so a callback that writes the bound array cannot change the
    // components used for a later box.
    const std::array<float, 4> bound =
        value != nullptr ? *value : std::array<float, 4>{1.0f, 1.0f, 1.0f, 1.0f};
    for (int k = 0; k < 4; ++k)
    {
        float typed = 0.0f;
        if (!focused(boxes[k]) || callback == nullptr || !parse_float(boxes[k], typed))
        {
            continue;
        }
        // Starts from the bound colour each time: with 1, 1, 1, 1 bound, 0.5 typed into the second
        // box sends 1, 0.5, 1, 1.
        std::array<float, 4> parts = bound;
        parts[static_cast<std::size_t>(k)] = typed;
        callback(user, parts[0], parts[1], parts[2], parts[3]);
    }
}
