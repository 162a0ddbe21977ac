// Fuzz target: ".txtr" decoding and upload. Any input must decode without crashing or reading past
// its bytes; an accepted image must be square with power-of-two sides and blocks that hold it, and
// uploading it through the no-op GL table must stay inside those blocks.

#include "engine/platform/gpu/texture_file.h"
#include "cmake/fuzz_require.h"
#include "engine/platform/gpu/vx_resource_texture.h"

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vx_texture_image image;
    if (texture_file_parse(image, std::span<const std::uint8_t>(data, size)))
    {
        return 0;
    }
    fuzz_require(image.format >= 1 && image.format <= 5);
    fuzz_require(image.width == image.height && std::has_single_bit(image.width));
    fuzz_require(!image.blocks.empty());
    std::uint64_t total = 0;
    for (const vx_byte_block& block : image.blocks)
    {
        total += block->size();
    }
    fuzz_require(total <= size);
    const std::uint64_t needed =
        std::uint64_t{image.width} * image.height * texture_format_pixel_size(image.format);
    fuzz_require(image.blocks.at(0)->size() >= needed);

    vx_resource_texture texture(1, vx_string("fuzz.txtr"), 1, 2, 0);
    texture.upload(image);
    return 0;
}
