#pragma once
// The debug drawing GL tests' context: one hidden 3.3 compatibility window per test executable with
// libepoxy's table installed, the working folder set to the source tree (so "rom/" resolves), a
// platform root whose line resources are made on the context, and square RGBA8 targets with a depth
// buffer to draw into. Every GL object goes before the window does.

#include "engine/platform/root/vx_platform_api.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

using rgba_pixel = std::array<std::uint8_t, 4>;

// Pixels bottom row first, as GL reads them.
struct debug_picture
{
    int side = 0;
    std::vector<rgba_pixel> pixels;

    [[nodiscard]] rgba_pixel at(int x, int y) const { return pixels[static_cast<std::size_t>(y * side + x)]; }
};

namespace debug_gl
{

[[nodiscard]] vx_platform_api& platform();
// Binds the target of that side (128 or 256), sets the viewport to it and clears colour and depth.
void begin_target(int side, std::uint32_t clear_colour);
[[nodiscard]] debug_picture read_target(int side);
// Writes the picture as a PNG file of that name in the tests' output folder; the path written.
std::string write_png(const std::string& name, const debug_picture& picture);

} // namespace debug_gl
