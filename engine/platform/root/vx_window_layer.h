#pragma once
// The seam between the platform root and a windowing library: window and framebuffer sizes, joystick
// slots and the pumping of window events.
//
// The dedicated server has no window and never initialises a windowing library: it uses the headless
// layer, on which no joystick is present, every size reads 0 and there are no events. A client
// provides a layer over its windowing library; tests provide scripted ones.

#include <cstdint>
#include <span>

// The windowing library's window; opaque to the engine.
struct vx_window;

struct vx_window_extent
{
    std::int32_t width = 0;
    std::int32_t height = 0;
};

class vx_window_layer
{
public:
    virtual ~vx_window_layer() = default;

    // Whether a joystick is connected in slot 0 to 7.
    [[nodiscard]] virtual bool joystick_present(std::int32_t slot) = 0;
    // The slot's axes as the library reports them (any count; empty when none).
    [[nodiscard]] virtual std::span<const float> joystick_axes(std::int32_t slot) = 0;
    // The slot's button states as the library reports them, non-zero for pressed; hats come as four
    // buttons each when the library reports them that way.
    [[nodiscard]] virtual std::span<const std::uint8_t> joystick_buttons(std::int32_t slot) = 0;
    // The client-area size of the window, and the size of its framebuffer; 0 x 0 without a window.
    [[nodiscard]] virtual vx_window_extent window_size(vx_window* window) = 0;
    [[nodiscard]] virtual vx_window_extent framebuffer_size(vx_window* window) = 0;
    // Lets the library process pending window events.
    virtual void process_events() = 0;
};

// No library, no window: nothing is present, sizes read 0, no events.
class vx_window_layer_headless final : public vx_window_layer
{
public:
    [[nodiscard]] bool joystick_present(std::int32_t) override { return false; }
    [[nodiscard]] std::span<const float> joystick_axes(std::int32_t) override { return {}; }
    [[nodiscard]] std::span<const std::uint8_t> joystick_buttons(std::int32_t) override { return {}; }
    [[nodiscard]] vx_window_extent window_size(vx_window*) override { return {}; }
    [[nodiscard]] vx_window_extent framebuffer_size(vx_window*) override { return {}; }
    void process_events() override {}
};

// The process's headless layer (stateless, shared).
[[nodiscard]] vx_window_layer& window_layer_headless();
