// Fuzz target: a compressed block from any bytes. It is refused with an empty result, or it
// inflates to exactly its declared size, which then compresses and inflates back the same.

#include "cmake/fuzz_require.h"
#include "net/messages/byte_array_compression.h"

#include <cstdint>
#include <cstdlib>
#include <span>

namespace
{

// Small, so that declared sizes near it are reached.
constexpr std::uint32_t fuzz_limit = 1u << 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> block(data, size);
    vx_array<std::uint8_t> out;
    if (!byte_array_decompress(block, out, fuzz_limit))
    {
        fuzz_require(out.empty());
        return 0;
    }
    const std::uint32_t declared = std::uint32_t{data[0]} | std::uint32_t{data[1]} << 8 |
                                   std::uint32_t{data[2]} << 16 | std::uint32_t{data[3]} << 24;
    fuzz_require(out.size() == declared && declared <= fuzz_limit);

    vx_array<std::uint8_t> again;
    fuzz_require(byte_array_compress(out, again));
    vx_array<std::uint8_t> back;
    fuzz_require(byte_array_decompress(again, back, fuzz_limit));
    fuzz_require(back.equals_bytes(out));
    return 0;
}
