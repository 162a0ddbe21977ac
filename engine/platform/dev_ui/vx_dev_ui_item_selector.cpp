/*
 * Builds a stepping control from three children: a text between two buttons, all made on the first
 * build and then reused. Each button gets a free function and the selector itself as a void
 * pointer, so a press ends in previous() or next(), which moves index and rewrites the text. The
 * child positions are worked out again on each build and layout.
 */
#include "engine/platform/dev_ui/vx_dev_ui_item_selector.h"

#include "engine/platform/dev_ui/vx_dev_ui_item_button_press.h"
#include "engine/platform/dev_ui/vx_dev_ui_item_text.h"
#include "engine/platform/dev_ui/vx_dev_ui_layout_column.h"

#include <utility>

namespace
{

constexpr std::uint32_t button_width = 20;

void step_back(void* selector)
{
    static_cast<vx_dev_ui_item_selector*>(selector)->previous();
}

void step_forward(void* selector)
{
    static_cast<vx_dev_ui_item_selector*>(selector)->next();
}

} // namespace

vx_dev_ui_item_selector::vx_dev_ui_item_selector()
{
    height = 20;
}

void vx_dev_ui_item_selector::place_children()
{
    if (text_item == nullptr)
    {
        return;
    }
    // The sum is made in signed 64 bits: a selector 30 wide gives 30 - 40 = -10, which dev_ui_size
    // cuts to 0 instead of letting it wrap to a huge width.
    text_item->width = dev_ui_size(static_cast<std::int64_t>(width) - 2 * button_width);
    text_item->height = height;
    text_item->x = static_cast<std::int32_t>(button_width);
    m_minus->width = button_width;
    m_minus->x = 0;
    m_plus->width = button_width;
    m_plus->x = static_cast<std::int32_t>(dev_ui_size(static_cast<std::int64_t>(width) - button_width));
}

void vx_dev_ui_item_selector::build()
{
    // The text and both buttons are made together, so this one pointer tells whether all three
    // exist; a second build adds nothing.
    if (text_item == nullptr)
    {
        text_item = add(vx_make_owned<vx_dev_ui_item_text>(vx_string()));
        text_item->text_alignment = 4;
        m_minus = add(vx_make_owned<vx_dev_ui_item_button_press>(vx_string("-"), 0, 0));
        m_minus->callback = step_back;
        m_minus->callback_argument = this;
        m_plus = add(vx_make_owned<vx_dev_ui_item_button_press>(vx_string("+"), 0, 0));
        m_plus->callback = step_forward;
        m_plus->callback_argument = this;
    }
    // Sizes come before the base build, because the text lays out its mesh in the box it has at
    // that moment.
    place_children();
    vx_dev_ui_composite::build();
    refresh_label();
}

void vx_dev_ui_item_selector::layout()
{
    place_children();
    vx_dev_ui_composite::layout();
}

void vx_dev_ui_item_selector::add_option(std::int32_t value_, vx_string text)
{
    options.push_back({std::move(text), value_});
}

void vx_dev_ui_item_selector::next()
{
    const auto count = static_cast<std::int32_t>(options.size());
    // With 3 options, index 2 goes to 0, as does an index already past the end.
    index = count == 0 || index + 1 >= count ? 0 : index + 1;
    refresh_label();
}

void vx_dev_ui_item_selector::previous()
{
    const auto count = static_cast<std::int32_t>(options.size());
    // With 3 options, index 0 goes to 2. An index of 7 first becomes 6, and the check below pulls
    // it back to 2.
    index = index - 1 < 0 ? (count == 0 ? 0 : count - 1) : index - 1;
    if (index >= count)
    {
        index = count == 0 ? 0 : count - 1;
    }
    refresh_label();
}

void vx_dev_ui_item_selector::refresh_label()
{
    // Without a valid option the text keeps what it showed before.
    if (options.empty() || text_item == nullptr || index < 0 ||
        index >= static_cast<std::int32_t>(options.size()))
    {
        return;
    }
    vx_string label("(");
    // Shown counting from 1: index 0 of 3 options with the text "Low" reads "(1/3) Low".
    label = vx_string_concat(label, vx_string::construct_int(index + 1, "%u"));
    label = vx_string_concat_text(label, "/");
    label =
        vx_string_concat(label, vx_string::construct_int(static_cast<std::int32_t>(options.size()), "%u"));
    label = vx_string_concat_text(label, ") ");
    label = vx_string_concat(label, options.at(static_cast<std::uint32_t>(index)).text);
    text_item->set_text(label);
}

std::int32_t vx_dev_ui_item_selector::value() const
{
    // index is a public field that an owner can set freely, so it is checked here before use.
    if (index < 0 || index >= static_cast<std::int32_t>(options.size()))
    {
        return 0;
    }
    return options.at(static_cast<std::uint32_t>(index)).value;
}
