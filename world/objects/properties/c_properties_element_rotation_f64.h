#pragma once
// A rotation row: the label with a "reset" button and a line of three boxes "x", "y", "z", empty
// after each refresh. Degrees typed into a box turn the bound matrix about that world axis; the
// result, or the identity after "reset", becomes the upper 3x3 of the scene object's transform.

#include "engine/core/math/vx_mat_types.h"
#include "world/objects/properties/c_properties_element.h"

class c_scene_object;

class c_properties_element_rotation_f64 final : public c_properties_element
{
public:
    c_properties_element_rotation_f64(vx_dev_ui_composite& composite_, std::int32_t action_id_,
                                      vx_string label, const vx_mat4d* value_, c_scene_object* user_);

    void refresh() override;
    void apply(scene_platform_context* context, c_resource_manager_deferred* resources,
               c_properties_clipboard& clipboard) override;

    const vx_mat4d* value = nullptr;
    c_scene_object* user = nullptr;
    vx_dev_ui_item_editbox* boxes[3] = {};
    vx_dev_ui_item_button_press* reset = nullptr;

private:
    void set_rotation(const vx_mat4d& rotation) const;
};
