#pragma once
// The overlay's GL tests: one visible 400 x 300 window per test executable (the client's window
// layer) with libepoxy's GL table, a platform whose sizes are the window's, the working folder set to
// the source tree, a resource manager emptied before the window goes, and a 256 x 256 RGBA8 target.
// Pictures are compared exactly; one that differs is written as PNG files to the test output folder.

#include "engine/core/vx_fair_mutex.h"
#include "engine/platform/gpu/vx_resource_manager.h"
#include "engine/platform/root/vx_platform_api.h"
#include "engine/platform/ui/vx_font.h"
#include "engine/platform/window/vx_window_glfw.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Pixels bottom row first, as GL reads them.
struct dev_ui_picture
{
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    [[nodiscard]] std::uint32_t at(int x, int y) const
    {
        return pixels[static_cast<std::size_t>(y * width + x)];
    }
    void set(int x, int y, std::uint32_t colour) { pixels[static_cast<std::size_t>(y * width + x)] = colour; }
    void fill(int x, int y, int w, int h, std::uint32_t colour);
};

namespace dev_ui_gl
{

inline constexpr int window_width = 400;
inline constexpr int window_height = 300;
inline constexpr int target_side = 256;

[[nodiscard]] vx_platform_api& platform();
[[nodiscard]] vx_window_glfw& window();
[[nodiscard]] const std::string& window_title();
[[nodiscard]] vx_resource_manager& manager();
// The manager's frame processing: makes pending resources, uploads changed ones.
void process_resources();
// Binds the 256 x 256 target with its viewport and clears it.
void begin_target(std::uint32_t clear_colour);
[[nodiscard]] dev_ui_picture read_target();
// The window's back buffer (the frame just drawn, before the swap).
[[nodiscard]] dev_ui_picture read_back_buffer();
// Writes the picture as a PNG file into the test output folder; its path.
std::string write_png(const std::string& name, const dev_ui_picture& picture);
// True when the two agree inside [x, x + w) x [y, y + h); otherwise writes both and fails.
[[nodiscard]] bool same_in_rect(const std::string& name, const dev_ui_picture& got,
                                const dev_ui_picture& expected, int x, int y, int w, int h);

// The font "small" as the overlay reads it, and its page's pixels.
struct font_files
{
    vx_font font;
    std::vector<std::uint8_t> texels;
    int texture_width = 0;
    int texture_height = 0;
};
[[nodiscard]] const font_files& small_font();

// Paints the ink of one line of text straight from the font files: pen at column `pen_x`, the line's
// top edge at `top_edge` (rows counted from the bottom, so the first glyph row is top_edge - 1).
// The number of pixels painted.
int paint_text(dev_ui_picture& picture, std::string_view text, int pen_x, int top_edge, std::uint32_t colour);

} // namespace dev_ui_gl
