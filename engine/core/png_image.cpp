/*
 * Reads PNG files into bottom-up RGBA pixels and writes bitmaps out as PNG files. Loading resolves
 * the path, reads the file, checks the size in the header, decodes and flips the rows into the
 * caller's array. Saving runs the other way: scanlines flips the bitmap and widens it to RGBA,
 * zlib packs the rows, and put_chunk lays out the chunks in an array sized beforehand, which
 * write_user_file then stores.
 */
#include "engine/core/png_image.h"

#include "engine/core/data_file.h"
#include "engine/core/folders.h"

#include <lodepng.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{

constexpr std::uint32_t max_png_side = 16384;

std::uint32_t bytes_per_pixel(std::uint32_t format)
{
    switch (format)
    {
    case bitmap_format_grey:
        return 1;
    case bitmap_format_rgb:
        return 3;
    case bitmap_format_rgba:
        return 4;
    default:
        // 0 marks an unknown format: image_buffer_init refuses it and scanlines turns it into
        // white.
        return 0;
    }
}

void put_u32(vx_array<std::uint8_t>& out, std::uint32_t& at, std::uint32_t value)
{
    // PNG integers are big-endian. The position moves on by 4, ready for the next write.
    out.at(at++) = static_cast<std::uint8_t>(value >> 24);
    out.at(at++) = static_cast<std::uint8_t>(value >> 16);
    out.at(at++) = static_cast<std::uint8_t>(value >> 8);
    out.at(at++) = static_cast<std::uint8_t>(value);
}

// Length, type, data and the CRC of type and data, at `at`.
void put_chunk(vx_array<std::uint8_t>& out, std::uint32_t& at, const char* type, const std::uint8_t* data,
               std::uint32_t size)
{
    // The length counts the data alone, while the CRC covers type and data but not the length. The
    // memcpy calls below bypass out.at, so the array must already have 12 + size bytes free from
    // this position.
    put_u32(out, at, size);
    const std::uint32_t type_at = at;
    std::memcpy(out.data() + at, type, 4);
    at += 4;
    // IEND passes null with size 0, and memcpy must not be given a null pointer.
    if (size != 0)
    {
        std::memcpy(out.data() + at, data, size);
        at += size;
    }
    const auto crc = crc32(0L, out.data() + type_at, 4 + size);
    put_u32(out, at, static_cast<std::uint32_t>(crc));
}

// The source pixel (row, column) as RGB.
void read_rgb(const vx_bitmap& bitmap, std::uint32_t row, std::uint32_t x, std::uint8_t rgb[3])
{
    const std::uint8_t* p = bitmap.pixels.data();
    switch (bitmap.format)
    {
    case bitmap_format_grey:
        rgb[0] = rgb[1] = rgb[2] = p[row * bitmap.stride + x];
        return;
    case bitmap_format_rgb:
        std::memcpy(rgb, p + row * bitmap.stride + 3 * x, 3);
        return;
    case bitmap_format_rgba:
        // Uses width * 4 in place of stride; the two are equal for an RGBA bitmap that
        // image_buffer_init accepted, as such a row is already a multiple of 4.
        std::memcpy(rgb, p + (row * bitmap.width + x) * 4, 3);
        return;
    default:
        rgb[0] = rgb[1] = rgb[2] = 255;
        return;
    }
}

// The filtered scanlines (filter byte 0, then RGBA) of the bitmap, top row first.
void scanlines(const vx_bitmap& bitmap, vx_array<std::uint8_t>& raw)
{
    const std::uint32_t width = bitmap.width;
    const std::uint32_t height = bitmap.height;
    const std::uint32_t line = 1 + 4 * width;
    raw.set_count(line * height);
    const std::uint32_t bpp = bytes_per_pixel(bitmap.format);
    // An unknown format has no pixel size to check, and read_rgb gives white for it without
    // reading the block. A known format whose block is shorter than stride * height comes out
    // white throughout.
    const bool readable = bpp == 0 || bitmap.pixels.size() >= std::uint32_t{bitmap.stride} * height;
    for (std::uint32_t j = 0; j < height; ++j)
    {
        std::uint8_t* out = raw.data() + j * line;
        out[0] = 0;
        for (std::uint32_t x = 0; x < width; ++x)
        {
            std::uint8_t rgb[3] = {255, 255, 255};
            if (readable)
            {
                // Bitmap rows run bottom-up and PNG rows top-down: with height 3, output row 0
                // reads bitmap row 2.
                read_rgb(bitmap, height - 1 - j, x, rgb);
            }
            std::memcpy(out + 1 + 4 * x, rgb, 3);
            out[1 + 4 * x + 3] = 255;
        }
    }
}

} // namespace

void image_buffer_init(vx_bitmap& bitmap, std::uint32_t format, std::uint16_t width, std::uint16_t height)
{
    bitmap.format = format;
    bitmap.width = width;
    bitmap.height = height;
    const std::uint32_t bpp = bytes_per_pixel(format);
    // Rounds up to a multiple of 4: 5 RGB pixels take 15 bytes, and (15 + 3) & ~3 = 16.
    const std::uint32_t stride = (std::uint32_t{width} * bpp + 3) & ~3u;
    // The stride field has 16 bits. An RGBA row of 16384 pixels needs 65536 bytes and is refused,
    // while 16383 pixels fit.
    if (bpp == 0 || stride > 0xFFFF)
    {
        return;
    }
    bitmap.stride = static_cast<std::uint16_t>(stride);
    const std::uint32_t bytes = stride * height;
    if (bitmap.pixels.size() != bytes)
    {
        bitmap.pixels.set_count(bytes);
    }
}

bool load_png_rgba(vx_fair_mutex& file_lock, const vx_string& path, vx_array<std::uint8_t>& pixels,
                   std::uint32_t& width, std::uint32_t& height, std::uint8_t kind)
{
    // Held until the function returns, so decoding runs under the lock as well as reading.
    auto guard = file_lock.lock();
    vx_string full;
    if (kind == data_location_user)
    {
        full = user_data_folder();
        full.append(path.c_str());
    }
    else
    {
        resolve_data_path(kind, path, full);
    }
    vx_array<std::uint8_t> file;
    // True is treated as a failed read here, the reverse of this function's own result.
    if (read_file_bytes(full.c_str(), file))
    {
        return false;
    }
    unsigned char* decoded = nullptr;
    unsigned w = 0;
    unsigned h = 0;
    // The header first: a huge declared size is refused before anything is allocated for it.
    {
        LodePNGState state;
        lodepng_state_init(&state);
        const unsigned error = lodepng_inspect(&w, &h, &state, file.data(), file.size());
        // Cleaned up before the test, so both outcomes release the state.
        lodepng_state_cleanup(&state);
        if (error != 0 || w == 0 || h == 0 || w > max_png_side || h > max_png_side)
        {
            return false;
        }
    }
    if (lodepng_decode32(&decoded, &w, &h, file.data(), file.size()) != 0 || decoded == nullptr)
    {
        // std::free accepts null, so this covers a failed decode with or without a buffer.
        std::free(decoded);
        return false;
    }
    const std::uint32_t row = w * 4;
    // The side limit keeps this within 32 bits: at most 65536 * 16384 = 2^30 bytes.
    const std::uint32_t bytes = row * h;
    if (pixels.size() != bytes)
    {
        pixels.set_count(bytes);
    }
    // Bottom row first: row r of the output is row h - 1 - r of the file.
    for (std::uint32_t r = 0; r < h; ++r)
    {
        // For a 2 by 3 image a row is 8 bytes, so r = 0 copies from byte 16, the last row decoded.
        std::memcpy(pixels.data() + r * row, decoded + (h - 1 - r) * row, row);
    }
    std::free(decoded);
    width = w;
    height = h;
    return true;
}

void encode_png(const vx_bitmap& bitmap, vx_array<std::uint8_t>& encoded)
{
    vx_array<std::uint8_t> raw;
    scanlines(bitmap, raw);
    // An upper bound for the deflated rows; compress2 then replaces packed_size with the size
    // really used.
    uLongf packed_size = compressBound(raw.size());
    vx_array<std::uint8_t> packed;
    packed.set_count(static_cast<std::uint32_t>(packed_size));
    if (compress2(packed.data(), &packed_size, raw.data(), raw.size(), Z_DEFAULT_COMPRESSION) != Z_OK)
    {
        packed_size = 0;
    }
    // Zeroed so that the compression, filter and interlace bytes at the end stay 0.
    std::uint8_t header[13] = {};
    const std::uint32_t w = bitmap.width;
    const std::uint32_t h = bitmap.height;
    const std::uint8_t size_bytes[8] = {
        static_cast<std::uint8_t>(w >> 24), static_cast<std::uint8_t>(w >> 16),
        static_cast<std::uint8_t>(w >> 8),  static_cast<std::uint8_t>(w),
        static_cast<std::uint8_t>(h >> 24), static_cast<std::uint8_t>(h >> 16),
        static_cast<std::uint8_t>(h >> 8),  static_cast<std::uint8_t>(h)};
    std::memcpy(header, size_bytes, 8);
    header[8] = 8; // bit depth
    header[9] = 6; // RGBA
    static constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const auto idat = static_cast<std::uint32_t>(packed_size);
    // Each chunk costs 12 bytes besides its data (length, type, CRC), after the 8-byte signature:
    // 100 packed bytes make 157 in all.
    encoded.set_count(8 + (12 + 13) + (12 + idat) + 12);
    std::memcpy(encoded.data(), signature, 8);
    std::uint32_t at = 8;
    put_chunk(encoded, at, "IHDR", header, 13);
    put_chunk(encoded, at, "IDAT", packed.data(), idat);
    put_chunk(encoded, at, "IEND", nullptr, 0);
}

bool save_png_user_file(vx_fair_mutex& file_lock, const vx_bitmap& bitmap, const vx_string& path)
{
    vx_array<std::uint8_t> encoded;
    // Encoding comes before the lock is taken, so compression does not hold up other users of the
    // lock.
    encode_png(bitmap, encoded);
    // write_user_file takes the lock, makes the folders and replaces the file whole.
    return write_user_file(file_lock, path, encoded);
}
