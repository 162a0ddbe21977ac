#pragma once
// vx_dev_ui_layout_column: a composite that stacks its visible children from its top down, each as
// wide as the column less both margins, with a spacing between them; its height follows. A
// background colour with a non-zero alpha is drawn behind the children.

#include "engine/platform/dev_ui/vx_dev_ui_composite.h"

class vx_dev_ui_layout_column : public vx_dev_ui_composite
{
public:
    vx_dev_ui_layout_column(std::int32_t alignment_, std::int32_t x_, std::int32_t y_, std::uint32_t width_,
                            std::int32_t spacing_, std::int32_t margin_, std::uint32_t background_);

    void layout() override;
    void render(vx_platform_api& platform, const vx_camera& camera, std::int32_t at_x,
                std::int32_t at_y) override;

    std::int32_t spacing = 0;
    std::int32_t margin = 0;
    // RGBA, red in the lowest byte.
    std::uint32_t background = 0;
};

// A size in pixels from a signed sum: 0 below 0, cut at the largest u32.
[[nodiscard]] std::uint32_t dev_ui_size(std::int64_t value);
