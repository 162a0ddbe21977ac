/*
 * Steps a value through a list of options by way of a getter and a setter, holding no selection of
 * its own. Both refresh and apply ask current() for the index that matches the getter's value, so
 * a change made elsewhere is picked up too. Options are added after construction, and both methods
 * handle an empty list before they index into it.
 */
#include "world/objects/properties/c_properties_element_mode.h"

#include "engine/platform/dev_ui/vx_dev_ui_item_button_press.h"
#include "engine/platform/dev_ui/vx_dev_ui_item_text.h"
#include "engine/platform/dev_ui/vx_dev_ui_layout_row.h"

#include <utility>

c_properties_element_mode::c_properties_element_mode(vx_dev_ui_composite& composite_, std::int32_t action_id_,
                                                     vx_string label_, getter_type getter_,
                                                     setter_type setter_, void* user_)
    : c_properties_element(composite_, action_id_), label(std::move(label_)), getter(getter_),
      setter(setter_), user(user_)
{
    label_item = static_cast<vx_dev_ui_item_text*>(add_item(new vx_dev_ui_item_text(label)));
    auto* line = static_cast<vx_dev_ui_layout_row*>(add_item(new vx_dev_ui_layout_row(10)));
    prev = static_cast<vx_dev_ui_item_button_press*>(
        line->add_child(vx_owned_ptr<vx_dev_ui_element>(make_button("prev"))));
    next = static_cast<vx_dev_ui_item_button_press*>(
        line->add_child(vx_owned_ptr<vx_dev_ui_element>(make_button("next"))));
}

void c_properties_element_mode::add_option(std::int32_t value, vx_string text)
{
    options.push_back({value, std::move(text)});
}

std::int32_t c_properties_element_mode::current() const
{
    // Without a getter the value stays 0, so an option whose value is 0 counts as current.
    std::uint32_t value = 0;
    if (getter != nullptr)
    {
        getter(user, value);
    }
    for (std::uint32_t i = 0; i < options.size(); ++i)
    {
        // The cast lets a negative option match the unsigned value: -1 equals 4294967295. The
        // first match wins, so values should be distinct: with 1, 1, 2, "next" from index 0 only
        // sets 1 again.
        if (static_cast<std::uint32_t>(options.at(i).value) == value)
        {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

void c_properties_element_mode::refresh()
{
    if (options.empty())
    {
        if (label_item->text.differs(label))
        {
            label_item->set_text(label);
        }
        return;
    }
    const std::int32_t at = current();
    // A value that matches no option is shown with the first option's text.
    const option& shown = options.at(at < 0 ? 0u : static_cast<std::uint32_t>(at));
    const vx_string text = vx_string_concat(vx_string_concat_text(label, ": "), shown.text);
    if (label_item->text.differs(text))
    {
        label_item->set_text(text);
    }
}

void c_properties_element_mode::apply(scene_platform_context*, c_resource_manager_deferred*,
                                      c_properties_clipboard&)
{
    if (options.empty() || setter == nullptr)
    {
        return;
    }
    const auto count = static_cast<std::int32_t>(options.size());
    // Read once, before either setter call, so both buttons step from the same index.
    const std::int32_t at = current();
    if (clicked(prev))
    {
        // With three options, "prev" goes from 0 to 2 and "next" from 2 to 0. When nothing
        // matches, either button selects index 0.
        const std::int32_t to = at < 0 ? 0 : (at == 0 ? count - 1 : at - 1);
        setter(user, static_cast<std::uint32_t>(options.at(static_cast<std::uint32_t>(to)).value));
    }
    if (clicked(next))
    {
        const std::int32_t to = at < 0 || at + 1 == count ? 0 : at + 1;
        setter(user, static_cast<std::uint32_t>(options.at(static_cast<std::uint32_t>(to)).value));
    }
}
