#pragma once
// ".txtr" texture files (little-endian, packed):
//
//   0   4  magic "TXTR"
//   4   4  u32 version, 3
//   8   4  i32 format (e_texture_format), 1 to 5
//   12  1  srgb flag (only 1 is true)
//   13  2  u16 width
//   15  2  u16 height
//   17  2  u16 block count N, read when 1 to 32768
//   19     N blocks: u32 length L, then L bytes
//
// A file is accepted when its sides are equal powers of two and its blocks hold the image: for
// formats 1, 2 and 5 the first block at least width x height x 1, 4 or 16 bytes; for format 3 every
// block i at least the DXT5 size of mip level i. texture_file_write makes the same layout.

#include "engine/core/vx_array.h"
#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/serialise/vx_binary_stream.h"

#include <cstdint>
#include <span>
#include <vector>

enum e_texture_format : std::int32_t
{
    texture_format_r8 = 1,
    texture_format_rgba8 = 2,
    texture_format_dxt5 = 3,
    // Accepted by the reader; nothing uploads or keeps its data.
    texture_format_unused = 4,
    texture_format_rgba32f = 5,
};

// The first 8 bytes of a ".txtr" file.
struct texture_file_header
{
    char magic[4] = {};
    std::uint32_t version = 0;

    // Each magic byte when a byte is left, then the version when 4 bytes are left.
    void serialise(vx_binary_stream& stream);
    [[nodiscard]] bool is_valid() const;
};

using vx_byte_block = vx_owned_ptr<vx_array<std::uint8_t>>;

// A decoded file, or pixels waiting for upload.
struct vx_texture_image
{
    std::int32_t format = 0;
    std::uint8_t srgb = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    vx_ring_array<vx_byte_block> blocks;

    void destroy() { blocks.delete_all(); }
    // The first block, or null when there is none.
    [[nodiscard]] const vx_array<std::uint8_t>* first_block() const;
};

// Bytes per pixel of the uncompressed formats 1, 2 and 5; 0 for the others.
[[nodiscard]] std::uint32_t texture_format_pixel_size(std::int32_t format);
// Bytes of one DXT5 level of w x h pixels: ceil(w / 4) x ceil(h / 4) x 16.
[[nodiscard]] std::uint64_t dxt5_level_size(std::uint32_t width, std::uint32_t height);

// Decodes the bytes of a whole file into the image (its block list is replaced). True on failure:
// wrong magic or version, a format outside 1 to 5, sides 0, unequal or not powers of two, no block,
// or blocks shorter than the image needs.
[[nodiscard]] bool texture_file_parse(vx_texture_image& image, std::span<const std::uint8_t> bytes);

// Encodes the image as a version 3 file, one block per entry of its block list (for the
// uncompressed formats, one per frame), replacing `out`. True when it cannot be written: a
// format outside 1 to 5, no block, or more bytes than a stream holds.
[[nodiscard]] bool texture_file_write(vx_texture_image& image, std::vector<std::uint8_t>& out);

// Reads the file under the file lock and decodes it. True on failure.
[[nodiscard]] bool texture_file_read(vx_texture_image& image, vx_fair_mutex& file_lock, std::uint8_t kind,
                                     vx_string path);
