/*
 * Builds and drives a list of property rows that share one composite, one action id and one
 * clipboard. Each add method constructs a row of one kind and hands it to add_row, which stores it
 * in rows; refresh and apply then walk that list in the order of adding. The rows keep the value
 * and user pointers they are given, so whatever those point to has to stay alive as long as the
 * panel uses its rows.
 */
#include "world/objects/properties/c_properties_panel.h"

#include "world/objects/properties/c_properties_element_flag.h"
#include "world/objects/properties/c_properties_element_rotation_f64.h"
#include "world/objects/properties/c_properties_element_xyz_f64.h"

#include <utility>

// The composite is kept by address and not owned; it must still exist whenever a row is added.
c_properties_panel::c_properties_panel(vx_dev_ui_composite& composite_, std::int32_t action_id_)
    : composite(&composite_), action_id(action_id_)
{
}

c_properties_panel::~c_properties_panel()
{
    // The panel owns its rows, so pointers returned by add_row and add_mode end with it.
    rows.delete_all();
}

c_properties_element* c_properties_panel::add_row(vx_owned_ptr<c_properties_element> row)
{
    // Ownership moves into the list first; the caller gets a plain pointer for further setup and
    // must not delete it.
    return rows.push_back(std::move(row)).get();
}

void c_properties_panel::add_string(vx_string label, const vx_string* value,
                                    c_properties_element_string::callback_type callback, void* user)
{
    add_row(vx_make_owned<c_properties_element_string>(*composite, action_id, std::move(label), value,
                                                       callback, user));
}

void c_properties_panel::add_f32(vx_string label, const float* value,
                                 c_properties_element_f32::callback_type callback, void* user)
{
    add_row(vx_make_owned<c_properties_element_f32>(*composite, action_id, std::move(label), value, callback,
                                                    user));
}

void c_properties_panel::add_u32(vx_string label, const std::uint32_t* value,
                                 c_properties_element_u32::callback_type callback, void* user)
{
    add_row(vx_make_owned<c_properties_element_u32>(*composite, action_id, std::move(label), value, callback,
                                                    user));
}

void c_properties_panel::add_flag(vx_string label, std::uint32_t* word, std::uint32_t bit,
                                  c_scene_object* user)
{
    // The word is passed as writable because this row flips the bit in place, where the string,
    // number and float vector rows take const pointers and report through a callback.
    add_row(
        vx_make_owned<c_properties_element_flag>(*composite, action_id, std::move(label), word, bit, user));
}

void c_properties_panel::add_bool(vx_string label, const std::uint8_t* value,
                                  c_properties_element_bool::callback_type callback, void* user)
{
    add_row(vx_make_owned<c_properties_element_bool>(*composite, action_id, std::move(label), value, callback,
                                                     user));
}

void c_properties_panel::add_xyz(vx_string label, const vx_vec3* value,
                                 c_properties_element_xyz::callback_type callback, void* user)
{
    add_row(vx_make_owned<c_properties_element_xyz>(*composite, action_id, std::move(label), value, callback,
                                                    user));
}

void c_properties_panel::add_xyz_f64(vx_string label, const vx_vec3d* value, c_scene_object* user)
{
    // Takes the scene object in place of a callback, as the row writes the object's transform
    // itself.
    add_row(
        vx_make_owned<c_properties_element_xyz_f64>(*composite, action_id, std::move(label), value, user));
}

void c_properties_panel::add_rotation_f64(vx_string label, const vx_mat4d* value, c_scene_object* user)
{
    add_row(vx_make_owned<c_properties_element_rotation_f64>(*composite, action_id, std::move(label), value,
                                                             user));
}

c_properties_element_mode* c_properties_panel::add_mode(vx_string label,
                                                        c_properties_element_mode::getter_type getter,
                                                        c_properties_element_mode::setter_type setter,
                                                        void* user)
{
    // The row starts without options, so it is returned for the caller to fill with add_option.
    // The cast holds because the row was created as this type in the same expression.
    return static_cast<c_properties_element_mode*>(add_row(vx_make_owned<c_properties_element_mode>(
        *composite, action_id, std::move(label), getter, setter, user)));
}

void c_properties_panel::add_file(vx_string label, const vx_string& value,
                                  c_properties_element_file::callback_type callback, void* user)
{
    // The value is a reference used for the initial text, not a pointer the row reads again; later
    // the text changes when the row accepts a path.
    add_row(vx_make_owned<c_properties_element_file>(*composite, action_id, std::move(label), value, callback,
                                                     user));
}

void c_properties_panel::refresh()
{
    for (vx_owned_ptr<c_properties_element>& row : rows)
    {
        row->refresh();
    }
}

void c_properties_panel::apply(scene_platform_context* context, c_resource_manager_deferred* resources)
{
    for (vx_owned_ptr<c_properties_element>& row : rows)
    {
        // Every row gets the same clipboard, so text or a vector copied in one row can be pasted
        // in another, in this pass if that row comes later or in a following one.
        row->apply(context, resources, clipboard);
    }
}
