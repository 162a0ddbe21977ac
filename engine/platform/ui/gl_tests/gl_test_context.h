#pragma once
// The GL tests' context: one hidden 3.3 window per test executable with libepoxy's table installed,
// the working folder set to the source tree (so "rom/" resolves), a resource manager whose GL
// objects are all released before the window goes, and a 64 x 64 RGBA8 target to draw into.
//
// A picture that differs from the expected one is written beside it as PNG files (<name>_got.png,
// <name>_expected.png) in the test's output folder.

#include "engine/core/vx_fair_mutex.h"
#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/gpu/vx_resource_manager.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

using rgba_pixel = std::array<std::uint8_t, 4>;

// Pixels bottom row first, as GL reads them.
struct gl_picture
{
    int width = 0;
    int height = 0;
    std::vector<rgba_pixel> pixels;

    [[nodiscard]] rgba_pixel at(int x, int y) const
    {
        return pixels[static_cast<std::size_t>(y * width + x)];
    }
};

namespace gl_test
{

inline constexpr int target_side = 64;

[[nodiscard]] vx_fair_mutex& file_lock();
[[nodiscard]] vx_resource_manager& manager();
// Makes pending resources on the GPU (the frame processing of the manager).
void process_resources();
// Binds the test target, sets the viewport to it and clears it to the colour.
void begin_target(std::uint32_t clear_colour);
// The target's pixels.
[[nodiscard]] gl_picture read_target();
// A camera whose units are the target's pixels, origin bottom-left.
[[nodiscard]] vx_camera_orthographic pixel_camera();
// True when equal; otherwise writes both pictures and names them in the failure.
[[nodiscard]] bool same_or_written(const std::string& name, const gl_picture& got,
                                   const gl_picture& expected);

} // namespace gl_test
