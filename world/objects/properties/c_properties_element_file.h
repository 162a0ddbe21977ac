#pragma once
// A file row: the label, then a line of the current file text and a "..." button. There is no system
// file dialog: "..." shows an edit box under the line, into which the developer types a path. On
// enter the text after the first "rom" and its separator, with backslashes turned into "/", is the
// path below "rom/"; when it stays below that folder and names a file there, the callback gets it
// (with the context and resource manager given to apply), the file text shows it and the box hides.
// Anything else passes nothing on.

#include "world/objects/properties/c_properties_element.h"

class vx_dev_ui_item_text;

class c_properties_element_file final : public c_properties_element
{
public:
    using callback_type = void (*)(void* user, const vx_string& path, scene_platform_context* context,
                                   c_resource_manager_deferred* resources);

    c_properties_element_file(vx_dev_ui_composite& composite_, std::int32_t action_id_, vx_string label,
                              const vx_string& value, callback_type callback_, void* user_);

    void apply(scene_platform_context* context, c_resource_manager_deferred* resources,
               c_properties_clipboard& clipboard) override;

    // The path below "rom/" that a chosen file's full path names; false when it names none.
    [[nodiscard]] static bool rom_relative_path(const vx_string& chosen, vx_string& out);

    callback_type callback = nullptr;
    void* user = nullptr;
    vx_dev_ui_item_text* file_text = nullptr;
    vx_dev_ui_item_button_press* browse = nullptr;
    vx_dev_ui_item_editbox* path_box = nullptr;

private:
    void show_path_box(bool shown);
};
