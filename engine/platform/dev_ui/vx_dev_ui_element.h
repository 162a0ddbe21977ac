#pragma once
// vx_dev_ui_element: the base of every element of the developer overlay, a small user interface drawn
// over the game view in pixels with y growing upwards. Elements report what the user did by pushing
// integer action values into the overlay's action queue.
//
// The virtual operations, in slot order: the destructor (clears the context's hovered and focused
// pointers naming the element), build, release, layout, find_at_point, on_focus, on_unfocus,
// on_hover_enter, on_hover_leave, on_char, on_key, on_press, on_release, on_drag, pass_down, render.

#include "engine/core/vx_ring_array.h"
#include "engine/platform/gpu/vx_camera.h"

#include <cstdint>

class vx_dev_ui_context;
class vx_platform_api;

// The overlay's action values, oldest first; the owner drains it.
using vx_dev_ui_action_queue = vx_ring_array<std::int32_t>;

// A position in pixels.
struct vx_dev_ui_point
{
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// The translation of a text mesh's world matrix.
struct vx_dev_ui_text_position
{
    float x = 0.0f;
    float y = 0.0f;
};

class vx_dev_ui_element
{
public:
    vx_dev_ui_element() = default;
    vx_dev_ui_element(const vx_dev_ui_element&) = delete;
    vx_dev_ui_element& operator=(const vx_dev_ui_element&) = delete;
    virtual ~vx_dev_ui_element();

    virtual void build() {}
    virtual void release() {}
    virtual void layout() {}
    // The element under the point (px, py) when the element lies at (x, y); the base: itself.
    [[nodiscard]] virtual vx_dev_ui_element* find_at_point(std::int32_t x, std::int32_t y, std::int32_t px,
                                                           std::int32_t py);
    virtual void on_focus(vx_dev_ui_action_queue& actions) { (void)actions; }
    virtual void on_unfocus(vx_dev_ui_action_queue& actions) { (void)actions; }
    virtual void on_hover_enter() {}
    virtual void on_hover_leave() {}
    // True when the character or key was consumed.
    virtual bool on_char(vx_dev_ui_action_queue& actions, std::uint32_t character);
    virtual bool on_key(vx_dev_ui_action_queue& actions, std::int32_t key, std::int32_t action);
    virtual void on_press(vx_dev_ui_action_queue& actions) { (void)actions; }
    virtual void on_release(vx_dev_ui_action_queue& actions) { (void)actions; }
    virtual void on_drag(vx_dev_ui_action_queue& actions, std::int32_t dx, std::int32_t dy);
    virtual void pass_down() {}
    virtual void render(vx_platform_api& platform, const vx_camera& camera, std::int32_t x, std::int32_t y);

    // Where a text mesh laid out for this element's box at (x, y) is translated to, for a text
    // alignment 0 to 8; (0, 0) for any other alignment.
    [[nodiscard]] vx_dev_ui_text_position text_anchor(std::int32_t text_alignment, float text_width,
                                                      float text_height, std::int32_t x,
                                                      std::int32_t y) const;

    // Set when the element is added to a composite.
    vx_dev_ui_context* context = nullptr;
    // Anchor kind inside the parent: 0 top-left ... 8 bottom-right, row-major.
    std::int32_t alignment = 0;
    // Offset from the anchored position.
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t visible = 1;
    std::uint8_t hovered = 0;
    std::uint8_t held = 0;
};

// The screen position of a child of a parent that lies at (parent_x, parent_y): the parent's
// position plus the child's offset plus the shift of its anchor.
[[nodiscard]] vx_dev_ui_point dev_ui_child_position(const vx_dev_ui_element& parent, std::int32_t parent_x,
                                                    std::int32_t parent_y, const vx_dev_ui_element& child);

// The fractional part of a value, keeping its sign.
[[nodiscard]] float dev_ui_frac(float value);

// Pushes a value onto an action queue; past 4096 waiting values it is dropped with a log line.
void dev_ui_push_action(vx_dev_ui_action_queue& actions, std::int32_t value);
