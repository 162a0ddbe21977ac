#pragma once
// c_input_forwarder: hands one frame's input to the game application state, on the main thread:
// the window layer's key events (a repeat only as an editing key: the held key stays pressed),
// editing keys and characters, one pointer event with the last position in -1..1 (y up) and the
// frame's wheel steps, the mouse buttons, each present pad's eight axes and each pad button
// event. A focus gain makes the next pointer event give no movement.

#include "engine/platform/root/vx_platform_input.h"

#include <cstdint>

class c_application_state_game;

class c_input_forwarder
{
public:
    // The window is `width` by `height` pixels.
    void forward(c_application_state_game& game, const vx_platform_input& input, std::int32_t width,
                 std::int32_t height);

private:
    float m_pointer_x = 0.0f;
    float m_pointer_y = 0.0f;
};
