#pragma once
// c_client_window_layer: the platform root's window layer in the client: the program's one window
// answers for the sizes whatever window the root names (the root holds none), and the pads and
// events are the window's own.

#include "engine/platform/window/vx_window_glfw.h"

class c_client_window_layer final : public vx_window_layer
{
public:
    explicit c_client_window_layer(vx_window_glfw& window) : m_window(window) {}

    [[nodiscard]] bool joystick_present(std::int32_t slot) override
    {
        return m_window.joystick_present(slot);
    }
    [[nodiscard]] std::span<const float> joystick_axes(std::int32_t slot) override
    {
        return m_window.joystick_axes(slot);
    }
    [[nodiscard]] std::span<const std::uint8_t> joystick_buttons(std::int32_t slot) override
    {
        return m_window.joystick_buttons(slot);
    }
    [[nodiscard]] vx_window_extent window_size(vx_window*) override
    {
        return m_window.window_size(m_window.window());
    }
    [[nodiscard]] vx_window_extent framebuffer_size(vx_window*) override
    {
        return m_window.framebuffer_size(m_window.window());
    }
    void process_events() override { m_window.process_events(); }

private:
    vx_window_glfw& m_window;
};
