// Fuzz target: a run delta from any bytes applied to an array. The result keeps the array's
// length, and a delta encoded between the array and the result applies back to the result.

#include "cmake/fuzz_require.h"
#include "net/messages/byte_array_delta.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
    {
        return 0;
    }
    // The first two bytes choose the array's length; the rest is the delta.
    const std::uint32_t length = (std::uint32_t{data[0]} | std::uint32_t{data[1]} << 8) % 4096;
    const std::span<const std::uint8_t> delta(data + 2, size - 2);
    vx_array<std::uint8_t> previous(length);
    for (std::uint32_t i = 0; i < length; ++i)
    {
        previous.at(i) = static_cast<std::uint8_t>(i * 31);
    }

    vx_array<std::uint8_t> result;
    byte_array_delta_apply(previous, delta, result);
    fuzz_require(result.size() == length);

    vx_array<std::uint8_t> encoded;
    fuzz_require(byte_array_delta_encode(previous, result, encoded));
    vx_array<std::uint8_t> rebuilt;
    byte_array_delta_apply(previous, std::span<const std::uint8_t>(encoded.data(), encoded.size()), rebuilt);
    fuzz_require(rebuilt.equals_bytes(result));
    return 0;
}
