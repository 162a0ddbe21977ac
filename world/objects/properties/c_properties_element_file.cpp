/*
 * Lets a developer replace a file path by typing it, in steps spread over separate apply calls. A
 * click on the button reveals the hidden edit box and returns; a later call that finds the box
 * focused passes its text through rom_relative_path. An accepted path goes to the callback, then
 * into the shown text, and the box hides again. A refused path leaves the box open with its text,
 * so it can be corrected.
 */
#include "world/objects/properties/c_properties_element_file.h"

#include "engine/core/data_file.h"
#include "engine/core/file_lock.h"
#include "engine/core/safe_path.h"
#include "engine/platform/dev_ui/vx_dev_ui_composite.h"
#include "engine/platform/dev_ui/vx_dev_ui_item_button_press.h"
#include "engine/platform/dev_ui/vx_dev_ui_item_editbox.h"
#include "engine/platform/dev_ui/vx_dev_ui_item_text.h"
#include "engine/platform/dev_ui/vx_dev_ui_layout_row.h"
#include "engine/platform/files.h"

#include <string>
#include <utility>

c_properties_element_file::c_properties_element_file(vx_dev_ui_composite& composite_, std::int32_t action_id_,
                                                     vx_string label, const vx_string& value,
                                                     callback_type callback_, void* user_)
    : c_properties_element(composite_, action_id_), callback(callback_), user(user_)
{
    add_label(std::move(label));
    auto* line = static_cast<vx_dev_ui_layout_row*>(add_item(new vx_dev_ui_layout_row(10)));
    file_text = line->add(vx_make_owned<vx_dev_ui_item_text>(value));
    browse = static_cast<vx_dev_ui_item_button_press*>(
        line->add_child(vx_owned_ptr<vx_dev_ui_element>(make_button("..."))));
    path_box = add_box();
    path_box->visible = 0;
}

void c_properties_element_file::show_path_box(bool shown)
{
    // Visibility changes first, so that the layout pass works from the new state.
    path_box->visible = shown ? 1 : 0;
    composite->layout();
}

bool c_properties_element_file::rom_relative_path(const vx_string& chosen, vx_string& out)
{
    const std::string_view text = chosen.view();
    const std::size_t at = text.find("rom");
    // The 4 covers "rom" and one separator: in "C:\game\rom\tex\a.png" the match is at 8, so the
    // path starts at 12 and becomes "tex/a.png". Text that ends with the match is refused here,
    // which also keeps substr in range.
    if (at == std::string_view::npos || at + 4 > text.size())
    {
        return false;
    }
    std::string path(text.substr(at + 4));
    for (char& c : path)
    {
        c = c == '\\' ? '/' : c;
    }
    // The text is checked before it is resolved, so a path refused here never reaches the disk
    // tests below.
    if (path.empty() || !is_safe_relative_path(std::string_view(path)))
    {
        return false;
    }
    vx_string relative(std::string_view{path});
    vx_string resolved;
    resolve_data_path(data_location_rom, relative, resolved);
    if (data_file_missing(file_lock(), data_location_rom, relative) || platform::is_folder(resolved.c_str()))
    {
        return false;
    }
    // Written only on success; on every false return the caller's string is untouched.
    out = std::move(relative);
    return true;
}

void c_properties_element_file::apply(scene_platform_context* context, c_resource_manager_deferred* resources,
                                      c_properties_clipboard&)
{
    if (clicked(browse) && path_box->visible == 0)
    {
        show_path_box(true);
        return;
    }
    if (path_box->visible == 0 || !focused(path_box))
    {
        return;
    }
    vx_string path;
    if (!rom_relative_path(path_box->text, path))
    {
        return;
    }
    if (callback != nullptr)
    {
        callback(user, path, context, resources);
    }
    file_text->set_text(path);
    show_path_box(false);
}
