/*
 * Turns ".txtr" bytes into a vx_texture_image and back. The header's serialise serves both
 * directions, since the stream it is given either reads or writes, so the parse and write
 * functions must visit the fields in the same order. Reading a file loads its bytes, decodes them,
 * then checks format, sides and blocks. Parsing, writing and reading return true on failure.
 */
#include "engine/platform/gpu/texture_file.h"

#include "engine/core/data_file.h"

#include <bit>
#include <cstring>
#include <limits>

void texture_file_header::serialise(vx_binary_stream& stream)
{
    for (char& byte : magic)
    {
        stream.serialise_value(byte);
    }
    stream.serialise_value(version);
}

bool texture_file_header::is_valid() const
{
    return std::memcmp(magic, "TXTR", 4) == 0 && version == 3;
}

const vx_array<std::uint8_t>* vx_texture_image::first_block() const
{
    return blocks.empty() ? nullptr : blocks.at(0).get();
}

std::uint32_t texture_format_pixel_size(std::int32_t format)
{
    switch (format)
    {
    case texture_format_r8:
        return 1;
    case texture_format_rgba8:
        return 4;
    case texture_format_rgba32f:
        return 16;
    default:
        return 0;
    }
}

std::uint64_t dxt5_level_size(std::uint32_t width, std::uint32_t height)
{
    // Adding 3 before dividing rounds up to whole 4 x 4 blocks: 5 x 5 pixels take 2 x 2 blocks, 64
    // bytes, and 1 x 1 still takes 16. The 64-bit first factor keeps the product from wrapping.
    return std::uint64_t{(width + 3) / 4} * ((height + 3) / 4) * 16;
}

namespace
{

// A null block counts as too short, whatever the size.
bool block_size_at_least(const vx_byte_block& block, std::uint64_t size)
{
    return block && block->size() >= size;
}

// True when the blocks hold the image the header describes.
bool blocks_hold_image(const vx_texture_image& image)
{
    if (image.format == texture_format_dxt5)
    {
        std::uint32_t w = image.width;
        std::uint32_t h = image.height;
        for (const vx_byte_block& block : image.blocks)
        {
            if (!block_size_at_least(block, dxt5_level_size(w, h)))
            {
                return false;
            }
            // Sides halve per level but stop at 1: an 8 x 8 image needs at least 64, 16, 16 and 16
            // bytes. A side of 0 would make the required size 0.
            w = w / 2 > 0 ? w / 2 : 1;
            h = h / 2 > 0 ? h / 2 : 1;
        }
        return true;
    }
    const std::uint32_t pixel_size = texture_format_pixel_size(image.format);
    // Format 4 has pixel size 0 and passes without a size check. at(0) relies on the caller having
    // refused an empty block list.
    return pixel_size == 0 ||
           block_size_at_least(image.blocks.at(0), std::uint64_t{image.width} * image.height * pixel_size);
}

} // namespace

bool texture_file_parse(vx_texture_image& image, std::span<const std::uint8_t> bytes)
{
    vx_binary_stream stream(bytes);
    texture_file_header header;
    header.serialise(stream);
    // Checked before the image is touched, so a wrong header leaves it unchanged; the later
    // failures return with decoded values already stored in it.
    if (!header.is_valid())
    {
        return true;
    }
    stream.serialise_value(image.format);
    bool srgb = image.srgb == 1;
    stream.serialise_bool(srgb);
    image.srgb = srgb ? 1 : 0;
    stream.serialise_value(image.width);
    stream.serialise_value(image.height);
    stream.serialise_bytes_list(image.blocks);

    if (image.format < texture_format_r8 || image.format > texture_format_rgba32f)
    {
        return true;
    }
    if (image.width == 0 || image.width != image.height || !std::has_single_bit(image.width))
    {
        return true;
    }
    if (image.blocks.empty())
    {
        return true;
    }
    return !blocks_hold_image(image);
}

bool texture_file_write(vx_texture_image& image, std::vector<std::uint8_t>& out)
{
    out.clear();
    // Comes after the clear, so a refused image leaves `out` empty.
    if (image.format < texture_format_r8 || image.format > texture_format_rgba32f || image.blocks.empty())
    {
        return true;
    }
    vx_binary_stream stream(vx_binary_output{out, std::numeric_limits<std::uint32_t>::max()});
    texture_file_header header{{'T', 'X', 'T', 'R'}, 3};
    header.serialise(stream);
    stream.serialise_value(image.format);
    bool srgb = image.srgb == 1;
    stream.serialise_bool(srgb);
    stream.serialise_value(image.width);
    stream.serialise_value(image.height);
    stream.serialise_bytes_list(image.blocks);
    // One test after the last field covers every write above.
    return stream.overrun() || stream.capped();
}

bool texture_file_read(vx_texture_image& image, vx_fair_mutex& file_lock, std::uint8_t kind, vx_string path)
{
    vx_array<std::uint8_t> bytes;
    if (read_data_file(file_lock, kind, std::move(path), bytes))
    {
        return true;
    }
    return texture_file_parse(image, {bytes.data(), bytes.size()});
}
