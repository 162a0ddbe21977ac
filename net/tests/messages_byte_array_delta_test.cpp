// Run deltas: exact encodings, round trips, and deltas that do not fit the array.

#include "net/messages/byte_array_delta.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace
{

using bytes = std::vector<std::uint8_t>;

bytes of_text(const std::string& text)
{
    return bytes(text.begin(), text.end());
}

bytes delta_to_bytes(const vx_array<std::uint8_t>& array)
{
    return bytes(array.begin(), array.end());
}

// {kind, length} with the run's bytes for a changed run.
void add_run(bytes& out, std::uint8_t kind, std::uint32_t length, const std::string& run = "")
{
    // The length is written as given, independent of the run's size, so an element can claim more
    // bytes than it carries.
    out.push_back(kind);
    for (int i = 0; i < 4; ++i)
    {
        // Lowest byte first: a length of 258 becomes 2, 1, 0, 0.
        out.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
    }
    out.insert(out.end(), run.begin(), run.end());
}

bytes encode_delta(const bytes& previous, const bytes& current)
{
    vx_array<std::uint8_t> delta;
    EXPECT_TRUE(byte_array_delta_encode(previous, current, delta));
    return delta_to_bytes(delta);
}

bytes apply_delta(const bytes& previous, const bytes& delta)
{
    vx_array<std::uint8_t> out;
    // The call's outcome is judged by the resulting array alone.
    byte_array_delta_apply(previous, delta, out);
    return delta_to_bytes(out);
}

struct delta_case
{
    // Becomes part of the gtest name, so it has to be unique within the suite and made of letters,
    // digits and underscores.
    const char* name;
    std::string previous;
    std::string current;
    bytes expected;
};

// Runs of the texts: {0, length} for kind 0, {1, length, text} for kind 1.
bytes runs(std::initializer_list<std::pair<std::uint8_t, std::string>> list)
{
    bytes out;
    for (const auto& [kind, text] : list)
    {
        // For an unchanged run the text serves only to give the length and to keep the cases
        // readable. {0, "ab"}, {1, "X"} becomes 5 + 6 = 11 bytes.
        add_run(out, kind, static_cast<std::uint32_t>(text.size()), kind == 1 ? text : "");
    }
    return out;
}

bytes delta_element(std::uint8_t kind, std::uint32_t length, const std::string& run = "")
{
    bytes out;
    add_run(out, kind, length, run);
    return out;
}

// Holds no state and exists to bind the case type to the parameterised test.
class ByteArrayDeltaEncoding : public testing::TestWithParam<delta_case>
{
};

TEST_P(ByteArrayDeltaEncoding, GivesTheExactRunsAndAppliesBack)
{
    const delta_case& c = GetParam();
    const bytes previous = of_text(c.previous);
    const bytes current = of_text(c.current);
    const bytes delta = encode_delta(previous, current);
    // The exact bytes are checked as well as the round trip, since an encoder and a decoder that
    // share a mistake would still agree with each other.
    EXPECT_EQ(delta, c.expected);
    EXPECT_EQ(apply_delta(previous, delta), current);
}

INSTANTIATE_TEST_SUITE_P(
    ByteArrayDelta, ByteArrayDeltaEncoding,
    testing::Values(
        // {0, 2}, {1, 1, X}, {0, 3}: 16 bytes.
        delta_case{"one_change_in_the_middle", "abcdef", "abXdef", runs({{0, "ab"}, {1, "X"}, {0, "def"}})},
        delta_case{"change_at_the_start", "abcdef", "Xbcdef", runs({{1, "X"}, {0, "bcdef"}})},
        delta_case{"change_at_the_end", "abcdef", "abcdeX", runs({{0, "abcde"}, {1, "X"}})},
        delta_case{"alternating_bytes", "abcd", "aXcY", runs({{0, "a"}, {1, "X"}, {0, "c"}, {1, "Y"}})},
        delta_case{"equal_arrays", "abcdefghijklmnopqrs", "abcdefghijklmnopqrs",
                   runs({{0, "abcdefghijklmnopqrs"}})},
        delta_case{"everything_changed", "abc", "XYZ", runs({{1, "XYZ"}})},
        delta_case{"empty_arrays", "", "", bytes{}}),
    [](const testing::TestParamInfo<delta_case>& info) { return info.param.name; });

TEST(ByteArrayDelta, TheMiddleChangeIs16BytesAndAlternationCosts5And6PerByte)
{
    // Two unchanged runs of 5 bytes and one changed run of 5 + 1 make 16.
    EXPECT_EQ(encode_delta(of_text("abcdef"), of_text("abXdef")).size(), 16u);
    bytes previous(200, 0);
    bytes current = previous;
    // Starting at 1 leaves the first byte equal, which gives 100 unchanged and 100 changed runs of
    // one byte each. Together they take 500 + 600 = 1100 bytes for an array of 200.
    for (std::size_t i = 1; i < current.size(); i += 2)
    {
        current[i] = 1;
    }
    EXPECT_EQ(encode_delta(previous, current).size(), 100u * 5 + 100u * 6);
}

TEST(ByteArrayDelta, RoundTripsSeededRandomPairs)
{
    std::mt19937 random(20);
    for (int round = 0; round < 200; ++round)
    {
        // Sizes run from 0 to 2999. Even at 5.5 bytes per byte the delta stays near 16 KB, far
        // below the encoder's limit, so a refusal here would be an error.
        const std::size_t n = random() % 3000;
        bytes previous(n);
        for (std::uint8_t& b : previous)
        {
            b = static_cast<std::uint8_t>(random());
        }
        bytes current = previous;
        // Sparse, dense or clustered changes.
        const std::uint32_t changes = n == 0 ? 0 : random() % (round % 3 == 0 ? n : 20);
        for (std::uint32_t i = 0; i < changes; ++i)
        {
            // An empty array has zero changes, so this remainder is never taken with n = 0.
            const std::size_t at = random() % n;
            const std::size_t span = 1 + random() % 40;
            // Spans may overlap and are cut at the array's end. A new byte may also equal the old
            // one, which leaves unchanged gaps inside a span.
            for (std::size_t k = at; k < std::min(n, at + span); ++k)
            {
                current[k] = static_cast<std::uint8_t>(random());
            }
        }
        const bytes delta = encode_delta(previous, current);
        ASSERT_EQ(apply_delta(previous, delta), current) << "round " << round;
    }
}

TEST(ByteArrayDelta, EncoderRefusesUnequalLengthsAndDeltasOver1MibWithAnEmptyResult)
{
    vx_array<std::uint8_t> delta;
    const bytes stale = of_text("stale");
    auto refused = [&](const bytes& previous, const bytes& current)
    {
        // Given elements before each call, so an empty delta afterwards shows that the encoder
        // cleared it.
        delta.set_count(3);
        const bool ok = byte_array_delta_encode(previous, current, delta);
        return !ok && delta.empty();
    };
    // Longer, shorter, and growing from nothing: the format has no way to state a new length.
    EXPECT_TRUE(refused(of_text("abc"), of_text("abcd")));
    EXPECT_TRUE(refused(of_text("abcd"), of_text("abc")));
    EXPECT_TRUE(refused(bytes{}, of_text("a")));

    // Every other byte changed: 5.5 bytes per byte, so 200 000 bytes need about 1.1 MB.
    bytes previous(200000, 0);
    bytes current = previous;
    // 100000 changed bytes at 6 and 100000 equal ones at 5 give 1100000 bytes, above the limit of
    // 1048576.
    for (std::size_t i = 0; i < current.size(); i += 2)
    {
        current[i] = 7;
    }
    EXPECT_TRUE(refused(previous, current));
    // Wholly changed: one element of 5 + n bytes, which fits exactly at n = 1 MiB - 5.
    bytes fits(byte_array_delta_limit - 5, 1);
    ASSERT_TRUE(byte_array_delta_encode(bytes(fits.size(), 0), fits, delta));
    // A delta of exactly the limit is accepted. The next array is one byte longer and would need
    // limit + 1.
    EXPECT_EQ(delta.size(), byte_array_delta_limit);
    bytes too_long(byte_array_delta_limit - 4, 1);
    EXPECT_TRUE(refused(bytes(too_long.size(), 0), too_long));
}

// Each delta is applied to the six bytes of "abcdef", and expected is the whole array afterwards.
struct hostile_case
{
    const char* name;
    bytes delta;
    std::string expected;
};

class ByteArrayDeltaHostile : public testing::TestWithParam<hostile_case>
{
};

TEST_P(ByteArrayDeltaHostile, NeverWritesPastTheArray)
{
    const hostile_case& c = GetParam();
    // The comparison covers the length too, so a delta must neither grow nor shrink the array.
    EXPECT_EQ(apply_delta(of_text("abcdef"), c.delta), of_text(c.expected));
}

bytes concat(std::initializer_list<bytes> parts)
{
    bytes out;
    for (const bytes& part : parts)
    {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// In the wrapping case 0xFFFFFFFF + 1 is 2^32, which a 32-bit offset would turn into 0, so XY
// would overwrite "ab". The cut element has 4 of its 5 head bytes. The cut run claims 3 bytes but
// has 2, so the XY before it is applied and PQ is not. Kind 7 moves the offset by 2, which puts X
// on the third byte.
INSTANTIATE_TEST_SUITE_P(
    ByteArrayDelta, ByteArrayDeltaHostile,
    testing::Values(
        // A changed run past the end is cut at the end.
        hostile_case{"run_past_the_end", runs({{0, "abcd"}, {1, "WXYZ"}}), "abcdWX"},
        hostile_case{"run_starting_past_the_end", runs({{0, "abcdefgh"}, {1, "WXYZ"}}), "abcdef"},
        // Lengths whose sum passes 2^32 must not wrap the offset back into the array.
        hostile_case{"offsets_that_would_wrap_32_bits",
                     concat({delta_element(0, 0xFFFFFFFF), delta_element(0, 1), delta_element(1, 2, "XY")}),
                     "abcdef"},
        // A changed run whose bytes are missing is not applied; its bytes are read as the next element.
        hostile_case{"length_0xffffffff_with_no_bytes",
                     concat({runs({{0, "ab"}}), delta_element(1, 0xFFFFFFFF)}), "abcdef"},
        hostile_case{"cut_element_is_ignored", concat({runs({{1, "X"}}), bytes{1, 1, 0, 0}}), "Xbcdef"},
        hostile_case{"cut_run_bytes", concat({runs({{1, "XY"}}), delta_element(1, 3, "PQ")}), "XYcdef"},
        hostile_case{"other_kinds_only_move_the_offset", concat({delta_element(7, 2), runs({{1, "X"}})}),
                     "abXdef"},
        hostile_case{"empty_delta", bytes{}, "abcdef"}),
    [](const testing::TestParamInfo<hostile_case>& info) { return info.param.name; });

TEST(ByteArrayDelta, ApplyMayWriteIntoTheArrayItReads)
{
    // The runs cover 3 of the 4 bytes. The last one is named by no run and has to keep its value.
    const bytes delta = runs({{0, "ab"}, {1, "X"}});
    vx_array<std::uint8_t> array(4);
    const bytes start = of_text("abcd");
    std::copy(start.begin(), start.end(), array.begin());
    // Previous and result are one array here, so the old bytes must survive until they have been
    // used.
    byte_array_delta_apply(array, delta, array);
    EXPECT_EQ(delta_to_bytes(array), of_text("abXd"));
}

} // namespace
