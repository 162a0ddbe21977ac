/*
 * Gives all children equal widths from left to right and takes the tallest one's height. Columns
 * made here are owned as children and also recorded as bare pointers, so both lists must change
 * together.
 */
#include "engine/platform/dev_ui/vx_dev_ui_layout_row.h"

#include "engine/platform/dev_ui/vx_dev_ui_layout_column.h"

#include <algorithm>

vx_dev_ui_layout_row::vx_dev_ui_layout_row(std::int32_t spacing_) : spacing(spacing_) {}

void vx_dev_ui_layout_row::layout()
{
    const std::int64_t n = children.size();
    // Returns before the division by n below.
    if (n == 0)
    {
        height = 0;
        return;
    }
    // Width 100 with 3 children and spacing 5 gives (100 - 10) / 3 = 30 each, at x 0, 35 and 70. A
    // remainder stays free at the right.
    const std::uint32_t each = dev_ui_size((static_cast<std::int64_t>(width) - (n - 1) * spacing) / n);
    std::int64_t running = 0;
    std::uint32_t tallest = 0;
    for (vx_owned_ptr<vx_dev_ui_element>& c : children)
    {
        c->alignment = 0;
        c->width = each;
        c->x = static_cast<std::int32_t>(running);
        c->y = 0;
        c->layout();
        running += static_cast<std::int64_t>(each) + spacing;
        tallest = std::max(tallest, c->height);
    }
    height = tallest;
}

vx_dev_ui_layout_column* vx_dev_ui_layout_row::add_column()
{
    auto* column = add(vx_make_owned<vx_dev_ui_layout_column>(0, 0, 0, 0u, spacing, 0, 0u));
    columns.push_back(column);
    return column;
}

void vx_dev_ui_layout_row::remove_child(vx_dev_ui_element* element)
{
    // The bare pointer goes before the base call, which may end the element's life.
    for (std::uint32_t i = 0; i < columns.size(); ++i)
    {
        if (columns.at(i) == element)
        {
            (void)columns.erase_at(i);
            break;
        }
    }
    vx_dev_ui_composite::remove_child(element);
}
