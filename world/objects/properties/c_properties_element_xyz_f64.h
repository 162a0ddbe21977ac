#pragma once
// A double vector row: as the float vector row, bound to a double vector and writing what is typed
// or pasted into the translation of the scene object's transform. Typed components pass through
// single precision.

#include "engine/core/math/vx_vec_types.h"
#include "world/objects/properties/c_properties_element.h"

class c_scene_object;

class c_properties_element_xyz_f64 final : public c_properties_element
{
public:
    c_properties_element_xyz_f64(vx_dev_ui_composite& composite_, std::int32_t action_id_, vx_string label,
                                 const vx_vec3d* value_, c_scene_object* user_);

    void refresh() override;
    void apply(scene_platform_context* context, c_resource_manager_deferred* resources,
               c_properties_clipboard& clipboard) override;

    const vx_vec3d* value = nullptr;
    c_scene_object* user = nullptr;
    vx_dev_ui_item_editbox* boxes[3] = {};
    vx_dev_ui_item_button_press* copy = nullptr;
    vx_dev_ui_item_button_press* paste = nullptr;

private:
    void set_translation(const vx_vec3d& v) const;
};
