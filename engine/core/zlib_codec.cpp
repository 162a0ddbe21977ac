/*
 * Compresses and inflates through zlib's one-call functions, building each result in a block of
 * its own. The two helpers do the work and replace the output only on success, while the public
 * functions around them empty it on failure. A caller therefore gets a whole result or an empty
 * array, and input that views the output's own bytes does not outlive a failed call.
 */
#include "engine/core/zlib_codec.h"

#include <cstring>
#include <limits>
#include <utility>
#include <zlib.h>

namespace
{

// The input may be the output's own bytes: the output changes only at the end.
bool deflate_into(std::span<const std::uint8_t> input, vx_array<std::uint8_t>& output,
                  std::uint32_t reserve_front)
{
    constexpr std::uint64_t u32_max = std::numeric_limits<std::uint32_t>::max();
    if (input.size() > std::numeric_limits<uLong>::max())
    {
        return false;
    }
    const std::uint64_t bound = compressBound(static_cast<uLong>(input.size()));
    // Subtracting keeps the check itself from wrapping, and passing it makes the narrowing and the
    // sum below exact.
    if (bound > u32_max - reserve_front)
    {
        return false;
    }
    vx_array<std::uint8_t> scratch(static_cast<std::uint32_t>(bound) + reserve_front);
    uLongf written = static_cast<uLongf>(bound);
    if (compress(scratch.data() + reserve_front, &written, input.data(), static_cast<uLong>(input.size())) !=
        Z_OK)
    {
        return false;
    }
    // The block is sized exactly: copy the stream out of the bound-sized scratch.
    vx_array<std::uint8_t> result(static_cast<std::uint32_t>(written) + reserve_front);
    std::memcpy(result.data() + reserve_front, scratch.data() + reserve_front, written);
    output = std::move(result);
    return true;
}

bool inflate_into(std::span<const std::uint8_t> input, std::uint32_t size, vx_array<std::uint8_t>& output)
{
    // The extra factor leaves room for rounding: 10 input bytes allow up to 10 * 1032 + 1032 =
    // 11,352.
    if (size > std::uint64_t{input.size()} * zlib_max_expansion + zlib_max_expansion)
    {
        return false;
    }
    vx_array<std::uint8_t> inflated(size);
    // zlib inflates an empty result into its own byte.
    uLongf inflated_size = size;
    uLong consumed = static_cast<uLong>(input.size());
    // Z_OK alone is not enough: a stream that ends early leaves inflated_size below size, and
    // trailing bytes leave consumed below the input's length.
    if (uncompress2(inflated.data(), &inflated_size, input.data(), &consumed) != Z_OK ||
        inflated_size != size || consumed != input.size())
    {
        return false;
    }
    output = std::move(inflated);
    return true;
}

} // namespace

bool zlib_deflate(std::span<const std::uint8_t> input, vx_array<std::uint8_t>& output,
                  std::uint32_t reserve_front)
{
    if (!deflate_into(input, output, reserve_front))
    {
        output.destroy();
        return false;
    }
    return true;
}

bool zlib_inflate_exact(std::span<const std::uint8_t> input, std::uint32_t size,
                        vx_array<std::uint8_t>& output)
{
    if (!inflate_into(input, size, output))
    {
        output.destroy();
        return false;
    }
    return true;
}
