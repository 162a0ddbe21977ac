#pragma once
// The material GL tests' context: one hidden 3.3 window per test executable with libepoxy's table
// installed, the working folder set to the source tree (so "rom/" resolves), a resource manager whose
// GL objects all go before the window, and 64 x 64 targets: a g-buffer (colour attachments RGBA8
// normal and light factor, RGBA8 colour, RG16F velocity; depth and stencil) and a colour target with
// a depth texture.

#include "engine/core/vx_fair_mutex.h"
#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/gpu/vx_resource_manager.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

using rgba_pixel = std::array<std::uint8_t, 4>;

// Pixels bottom row first, as GL reads them.
struct material_picture
{
    int side = 0;
    std::vector<rgba_pixel> pixels;

    [[nodiscard]] rgba_pixel at(int x, int y) const { return pixels[static_cast<std::size_t>(y * side + x)]; }
};

namespace materials_gl
{

inline constexpr int side = 64;

[[nodiscard]] vx_fair_mutex& file_lock();
[[nodiscard]] vx_resource_manager& manager();
// Makes pending resources on the GPU and uploads marked ones.
void process_resources();
[[nodiscard]] vx_resource_target_multiple& gbuffer();
[[nodiscard]] vx_resource_target& depth_target();
// Binds the target, sets the viewport and clears colour (all attachments) to the colour, depth to
// 1 and stencil to 0; depth test (less) and writes on, no blending, no culling.
void begin(const vx_resource_target_base& target, std::uint32_t clear_colour);
// Colour attachment `index` of the bound g-buffer or the depth target's colour.
[[nodiscard]] material_picture read_colour(const vx_resource_target_base& target, std::uint32_t index);
// The velocity attachment's two floats per pixel.
[[nodiscard]] std::vector<float> read_velocity();
// The depth target's depth values.
[[nodiscard]] std::vector<float> read_depth();
// A camera whose units are the target's pixels, origin bottom-left, z from -1 (far) to 1 (near).
[[nodiscard]] vx_camera_orthographic pixel_camera();
// Writes the picture as "<name>.png" in the tests' output folder; the path written.
std::string write_png(const std::string& name, const material_picture& picture);
// True when every pixel's colour is within `tolerance` of fixtures/<name>.png (alpha is not
// compared: the PNG keeps none); otherwise writes <name>_got.png and <name>_expected.png (when the
// reference reads) into the output folder and names them in the failure.
[[nodiscard]] bool same_as_reference(const std::string& name, const material_picture& got, int tolerance);
// A fixture's path (kind 2) below this folder's fixtures/.
[[nodiscard]] std::string fixture(const std::string& name);

} // namespace materials_gl
