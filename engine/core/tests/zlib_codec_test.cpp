/*
 * Checks that deflating and inflating are inverse operations, and that inflating refuses input
 * that doesn't match its declared size exactly. Two helpers turn text into bytes and bytes into a
 * deflated stream. The first test sends several inputs out and back, with and without reserved
 * front bytes. The second damages one good stream in different ways and expects a refusal for
 * each.
 */
#include "engine/core/zlib_codec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{

std::vector<std::uint8_t> zlib_bytes_of(const std::string& s)
{
    return {s.begin(), s.end()};
}

std::vector<std::uint8_t> zlib_deflated(const std::vector<std::uint8_t>& input)
{
    vx_array<std::uint8_t> out;
    // EXPECT rather than ASSERT, because ASSERT macros only compile in functions that return void.
    EXPECT_TRUE(zlib_deflate(input, out));
    return {out.data(), out.data() + out.size()};
}

struct round_trip_case
{
    const char* name;
    std::string input;
    std::uint32_t reserve_front;
};

TEST(ZlibCodec, DeflatesBehindTheReservedFrontAndInflatesBack)
{
    const round_trip_case cases[] = {
        {"empty", "", 0},
        {"empty with a header", "", 20},
        {"short text", "marlinvale", 0},
        {"repetitive text with a header", std::string(5000, 'q'), 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto input = zlib_bytes_of(c.input);
        vx_array<std::uint8_t> block;
        ASSERT_TRUE(zlib_deflate(input, block, c.reserve_front));
        // Strictly greater, since even an empty input deflates to a stream of at least one byte.
        ASSERT_GT(block.size(), c.reserve_front);
        // The stream after the reserved bytes is the same as without a reservation.
        const std::vector<std::uint8_t> stream(block.data() + c.reserve_front, block.data() + block.size());
        EXPECT_EQ(stream, zlib_deflated(input));

        vx_array<std::uint8_t> back;
        ASSERT_TRUE(zlib_inflate_exact(stream, static_cast<std::uint32_t>(input.size()), back));
        EXPECT_EQ(std::vector<std::uint8_t>(back.data(), back.data() + back.size()), input);
    }
}

TEST(ZlibCodec, RefusesDamagedStreamsAndWrongSizesWithAnEmptyOutput)
{
    const auto input = zlib_bytes_of(std::string(300, 'a') + "tail");
    const auto stream = zlib_deflated(input);
    // The input is 300 + 4 = 304 bytes, so the first two cases declare 303 and 305.
    const auto size = static_cast<std::uint32_t>(input.size());

    auto truncated = stream;
    truncated.pop_back();
    auto trailing = stream;
    trailing.push_back(0);
    auto flipped = stream;
    // Toggles one bit in the middle. The length stays right, so only the content can give the
    // damage away.
    flipped[flipped.size() / 2] ^= 0x40;

    struct refusal
    {
        const char* name;
        std::vector<std::uint8_t> stream;
        std::uint32_t size;
    };
    const refusal cases[] = {
        {"declared size too small", stream, size - 1},
        {"declared size too large", stream, size + 1},
        {"size no stream of this length could give", stream,
         static_cast<std::uint32_t>(stream.size() * zlib_max_expansion + zlib_max_expansion + 1)},
        {"truncated stream", truncated, size},
        {"byte after the stream", trailing, size},
        {"damaged stream", flipped, size},
        {"no stream at all", {}, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        vx_array<std::uint8_t> out(7);
        EXPECT_FALSE(zlib_inflate_exact(c.stream, c.size, out));
        EXPECT_EQ(out.size(), 0u);
    }
}

} // namespace
