#pragma once
// The compressed block of large payloads (vehicle files and states, workbench contents, tile
// states): the uncompressed size as a u32 (little-endian), then the zlib stream.

#include "engine/core/vx_array.h"
#include "engine/serialise/vx_binary_stream.h"

#include <cstdint>
#include <span>

// Nothing this program writes is larger than an archive's output.
inline constexpr std::uint32_t byte_array_decompress_limit = binary_write_limit;

// The destination becomes the compressed block of the source, sized exactly. False (and an empty
// destination) when the compression failed.
[[nodiscard]] bool byte_array_compress(std::span<const std::uint8_t> source,
                                       vx_array<std::uint8_t>& destination);
[[nodiscard]] inline bool byte_array_compress(const vx_array<std::uint8_t>& source,
                                              vx_array<std::uint8_t>& destination)
{
    return byte_array_compress(std::span<const std::uint8_t>(source.data(), source.size()), destination);
}

// The one reader of compressed blocks. The destination becomes the block's contents, or stays
// empty with false when the block is shorter than its prefix, declares more than `limit` bytes
// (refused before any allocation), or does not inflate to exactly the declared size.
[[nodiscard]] bool byte_array_decompress(std::span<const std::uint8_t> block,
                                         vx_array<std::uint8_t>& destination,
                                         std::uint32_t limit = byte_array_decompress_limit);
[[nodiscard]] inline bool byte_array_decompress(const vx_array<std::uint8_t>& block,
                                                vx_array<std::uint8_t>& destination,
                                                std::uint32_t limit = byte_array_decompress_limit)
{
    return byte_array_decompress(std::span<const std::uint8_t>(block.data(), block.size()), destination,
                                 limit);
}
