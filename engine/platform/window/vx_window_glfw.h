#pragma once
// vx_window_glfw: the client's window layer over GLFW: one window with an OpenGL 3.3 compatibility
// context made current on the opening thread (swap interval 1), its sizes, joysticks and event pump.
// The callbacks fill the platform's window input state and window events.
//
// One window per process: GLFW is initialised by open and terminated by the destructor. Everything
// runs on the thread that opened it.

#include "engine/platform/root/vx_platform_input.h"
#include "engine/platform/root/vx_window_layer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct vx_window_options
{
    std::int32_t width = 1280;
    std::int32_t height = 720;
    // A hidden window still has its context and default framebuffer (tests draw into their own).
    bool visible = true;
    const char* title = "Marlinvale";
};

// Modifier bits read from the window's key state.
enum e_key_modifier : std::uint32_t
{
    key_modifier_shift = 1,
    key_modifier_control = 2,
    key_modifier_alt = 4,
    key_modifier_super = 8,
};

class vx_window_glfw final : public vx_window_layer
{
public:
    // The window, or null with `error` naming what was found: no display, or a context below 3.3.
    [[nodiscard]] static std::unique_ptr<vx_window_glfw> open(const vx_window_options& options,
                                                              vx_platform_input& input, std::string& error);
    ~vx_window_glfw() override;
    vx_window_glfw(const vx_window_glfw&) = delete;
    vx_window_glfw& operator=(const vx_window_glfw&) = delete;

    [[nodiscard]] vx_window* window() const { return m_window; }
    // The GL version the context reports, as major * 10 + minor.
    [[nodiscard]] std::int32_t gl_version() const { return m_gl_version; }
    void swap_buffers();
    // Whether the window was asked to close (the close button, the window manager).
    [[nodiscard]] bool close_requested() const;
    // Shift, control, alt and super held (either side), as e_key_modifier bits.
    [[nodiscard]] std::uint32_t modifiers() const;

    [[nodiscard]] bool joystick_present(std::int32_t slot) override;
    [[nodiscard]] std::span<const float> joystick_axes(std::int32_t slot) override;
    [[nodiscard]] std::span<const std::uint8_t> joystick_buttons(std::int32_t slot) override;
    [[nodiscard]] vx_window_extent window_size(vx_window* window) override;
    [[nodiscard]] vx_window_extent framebuffer_size(vx_window* window) override;
    void process_events() override;

    // Callback bodies (public for the C callbacks).
    void on_key(int glfw_key, int action);
    void on_character(std::uint32_t code_point);
    void on_pointer(double x, double y);
    void on_mouse_button(int button, int action);
    void on_wheel(double x, double y);
    void on_window_event(std::int32_t event);

private:
    explicit vx_window_glfw(vx_platform_input& input) : m_input(input) {}
    // Appends unless the queue is full; a full queue drops the entry and logs it (rate-limited).
    template <typename Queue, typename Value>
    void queue(Queue& queue, const Value& value, const char* what);

    vx_platform_input& m_input;
    vx_window* m_window = nullptr;
    std::int32_t m_gl_version = 0;
};
