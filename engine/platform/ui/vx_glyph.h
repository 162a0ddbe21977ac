#pragma once
// One character of a bitmap font: its size and placement in pixels and its rectangle in the glyph
// texture (v grows upwards: v_top is the texture row of the glyph's top edge).

#include <cstdint>

struct vx_glyph
{
    // The character's code point.
    std::uint32_t id = 0;
    std::int16_t width = 0;
    std::int16_t height = 0;
    std::int16_t xoffset = 0;
    std::int16_t yoffset = 0;
    std::int16_t xadvance = 0;
    float u_left = 0.0f;
    float u_right = 0.0f;
    float v_bottom = 0.0f;
    float v_top = 0.0f;
};
