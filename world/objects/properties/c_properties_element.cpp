/*
 * Builds the overlay items of a property row and gives derived rows their shared input and text
 * helpers. Every top-level item goes through one function that hands it to the composite and notes
 * its pointer, which the destructor later uses to take the items out again. Items nested in a line
 * are reached through that line and are not noted.
 */
#include "world/objects/properties/c_properties_element.h"

#include "engine/core/vx_owned_ptr.h"
#include "engine/platform/dev_ui/vx_dev_ui_composite.h"
#include "engine/platform/dev_ui/vx_dev_ui_item_button_press.h"
#include "engine/platform/dev_ui/vx_dev_ui_item_editbox.h"
#include "engine/platform/dev_ui/vx_dev_ui_item_text.h"
#include "engine/platform/dev_ui/vx_dev_ui_layout_column.h"
#include "engine/platform/dev_ui/vx_dev_ui_layout_row.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

// Keeps the composite's address for later adds and for the destructor, so the composite must
// outlive the row.
c_properties_element::c_properties_element(vx_dev_ui_composite& composite_, std::int32_t action_id_)
    : composite(&composite_), action_id(action_id_)
{
}

c_properties_element::~c_properties_element()
{
    for (vx_dev_ui_element* item : m_items)
    {
        composite->remove_child(item);
    }
}

// Ownership passes to the composite; the pointer kept in the list and the one returned are plain
// references to the same item, which is why callers can cast the result back to the type they
// created.
vx_dev_ui_element* c_properties_element::add_item(vx_dev_ui_element* item)
{
    composite->add_child(vx_owned_ptr<vx_dev_ui_element>(item));
    m_items.push_back(item);
    return item;
}

void c_properties_element::add_label(vx_string label)
{
    add_item(new vx_dev_ui_item_text(std::move(label)));
}

vx_dev_ui_item_editbox* c_properties_element::add_box()
{
    return static_cast<vx_dev_ui_item_editbox*>(add_item(new vx_dev_ui_item_editbox(vx_string(), action_id)));
}

// The button comes back without an owner, so the caller must hand it to a layout or composite.
vx_dev_ui_item_button_press* c_properties_element::make_button(const char* label) const
{
    return new vx_dev_ui_item_button_press(vx_string(label), 0, action_id);
}

// The caller's array needs room for one pointer per button text, filled in the order given.
void c_properties_element::add_label_line(vx_string label, std::initializer_list<const char*> buttons,
                                          vx_dev_ui_item_button_press** out)
{
    auto* line = static_cast<vx_dev_ui_layout_row*>(add_item(new vx_dev_ui_layout_row(40)));
    line->add(vx_make_owned<vx_dev_ui_item_text>(std::move(label)));
    vx_dev_ui_layout_row* button_row = line->add(vx_make_owned<vx_dev_ui_layout_row>(10));
    for (const char* text : buttons)
    {
        *out++ = static_cast<vx_dev_ui_item_button_press*>(
            button_row->add_child(vx_owned_ptr<vx_dev_ui_element>(make_button(text))));
    }
}

// The letters "xyz" give three columns, so the array must hold at least three box pointers.
void c_properties_element::add_value_line(std::string_view letters, vx_dev_ui_item_editbox** boxes)
{
    auto* line = static_cast<vx_dev_ui_layout_row*>(add_item(new vx_dev_ui_layout_row(10)));
    for (const char letter : letters)
    {
        vx_dev_ui_layout_column* column = line->add_column();
        column->add(vx_make_owned<vx_dev_ui_item_text>(vx_string(std::string_view(&letter, 1))));
        *boxes++ = column->add(vx_make_owned<vx_dev_ui_item_editbox>(vx_string(), action_id));
    }
}

bool c_properties_element::clicked(const vx_dev_ui_element* element)
{
    return element != nullptr && element->hovered != 0;
}

bool c_properties_element::focused(const vx_dev_ui_item_editbox* box)
{
    return box != nullptr && box->editing != 0;
}

void c_properties_element::show(vx_dev_ui_item_editbox* box, const vx_string& text)
{
    if (!focused(box) && box->text.differs(text))
    {
        box->set_text(text);
    }
}

vx_string c_properties_element::format_float(double value)
{
    // Even the largest double fits: 309 digits, a sign, the point and two decimals make 313
    // characters. As an example, 0.5 becomes "0.50".
    char text[512];
    std::snprintf(text, sizeof text, "%4.2f", value);
    return vx_string(text);
}

bool c_properties_element::parse_float(const vx_dev_ui_item_editbox* box, float& out)
{
    // The check comes after narrowing to float, so "1e39", finite as a double, is refused as
    // infinite. "12abc" reads as 12. On refusal the output keeps its old value.
    const auto value = static_cast<float>(std::atof(box->text.c_str()));
    if (!std::isfinite(value))
    {
        return false;
    }
    out = value;
    return true;
}
