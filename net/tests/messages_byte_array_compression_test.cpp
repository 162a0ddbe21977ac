// Compressed blocks: the size prefix, round trips, and blocks that must be refused.

#include "net/messages/byte_array_compression.h"
#include "net/messages/byte_rate_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>
#include <zlib.h>

namespace
{

using bytes = std::vector<std::uint8_t>;

// A vector lets gtest compare contents with == and print them on a mismatch.
bytes compression_to_bytes(const vx_array<std::uint8_t>& array)
{
    return bytes(array.begin(), array.end());
}

bytes compressed(const bytes& source)
{
    vx_array<std::uint8_t> block;
    // A non-fatal check, because gtest's ASSERT macros return void and cannot be used in a
    // function that returns a value.
    EXPECT_TRUE(byte_array_compress(source, block));
    return compression_to_bytes(block);
}

// Lowest byte first, so 70000 (0x11170) is stored as 70 11 01 00. The top byte is widened to
// unsigned before its shift, since a byte of 0x80 or more moved up by 24 would not fit a signed
// int. The block must hold at least 4 bytes.
std::uint32_t prefix_of(const bytes& block)
{
    return static_cast<std::uint32_t>(block[0] | block[1] << 8 | block[2] << 16) | std::uint32_t{block[3]}
                                                                                       << 24;
}

// A block of our own making: the prefix, then zlib's stream of `content`.
bytes block_with_prefix(std::uint32_t declared, const bytes& content)
{
    // The bound is the worst case. compress then stores the real length in size, and the resize
    // drops the unused tail, which would otherwise count as trailing bytes.
    uLongf size = compressBound(static_cast<uLong>(content.size()));
    bytes stream(size);
    EXPECT_EQ(compress(stream.data(), &size, content.data(), static_cast<uLong>(content.size())), Z_OK);
    stream.resize(size);
    // The declared size is written as given and not checked against the content, which lets a test
    // state a false one.
    bytes block = {static_cast<std::uint8_t>(declared), static_cast<std::uint8_t>(declared >> 8),
                   static_cast<std::uint8_t>(declared >> 16), static_cast<std::uint8_t>(declared >> 24)};
    block.insert(block.end(), stream.begin(), stream.end());
    return block;
}

bool refused(const bytes& block, std::uint32_t limit = byte_array_decompress_limit)
{
    // Starts with 9 elements, so finding it empty afterwards proves that the refusal cleared it.
    vx_array<std::uint8_t> out(9);
    const bool ok = byte_array_decompress(block, out, limit);
    return !ok && out.empty();
}

TEST(ByteArrayCompression, EmptyArrayHasAZeroPrefixAndInflatesToEmpty)
{
    const bytes block = compressed({});
    // Even empty input yields a zlib stream after the 4 prefix bytes.
    ASSERT_GT(block.size(), 4u);
    EXPECT_EQ(prefix_of(block), 0u);
    vx_array<std::uint8_t> out(3);
    EXPECT_TRUE(byte_array_decompress(block, out));
    EXPECT_TRUE(out.empty());
}

TEST(ByteArrayCompression, RoundTripsWithTheSizeInThePrefix)
{
    std::mt19937 random(7);
    // Random bytes hardly compress, while the repeated letter below shrinks to very little. Both
    // sizes exceed 65535, so the prefix's third byte is used as well.
    bytes noise(70000);
    for (std::uint8_t& b : noise)
    {
        b = static_cast<std::uint8_t>(random());
    }
    const std::string text(100000, 'v');
    for (const bytes& source : {bytes{42}, noise, bytes(text.begin(), text.end())})
    {
        const bytes block = compressed(source);
        EXPECT_EQ(prefix_of(block), source.size());
        vx_array<std::uint8_t> out;
        ASSERT_TRUE(byte_array_decompress(block, out));
        EXPECT_EQ(compression_to_bytes(out), source);
    }
}

TEST(ByteArrayCompression, CompressMayWriteOverItsSource)
{
    vx_array<std::uint8_t> array(1000);
    std::fill(array.begin(), array.end(), std::uint8_t{5});
    // Source and destination are the same array, so the input must not be lost before it has been
    // read.
    ASSERT_TRUE(byte_array_compress(array, array));
    vx_array<std::uint8_t> out;
    ASSERT_TRUE(byte_array_decompress(array, out));
    EXPECT_EQ(compression_to_bytes(out), bytes(1000, 5));
}

TEST(ByteArrayCompression, RefusesDeclaredSizesAboveTheLimitOrBeyondWhatTheStreamCanHold)
{
    const bytes content(100, 1);
    // Above every limit: 4 GiB is never allocated.
    EXPECT_TRUE(refused(block_with_prefix(0xFFFFFFFF, content)));
    // Here the caller's limit lets the size through, so the refusal has to come from another
    // check.
    EXPECT_TRUE(refused(block_with_prefix(0xFFFFFFFF, content), 0xFFFFFFFF));
    // Above the default 15 MiB limit, and above a caller's smaller one.
    EXPECT_TRUE(refused(block_with_prefix(byte_array_decompress_limit + 1, content)));
    // The limit is inclusive: 100 bytes are refused at 99 and accepted at 100.
    EXPECT_TRUE(refused(block_with_prefix(100, content), 99));
    EXPECT_FALSE(refused(block_with_prefix(100, content), 100));
    // 15 MiB from a stream of a few bytes is impossible: refused before the buffer is made.
    EXPECT_TRUE(refused(block_with_prefix(byte_array_decompress_limit, content)));
}

TEST(ByteArrayCompression, RefusesBlocksThatDoNotInflateToExactlyTheDeclaredSize)
{
    const bytes content(5000, 3);
    // The stream holds 5000 bytes, so one declared size is a byte too small and the other a byte
    // too large.
    EXPECT_TRUE(refused(block_with_prefix(4999, content)));
    EXPECT_TRUE(refused(block_with_prefix(5001, content)));

    const bytes good = block_with_prefix(5000, content);
    bytes trailing = good;
    // The stream itself is still whole, so this shows that the block must end where the stream
    // ends.
    trailing.push_back(0);
    EXPECT_TRUE(refused(trailing));
    // The cuts leave nothing, part of the prefix, the prefix alone, the prefix with zlib's
    // two-byte header, and everything but the last checksum byte.
    for (const std::size_t cut :
         {std::size_t{0}, std::size_t{3}, std::size_t{4}, std::size_t{6}, good.size() - 1})
    {
        EXPECT_TRUE(refused(bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)))) << cut;
    }
    // These offsets hit zlib's header, the deflate data and the Adler-32 checksum at the end. XOR
    // with a nonzero value is sure to change the byte.
    for (const std::size_t at : {std::size_t{4}, std::size_t{8}, good.size() - 2})
    {
        bytes damaged = good;
        damaged[at] ^= 0x5A;
        EXPECT_TRUE(refused(damaged)) << at;
    }
}

struct rate_case
{
    std::uint32_t rate;
    const char* text;
};

TEST(ByteRateText, OneDecimalAndTheUnitAfterEachDivisionBy1024)
{
    // The unit moves up only above 1024, so 1024 stays in B/s while 1025 / 1024 shows as 1.0KB/s.
    // The largest 32-bit rate is just under 4 GiB and rounds to 4.0GB/s.
    for (const rate_case& c :
         {rate_case{0, "0.0B/s"}, rate_case{512, "512.0B/s"}, rate_case{1024, "1024.0B/s"},
          rate_case{1025, "1.0KB/s"}, rate_case{1536, "1.5KB/s"}, rate_case{1048576, "1024.0KB/s"},
          rate_case{3u << 20, "3.0MB/s"}, rate_case{4294967295u, "4.0GB/s"}})
    {
        EXPECT_EQ(format_byte_rate(c.rate), c.text) << c.rate;
    }
}

} // namespace
