/*
 * Stores a byte array as a compressed block and reads it back. The codec leaves room for the
 * prefix when packing, and the declared size is checked before the stream is unpacked.
 */
#include "net/messages/byte_array_compression.h"

#include "engine/core/zlib_codec.h"

namespace
{

constexpr std::uint32_t size_prefix = 4;

} // namespace

bool byte_array_compress(std::span<const std::uint8_t> source, vx_array<std::uint8_t>& destination)
{
    if (source.size() > UINT32_MAX || !zlib_deflate(source, destination, size_prefix))
    {
        destination.destroy();
        return false;
    }
    // The cast loses nothing, as longer sources were refused above. A source of 300 bytes gets the
    // prefix 2C 01 00 00.
    const auto n = static_cast<std::uint32_t>(source.size());
    for (std::uint32_t i = 0; i < size_prefix; ++i)
    {
        destination.at(i) = static_cast<std::uint8_t>(n >> (8 * i));
    }
    return true;
}

bool byte_array_decompress(std::span<const std::uint8_t> block, vx_array<std::uint8_t>& destination,
                           std::uint32_t limit)
{
    if (block.size() < size_prefix)
    {
        destination.destroy();
        return false;
    }
    std::uint32_t size = 0;
    for (std::uint32_t i = 0; i < size_prefix; ++i)
    {
        size |= std::uint32_t{block[i]} << (8 * i);
    }
    if (size > limit)
    {
        destination.destroy();
        return false;
    }
    return zlib_inflate_exact(block.subspan(size_prefix), size, destination);
}
