#pragma once
// PNG images: files decoded into 8-bit RGBA pixels with the bottom row first (the order of the
// renderer's textures), and CPU bitmaps, held bottom-up, encoded as top-down RGBA PNG files.
//
// Decoding is lodepng's; encoding writes one IDAT chunk deflated by zlib at its default level, every
// row with filter type 0.

#include "engine/core/vx_array.h"
#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_string.h"

#include <cstdint>

enum e_bitmap_format : std::uint32_t
{
    bitmap_format_grey = 1,
    bitmap_format_rgb = 2,
    bitmap_format_rgba = 3,
};

// A CPU bitmap: rows of `stride` bytes, row 0 the bottom row.
struct vx_bitmap
{
    std::uint32_t format = 0;
    vx_array<std::uint8_t> pixels;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    // Width x bytes per pixel rounded up to a multiple of 4.
    std::uint16_t stride = 0;
};

// Sets format, size and stride; the pixel block is replaced (contents undefined) only when its byte
// count changes. An unknown format sets format and size and leaves stride and pixels alone. A row of
// more than 65535 bytes is refused like an unknown format.
void image_buffer_init(vx_bitmap& bitmap, std::uint32_t format, std::uint16_t width, std::uint16_t height);

// Under the file lock: decodes the PNG file (location kind 4 below the user data folder, any other
// kind through resolve_data_path) to RGBA with the bottom row first. False on any failure, with the
// outputs untouched. Images of more than 16384 pixels a side are refused.
[[nodiscard]] bool load_png_rgba(vx_fair_mutex& file_lock, const vx_string& path,
                                 vx_array<std::uint8_t>& pixels, std::uint32_t& width, std::uint32_t& height,
                                 std::uint8_t kind);

// The bitmap as an RGBA PNG, its last row first (so the picture is upright); alpha is always 255.
// Formats 1 and 2 are widened to RGBA; an unknown format gives white pixels.
void encode_png(const vx_bitmap& bitmap, vx_array<std::uint8_t>& encoded);

// Under the file lock: encodes the bitmap and replaces the user file at path (relative to the user
// data folder) whole or not at all, creating missing folders. False when it could not be written.
bool save_png_user_file(vx_fair_mutex& file_lock, const vx_bitmap& bitmap, const vx_string& path);
