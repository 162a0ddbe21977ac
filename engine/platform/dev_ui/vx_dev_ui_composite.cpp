/*
 * Forwards every operation of a composite element to the elements it owns, and turns their
 * relative placement into screen positions. Drawing and hit testing both walk the children in
 * order and get each position from dev_ui_child_position, so a child is found where it is drawn.
 * That position is passed down as the origin for the child's own children. Adding an element hands
 * it the composite's context, and removing one releases it before its holder deletes it.
 */
#include "engine/platform/dev_ui/vx_dev_ui_composite.h"

vx_dev_ui_composite::~vx_dev_ui_composite()
{
    children.delete_all();
}

void vx_dev_ui_composite::build()
{
    for (vx_owned_ptr<vx_dev_ui_element>& c : children)
    {
        c->build();
    }
}

void vx_dev_ui_composite::release()
{
    for (vx_owned_ptr<vx_dev_ui_element>& c : children)
    {
        c->release();
    }
}

void vx_dev_ui_composite::layout()
{
    layout_children();
}

void vx_dev_ui_composite::layout_children()
{
    for (vx_owned_ptr<vx_dev_ui_element>& c : children)
    {
        c->layout();
    }
}

vx_dev_ui_element* vx_dev_ui_composite::find_at_point(std::int32_t at_x, std::int32_t at_y, std::int32_t px,
                                                      std::int32_t py)
{
    if (visible == 0)
    {
        return nullptr;
    }
    for (vx_owned_ptr<vx_dev_ui_element>& c : children)
    {
        // A hidden child hides its whole subtree from the search, just as render skips it.
        if (c->visible == 0)
        {
            continue;
        }
        const vx_dev_ui_point p = dev_ui_child_position(*this, at_x, at_y, *c);
        // The 64-bit subtraction can't overflow for points far apart. The rectangle is half-open:
        // a child at x 10 with width 20 takes columns 10 to 29, and one of width 0 is never hit.
        const std::int64_t dx = static_cast<std::int64_t>(px) - p.x;
        const std::int64_t dy = static_cast<std::int64_t>(py) - p.y;
        if (dx < 0 || dy < 0 || dx >= c->width || dy >= c->height)
        {
            continue;
        }
        // A child may hold the point and still return nothing, as a composite with a gap there
        // does; the search then goes on to the next sibling.
        if (vx_dev_ui_element* found = c->find_at_point(p.x, p.y, px, py))
        {
            return found;
        }
    }
    return nullptr;
}

void vx_dev_ui_composite::pass_down()
{
    for (vx_owned_ptr<vx_dev_ui_element>& c : children)
    {
        c->pass_down();
    }
}

void vx_dev_ui_composite::render(vx_platform_api& platform, const vx_camera& camera, std::int32_t at_x,
                                 std::int32_t at_y)
{
    if (visible == 0)
    {
        return;
    }
    for (vx_owned_ptr<vx_dev_ui_element>& c : children)
    {
        if (c->visible != 0)
        {
            const vx_dev_ui_point p = dev_ui_child_position(*this, at_x, at_y, *c);
            c->render(platform, camera, p.x, p.y);
        }
    }
}

vx_dev_ui_element* vx_dev_ui_composite::add_child(vx_owned_ptr<vx_dev_ui_element> element)
{
    if (element == nullptr)
    {
        return nullptr;
    }
    // The context is set while the element is still held here, as the next line moves it away.
    assign_context(*element, context);
    return children.push_back(std::move(element)).get();
}

void vx_dev_ui_composite::remove_child(vx_dev_ui_element* element)
{
    for (std::uint32_t i = 0; i < children.size(); ++i)
    {
        if (children.at(i).get() == element)
        {
            // release needs the element alive with its context set, so it comes before the erase.
            element->release();
            // The removed holder deletes the element; its destructor clears the context's pointers.
            (void)children.erase_at(i);
            return;
        }
    }
}

void vx_dev_ui_composite::remove_all_children()
{
    while (!children.empty())
    {
        children.back()->release();
        children.pop_back();
    }
}

void vx_dev_ui_composite::assign_context(vx_dev_ui_element& element, vx_dev_ui_context* context_)
{
    element.context = context_;
    if (auto* composite = dynamic_cast<vx_dev_ui_composite*>(&element))
    {
        // The recursion lets a subtree be put together first and attached later: its elements all
        // get the context when its root is added.
        for (vx_owned_ptr<vx_dev_ui_element>& c : composite->children)
        {
            assign_context(*c, context_);
        }
    }
}
