#pragma once
// c_properties_panel: the developer property panel of one scene object. The object's
// build_property_panel adds one row per editable value through the adders below; each row puts its
// overlay items into `composite`, one under the other, and its buttons and edit boxes report
// `action_id` to the overlay's action queue. The owner calls refresh each frame to show the values,
// and apply (with the panel's clipboard) when the overlay reports the action id. The panel deletes
// its rows, which take their items out of the composite: it goes before the overlay does.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "world/objects/properties/c_properties_element.h"
#include "world/objects/properties/c_properties_element_bool.h"
#include "world/objects/properties/c_properties_element_f32.h"
#include "world/objects/properties/c_properties_element_file.h"
#include "world/objects/properties/c_properties_element_mode.h"
#include "world/objects/properties/c_properties_element_string.h"
#include "world/objects/properties/c_properties_element_u32.h"
#include "world/objects/properties/c_properties_element_xyz.h"

class c_scene_object;

class c_properties_panel
{
public:
    c_properties_panel(vx_dev_ui_composite& composite_, std::int32_t action_id_);
    c_properties_panel(const c_properties_panel&) = delete;
    c_properties_panel& operator=(const c_properties_panel&) = delete;
    ~c_properties_panel();

    // The adders: each takes the label over, makes its row and appends it. Bound values are read at
    // each refresh and must outlive the row; null shows the row's default.
    void add_string(vx_string label, const vx_string* value,
                    c_properties_element_string::callback_type callback, void* user);
    void add_f32(vx_string label, const float* value, c_properties_element_f32::callback_type callback,
                 void* user);
    void add_u32(vx_string label, const std::uint32_t* value,
                 c_properties_element_u32::callback_type callback, void* user);
    // The row flips the bit in the word, then sets the object's season bit.
    void add_flag(vx_string label, std::uint32_t* word, std::uint32_t bit, c_scene_object* user);
    void add_bool(vx_string label, const std::uint8_t* value,
                  c_properties_element_bool::callback_type callback, void* user);
    void add_xyz(vx_string label, const vx_vec3* value, c_properties_element_xyz::callback_type callback,
                 void* user);
    // Writes into the translation of the object's transform.
    void add_xyz_f64(vx_string label, const vx_vec3d* value, c_scene_object* user);
    // Writes into the upper 3x3 of the object's transform.
    void add_rotation_f64(vx_string label, const vx_mat4d* value, c_scene_object* user);
    // The caller adds the options to the returned row.
    c_properties_element_mode* add_mode(vx_string label, c_properties_element_mode::getter_type getter,
                                        c_properties_element_mode::setter_type setter, void* user);
    void add_file(vx_string label, const vx_string& value, c_properties_element_file::callback_type callback,
                  void* user);
    // Appends a row made elsewhere (the screen's colour row).
    c_properties_element* add_row(vx_owned_ptr<c_properties_element> row);

    void refresh();
    void apply(scene_platform_context* context, c_resource_manager_deferred* resources);

    vx_ring_array<vx_owned_ptr<c_properties_element>> rows;
    vx_dev_ui_composite* composite = nullptr;
    std::int32_t action_id = 0;
    c_properties_clipboard clipboard;
};
