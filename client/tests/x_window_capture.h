#pragma once
// The pixels a window shows on the test display ($DISPLAY), read from the X server: what a player
// sees while the program runs on, without asking the program for a picture.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace client_end_to_end
{

// Top row first, RGB.
struct window_picture
{
    int width = 0;
    int height = 0;
    std::vector<std::array<std::uint8_t, 3>> pixels;

    [[nodiscard]] std::array<std::uint8_t, 3> at(int x, int y) const
    {
        return pixels[static_cast<std::size_t>(y * width + x)];
    }
};

// The first window whose name matches the pattern, as xdotool finds it; 0 for none.
inline unsigned long find_window(const std::string& name_pattern)
{
    FILE* pipe = popen(("xdotool search --name '" + name_pattern + "' 2>/dev/null").c_str(), "r");
    if (pipe == nullptr)
        return 0;
    unsigned long id = 0;
    if (std::fscanf(pipe, "%lu", &id) != 1)
        id = 0;
    pclose(pipe);
    return id;
}

// The window's pixels; false when the display or the window cannot be read.
inline bool capture_window(const std::string& name_pattern, window_picture& out)
{
    const unsigned long id = find_window(name_pattern);
    Display* display = id != 0 ? XOpenDisplay(nullptr) : nullptr;
    if (display == nullptr)
        return false;
    XWindowAttributes attributes{};
    XImage* image = nullptr;
    if (XGetWindowAttributes(display, id, &attributes) != 0 && attributes.width > 0 && attributes.height > 0)
        image = XGetImage(display, id, 0, 0, static_cast<unsigned>(attributes.width),
                          static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
    {
        XCloseDisplay(display);
        return false;
    }
    const auto channel = [](unsigned long pixel, unsigned long mask)
    {
        const int shift = std::countr_zero(mask);
        const unsigned long top = mask >> shift;
        return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255 / (top == 0 ? 1 : top));
    };
    out.width = attributes.width;
    out.height = attributes.height;
    out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
        {
            const unsigned long p = XGetPixel(image, x, y);
            out.pixels[static_cast<std::size_t>(y * out.width + x)] = {
                channel(p, image->red_mask), channel(p, image->green_mask), channel(p, image->blue_mask)};
        }
    XDestroyImage(image);
    XCloseDisplay(display);
    return true;
}

} // namespace client_end_to_end
