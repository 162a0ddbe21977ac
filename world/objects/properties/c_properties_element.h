#pragma once
// c_properties_element: one row of a developer property panel. The row puts its overlay items into
// the panel's composite, one under the other, and is bound to a value of a scene object and to a
// change callback: refresh shows the bound value (an edit box that has the focus keeps the
// developer's text), apply reads what the developer did and passes the new value on.
//
// A button counts as clicked when the overlay marks it hovered while apply runs; an edit box is read
// when it has the focus. Typed numbers follow the C conventions (empty or not a number: 0); a value
// that is not finite is refused and the bound value stays. The row removes its items from the
// composite when it goes, so it goes before the overlay does.

#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "world/objects/properties/c_properties_clipboard.h"

#include <cstdint>
#include <initializer_list>
#include <string_view>

class c_resource_manager_deferred;
class vx_dev_ui_composite;
class vx_dev_ui_element;
class vx_dev_ui_item_button_press;
class vx_dev_ui_item_editbox;
class vx_dev_ui_layout_row;
struct scene_platform_context;

class c_properties_element
{
public:
    c_properties_element(vx_dev_ui_composite& composite_, std::int32_t action_id_);
    c_properties_element(const c_properties_element&) = delete;
    c_properties_element& operator=(const c_properties_element&) = delete;
    // Removes the row's top-level items from the composite (the overlay deletes them).
    virtual ~c_properties_element();

    virtual void refresh() {}
    virtual void apply(scene_platform_context* context, c_resource_manager_deferred* resources,
                       c_properties_clipboard& clipboard)
    {
        (void)context;
        (void)resources;
        (void)clipboard;
    }

    vx_dev_ui_composite* composite = nullptr;
    std::int32_t action_id = 0;

protected:
    // Adds a top-level item to the composite and remembers it.
    vx_dev_ui_element* add_item(vx_dev_ui_element* item);
    void add_label(vx_string label);
    // An edit box reporting the panel's action id.
    vx_dev_ui_item_editbox* add_box();
    // A row (spacing 40) of the label and a row (spacing 10) of push buttons; the buttons in `out`.
    void add_label_line(vx_string label, std::initializer_list<const char*> buttons,
                        vx_dev_ui_item_button_press** out);
    // A row (spacing 10) of one column per letter, each a one-letter text over an edit box.
    void add_value_line(std::string_view letters, vx_dev_ui_item_editbox** boxes);
    // A push button reporting the panel's action id when released.
    [[nodiscard]] vx_dev_ui_item_button_press* make_button(const char* label) const;

    [[nodiscard]] static bool clicked(const vx_dev_ui_element* element);
    [[nodiscard]] static bool focused(const vx_dev_ui_item_editbox* box);
    // Shows the text unless the box has the focus.
    static void show(vx_dev_ui_item_editbox* box, const vx_string& text);
    // "%4.2f".
    [[nodiscard]] static vx_string format_float(double value);
    // The box's text as a number (atof, 0 when empty); false when it is not finite as an f32.
    [[nodiscard]] static bool parse_float(const vx_dev_ui_item_editbox* box, float& out);

private:
    vx_ring_array<vx_dev_ui_element*> m_items;
};
