#pragma once
// vx_dev_ui_layout_row: a composite that shares its width among its children side by side, with a
// spacing between them; its height is the tallest child's.

#include "engine/platform/dev_ui/vx_dev_ui_composite.h"

class vx_dev_ui_layout_column;

class vx_dev_ui_layout_row : public vx_dev_ui_composite
{
public:
    explicit vx_dev_ui_layout_row(std::int32_t spacing_);

    void layout() override;
    // Also forgets the column when it is one of the row's.
    void remove_child(vx_dev_ui_element* element) override;

    // A column with the row's spacing, margin 0 and no background, added as a child and recorded.
    vx_dev_ui_layout_column* add_column();

    std::int32_t spacing = 0;
    // The columns add_column made (owned as children).
    vx_ring_array<vx_dev_ui_layout_column*> columns;
};
