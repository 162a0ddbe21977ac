/*
 * Stacks children downwards and derives the column's height from theirs. layout() hands each
 * visible child its width and position, lets it lay itself out and then reads its height, so
 * heights flow up while widths flow down. render() puts the background behind the children.
 */
#include "engine/platform/dev_ui/vx_dev_ui_layout_column.h"

#include "engine/platform/dev_ui/vx_dev_ui_context.h"

#include <algorithm>
#include <limits>

std::uint32_t dev_ui_size(std::int64_t value)
{
    // The clamp has to precede the cast, which alone would turn -1 into 4294967295.
    return static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(value, 0, std::numeric_limits<std::uint32_t>::max()));
}

vx_dev_ui_layout_column::vx_dev_ui_layout_column(std::int32_t alignment_, std::int32_t x_, std::int32_t y_,
                                                 std::uint32_t width_, std::int32_t spacing_,
                                                 std::int32_t margin_, std::uint32_t background_)
    : spacing(spacing_), margin(margin_), background(background_)
{
    // These are members of a base class, so they cannot stand in the initializer list.
    alignment = alignment_;
    x = x_;
    y = y_;
    width = width_;
}

void vx_dev_ui_layout_column::layout()
{
    // y runs downwards as negative values. With margin 4, spacing 2 and children 20 and 10 high,
    // they land at -4 and -26, and the height is 26 + 10 + 4 = 40.
    std::int64_t h = margin;
    const std::uint32_t inner =
        dev_ui_size(static_cast<std::int64_t>(width) - 2 * static_cast<std::int64_t>(margin));
    for (std::uint32_t i = 0; i < children.size(); ++i)
    {
        vx_dev_ui_element& c = *children.at(i);
        if (c.visible == 0)
        {
            continue;
        }
        c.alignment = 0;
        c.x = margin;
        c.y = static_cast<std::int32_t>(-h);
        c.width = inner;
        // The child needs its width before this call, and its height is read after it, as layout
        // may change it.
        c.layout();
        if (i + 1 != children.size())
        {
            h += spacing;
        }
        h += c.height;
    }
    h += margin;
    if (children.empty())
    {
        h = 2 * static_cast<std::int64_t>(margin);
    }
    height = dev_ui_size(h);
}

void vx_dev_ui_layout_column::render(vx_platform_api& platform, const vx_camera& camera, std::int32_t at_x,
                                     std::int32_t at_y)
{
    if (visible == 0)
    {
        return;
    }
    // The top byte is the alpha: 0x80000000 is drawn, 0x00FFFFFF is not.
    if ((background >> 24) != 0 && context != nullptr && context->material_ui_quad.program != nullptr)
    {
        vx_mat4 world;
        world.set_scale(static_cast<float>(width), static_cast<float>(height), 1.0f);
        world.set_translation({static_cast<float>(at_x), static_cast<float>(at_y), 0.0f});
        context->material_ui_quad.begin(camera);
        context->material_ui_quad.draw_quad(world, background, 1.0f);
        context->material_ui_quad.end();
    }
    vx_dev_ui_composite::render(platform, camera, at_x, at_y);
}
