/*
 * Runs the overlay's root: it loads the context, lays out and builds the children, draws them and
 * turns pointer events into calls on elements. on_cursor finds the hovered element, and
 * on_mouse_button makes that one the focused element, which then receives drags. Both pointers
 * live in ui_context, and an element's destructor clears them, so code here checks the focus again
 * after calls that may remove an element.
 */
#include "engine/platform/dev_ui/vx_dev_ui.h"

#include "engine/platform/root/vx_platform_api.h"

#include <cmath>

namespace
{

// Pixel figures past this are far off the screen; clamped before converting to integers.
constexpr double pixel_limit = 1.0e7;

// Pointer units span 2 across the axis, so half the delta times the size gives pixels, rounded to
// the nearest: 0.01 over 400 pixels is 2. Non-finite deltas count as no movement.
std::int32_t drag_pixels(float delta, std::uint32_t size)
{
    if (!std::isfinite(delta))
    {
        return 0;
    }
    const double pixels = std::floor(static_cast<double>(delta) * 0.5 * size + 0.5);
    // Converting a double outside the integer's range is undefined, so the clamp must come before
    // the cast.
    return static_cast<std::int32_t>(std::fmax(-pixel_limit, std::fmin(pixel_limit, pixels)));
}

} // namespace

vx_dev_ui::vx_dev_ui()
{
    alignment = 6;
    camera.set_extents(-1.0f, 1.0f, -1.0f, 1.0f);
}

// Members are destroyed before the base class, so children left to the base would outlive
// ui_context. Removing them here avoids that.
vx_dev_ui::~vx_dev_ui()
{
    // The children's destructors read the context: they go first.
    remove_all_children();
    action_queue.destroy();
    ui_context.release();
    context = nullptr;
}

void vx_dev_ui::load(vx_platform_api& platform, vx_resource_manager& manager)
{
    ui_context.load(platform, manager);
    // Reaches the whole subtree, so items added before load get the context too.
    assign_context(*this, &ui_context);
    camera.set_extents(0.0f, static_cast<float>(platform.get_framebuffer_width()),
                       -static_cast<float>(platform.get_framebuffer_height()), 0.0f);
    camera.transform.set_translation({0.0, 0.0, -10.0});
    camera.update(platform.get_aspect_ratio());
}

// Building waits until the layouts are done, because meshes depend on the sizes these set. The
// root itself is not laid out; draw sets its size.
void vx_dev_ui::layout_and_build()
{
    for (vx_owned_ptr<vx_dev_ui_element>& c : children)
    {
        c->layout();
    }
    for (vx_owned_ptr<vx_dev_ui_element>& c : children)
    {
        c->build();
    }
}

void vx_dev_ui::draw(vx_platform_api& platform)
{
    const std::uint32_t w = platform.get_framebuffer_width();
    const std::uint32_t h = platform.get_framebuffer_height();
    // The root's own size doubles as the record of the last framebuffer size, and anchored
    // children are placed against it.
    if (w != width || h != height)
    {
        width = w;
        height = h;
        camera.set_extents(0.0f, static_cast<float>(w), 0.0f, static_cast<float>(h));
        camera.update(platform.get_aspect_ratio());
    }
    vx_platform_api::set_depth(false, false);
    vx_platform_api::set_culling(false);
    render(platform, camera, 0, 0);
    // Depth and culling are switched on whatever they were before, so a caller that had them off
    // must set them again.
    vx_platform_api::set_depth(true, true);
    vx_platform_api::set_culling(true);
}

bool vx_dev_ui::pointer_pixel(float coordinate, std::uint32_t size, std::int32_t& out)
{
    if (!std::isfinite(coordinate))
    {
        return false;
    }
    // Maps -1..1 to 0..size, rounded to the nearest: with size 400, -1 gives 0, 0 gives 200 and 1
    // gives 400, one past the last pixel.
    const double pixel = std::floor((static_cast<double>(coordinate) * 0.5 + 0.5) * size + 0.5);
    out = static_cast<std::int32_t>(std::fmax(-pixel_limit, std::fmin(pixel_limit, pixel)));
    return true;
}

bool vx_dev_ui::on_cursor(vx_platform_api& platform, float cursor_x, float cursor_y, float dx, float dy)
{
    const std::uint32_t w = platform.get_framebuffer_width();
    const std::uint32_t h = platform.get_framebuffer_height();
    std::int32_t px = 0;
    // The negated y runs downwards: at height 300, y = 0.5 gives row 75 from the top, and 299 - 75
    // = 224 from the bottom.
    std::int32_t row_from_top = 0;
    // The pixel row counted from the top, then mirrored: elements lie with y growing upwards.
    if (pointer_pixel(cursor_x, w, px) && pointer_pixel(-cursor_y, h, row_from_top))
    {
        const std::int32_t py = static_cast<std::int32_t>(h) - 1 - row_from_top;
        set_hovered(find_at_point(0, 0, px, py));
    }
    // The drag goes to the focused element even when the pointer has left it or its position was
    // not finite.
    if (mouse_held != 0 && ui_context.focused != nullptr)
    {
        ui_context.focused->on_drag(action_queue, drag_pixels(dx, w), drag_pixels(dy, h));
        return true;
    }
    return false;
}

// While the two hover methods run, ui_context.hovered still names the old element, and the new
// one's flag is set after its on_hover_enter.
void vx_dev_ui::set_hovered(vx_dev_ui_element* element)
{
    if (element == ui_context.hovered)
    {
        return;
    }
    if (ui_context.hovered != nullptr)
    {
        ui_context.hovered->on_hover_leave();
        ui_context.hovered->hovered = 0;
    }
    if (element != nullptr)
    {
        element->on_hover_enter();
        element->hovered = 1;
    }
    ui_context.hovered = element;
}

bool vx_dev_ui::on_mouse_button(vx_platform_api&, std::int32_t button, std::int32_t action)
{
    const std::uint8_t pressed = action == 1 ? 1 : 0;
    // Other buttons and repeats of the present state stop here, so presses and releases reach
    // elements in strict alternation.
    if (button != 0 || pressed == mouse_held)
    {
        return ui_context.hovered != nullptr;
    }
    mouse_held = pressed;
    if (pressed == 0)
    {
        // Kept to compare after on_release; if the element was removed, this pointer must not be
        // read through.
        vx_dev_ui_element* focused = ui_context.focused;
        if (focused == nullptr)
        {
            return false;
        }
        focused->on_release(action_queue);
        // A callback may have removed the element; its destructor then cleared the focus.
        if (ui_context.focused == focused)
        {
            focused->held = 0;
        }
        return true;
    }
    // Runs even when the same element is pressed again, so that element is unfocused and then
    // focused anew.
    if (ui_context.focused != nullptr)
    {
        ui_context.focused->on_unfocus(action_queue);
    }
    vx_dev_ui_element* target = ui_context.hovered;
    ui_context.focused = target;
    if (target == nullptr)
    {
        return false;
    }
    target->on_focus(action_queue);
    target->on_press(action_queue);
    // The press may also have removed the target, so held is written only while it is still the
    // focused one. Focus outlasts the release, which lets keys reach the element afterwards.
    if (ui_context.focused == target)
    {
        target->held = 1;
    }
    return true;
}
