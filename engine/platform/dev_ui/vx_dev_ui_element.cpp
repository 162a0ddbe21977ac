/*
 * Gives overlay elements their default behaviour and the arithmetic that places children and text.
 * An element's position isn't stored as a screen position: it is worked out from the parent's
 * position, the anchor and the offset whenever it is needed. Events reach the virtual methods
 * together with an action queue, and items answer by pushing values through dev_ui_push_action,
 * which bounds that queue. The destructor keeps the context from pointing at a deleted element.
 */
#include "engine/platform/dev_ui/vx_dev_ui_element.h"

#include "engine/core/rate_limited_log.h"
#include "engine/platform/dev_ui/vx_dev_ui_context.h"

#include <cmath>
#include <cstdio>

namespace
{

// Most actions the queue keeps before its owner drains it; later ones are dropped.
constexpr std::uint32_t action_queue_cap = 4096;

rate_limited_log& overlay_log()
{
    rate_limited_log& log = console_rate_limited_log();
    return log;
}

// The shift of an anchor inside the parent's box, along one axis: start, middle or end.
std::int32_t anchor_shift(std::int32_t place, std::uint32_t parent_size, std::uint32_t child_size)
{
    // The room is negative when the child is larger than the parent, which unsigned subtraction
    // would wrap. Parent 100 and child 20 give shifts 0, 40 and 80; parent 100 and child 130 give
    // -15 for the middle.
    const std::int64_t room = static_cast<std::int64_t>(parent_size) - static_cast<std::int64_t>(child_size);
    if (place == 1)
    {
        return static_cast<std::int32_t>(room / 2);
    }
    return place == 2 ? static_cast<std::int32_t>(room) : 0;
}

} // namespace

vx_dev_ui_element::~vx_dev_ui_element()
{
    if (context == nullptr)
    {
        return;
    }
    if (context->hovered == this)
    {
        context->hovered = nullptr;
    }
    if (context->focused == this)
    {
        context->focused = nullptr;
    }
}

vx_dev_ui_element* vx_dev_ui_element::find_at_point(std::int32_t, std::int32_t, std::int32_t, std::int32_t)
{
    // The point isn't tested here; the composite has checked the element's rectangle before it
    // calls this.
    return this;
}

bool vx_dev_ui_element::on_char(vx_dev_ui_action_queue&, std::uint32_t)
{
    return false;
}

bool vx_dev_ui_element::on_key(vx_dev_ui_action_queue&, std::int32_t, std::int32_t)
{
    return false;
}

void vx_dev_ui_element::on_drag(vx_dev_ui_action_queue&, std::int32_t, std::int32_t) {}

void vx_dev_ui_element::render(vx_platform_api&, const vx_camera&, std::int32_t, std::int32_t) {}

vx_dev_ui_text_position vx_dev_ui_element::text_anchor(std::int32_t text_alignment, float text_width,
                                                       float text_height, std::int32_t at_x,
                                                       std::int32_t at_y) const
{
    if (text_alignment < 0 || text_alignment > 8)
    {
        return {};
    }
    // The division drops the half pixel of an odd size: width 25 gives 12, while the first column
    // uses 12.5. The middle column adds the fraction of half the text width, so a text centred on
    // its origin starts on a whole pixel. With width 100 and text 31 wide, x is 50.5, and 50.5 -
    // 15.5 = 35.
    const float half_width = static_cast<float>(width / 2);
    const float half_height = static_cast<float>(height / 2);
    vx_dev_ui_text_position out;
    const std::int32_t column = text_alignment % 3;
    const std::int32_t row = text_alignment / 3;
    out.x = static_cast<float>(at_x) + (column == 0   ? static_cast<float>(width) * 0.5f
                                        : column == 1 ? half_width + dev_ui_frac(text_width * 0.5f)
                                                      : half_width);
    out.y = static_cast<float>(at_y) + (row == 0   ? static_cast<float>(height) * 0.5f
                                        : row == 1 ? half_height + dev_ui_frac(text_height * 0.5f)
                                                   : half_height);
    return out;
}

float dev_ui_frac(float value)
{
    // trunc rounds towards zero, so 15.5 gives 0.5 and -15.5 gives -0.5.
    return value - std::trunc(value);
}

vx_dev_ui_point dev_ui_child_position(const vx_dev_ui_element& parent, std::int32_t parent_x,
                                      std::int32_t parent_y, const vx_dev_ui_element& child)
{
    vx_dev_ui_point at{parent_x + child.x, parent_y + child.y};
    // Outside 0 to 8 there is no anchor, and the child lies at its plain offset from the parent's
    // origin.
    if (child.alignment < 0 || child.alignment > 8)
    {
        return at;
    }
    // Alignment 2 is column 2, row 0: in a 200 by 100 parent a 50 by 20 child moves 150 right and,
    // with y growing upwards, 80 up to the top edge.
    at.x += anchor_shift(child.alignment % 3, parent.width, child.width);
    // Rows from the top: the first row's children sit at the parent's top edge.
    at.y += anchor_shift(2 - child.alignment / 3, parent.height, child.height);
    return at;
}

void dev_ui_push_action(vx_dev_ui_action_queue& actions, std::int32_t value)
{
    // A full queue keeps its older actions and loses the new one.
    if (actions.size() >= action_queue_cap)
    {
        char line[128];
        std::snprintf(line, sizeof line, "dev ui: the action queue is full (%u); action %d dropped",
                      action_queue_cap, value);
        overlay_log().write("dev ui actions", line);
        return;
    }
    actions.push_back(value);
}
