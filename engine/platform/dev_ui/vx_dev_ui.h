#pragma once
// vx_dev_ui: the developer overlay's root: a composite over the whole framebuffer with its own
// context, an orthographic camera in pixels and the queue of action values its items push.
//
// The owner constructs it, calls load, adds columns and items, calls layout_and_build, and then each
// frame draw and the input operations; keys and characters go to the focused element (context.focused)
// through its on_key and on_char. Positions grow upwards from the framebuffer's bottom-left corner;
// the pointer is hit-tested in the same space.

#include "engine/platform/dev_ui/vx_dev_ui_composite.h"
#include "engine/platform/dev_ui/vx_dev_ui_context.h"
#include "engine/platform/gpu/vx_camera.h"

class vx_dev_ui : public vx_dev_ui_composite
{
public:
    vx_dev_ui();
    // Deletes the children, then releases the context.
    ~vx_dev_ui() override;

    // Loads the context (nothing is made on the GPU until the manager's frame processing) and points
    // the root at it; the camera spans the framebuffer.
    void load(vx_platform_api& platform, vx_resource_manager& manager);
    // Layout of every child, then build of every child.
    void layout_and_build();
    // Takes the framebuffer's size when it changed, then renders the root with depth test, depth
    // writes and culling off (on again after). Blending is the caller's.
    void draw(vx_platform_api& platform);
    // The pointer at (x, y), each -1 to 1 with y = 1 at the top, moved by (dx, dy) in the same units.
    // Updates the hovered element; while the button is held, drags the focused one (true).
    bool on_cursor(vx_platform_api& platform, float cursor_x, float cursor_y, float dx, float dy);
    // Makes the element (or none) the hovered one: the old one gets on_hover_leave, the new one
    // on_hover_enter, as when the pointer moves between them.
    void set_hovered(vx_dev_ui_element* element);
    // Button 0 pressed (action 1) or released (0): focus, press and release. Whether an element is
    // hovered, or on a release whether one was focused.
    bool on_mouse_button(vx_platform_api& platform, std::int32_t button, std::int32_t action);

    // The pixel under a pointer coordinate of -1 to 1 along an axis of `size` pixels, counted from the
    // axis's start; non-finite coordinates give none.
    [[nodiscard]] static bool pointer_pixel(float coordinate, std::uint32_t size, std::int32_t& out);

    vx_dev_ui_context ui_context;
    vx_camera_orthographic camera;
    vx_dev_ui_action_queue action_queue;
    std::uint8_t mouse_held = 0;
};
