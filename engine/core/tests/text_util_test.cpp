/*
 * Checks the text helpers around vx_string: raw byte assignment, UTF-8 encoding and checking,
 * conversion to and from UTF-16, replacing, splitting, trimming and hex text. Most tests push a
 * table of rows through one function, with rows chosen on both sides of each limit. Capacity is
 * compared as well as text where the block's size should follow the length.
 */
#include "engine/core/text_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// Built from pointer and length, since a plain C string would end at the first zero byte and rows
// such as "a\0b" would arrive cut short.
vx_string bytes(std::string_view b)
{
    vx_string s;
    string_assign_bytes(s, b.data(), static_cast<std::uint32_t>(b.size()));
    return s;
}

std::vector<std::string> pieces_of(const vx_ring_array<vx_string>& list)
{
    std::vector<std::string> out;
    for (const auto& s : list)
        out.emplace_back(s.view());
    return out;
}

TEST(TextUtil, AssignBytesTakesItsOwnTextAndRefusesOverlongLengths)
{
    struct case_t
    {
        std::uint32_t length;
        std::uint32_t offset;
        std::uint32_t count;
    };
    // Bytes taken from the string's own block, into a block of another size and of the same size.
    const case_t cases[] = {{100, 60, 20}, {100, 0, 100}, {20, 5, 10}, {40, 1, 39}};
    for (const auto& c : cases)
    {
        std::string text;
        for (std::uint32_t i = 0; i < c.length; ++i)
            text += static_cast<char>('a' + i % 26);
        vx_string s(text.c_str());
        // The source lies inside the destination's own block, so its bytes must be copied out
        // before that block is freed or overwritten. With {40, 1, 39} the text moves down by a
        // single byte, so source and target overlap if the block is reused.
        string_assign_bytes(s, s.c_str() + c.offset, c.count);
        EXPECT_EQ(s.view(), text.substr(c.offset, c.count)) << c.length << " " << c.offset;
        // One byte more than the text, for the terminator.
        EXPECT_EQ(s.capacity(), string_capacity_for(c.count + 1));
    }
    vx_string kept("kept");
    // The refusal has to come before any byte is read, since "x" holds far fewer, and before the
    // old text is dropped. With 0xFFFFFFFF, adding the terminator would wrap a 32-bit size to 0.
    EXPECT_THROW(string_assign_bytes(kept, "x", 0x8000'0000u), std::length_error);
    EXPECT_THROW(string_assign_bytes(kept, "x", 0xFFFF'FFFFu), std::length_error);
    EXPECT_EQ(kept.view(), "kept");
}

TEST(TextUtil, AppendCodepointEncodesOneToFourBytes)
{
    struct case_t
    {
        std::uint32_t codepoint;
        std::string encoded;
    };
    // Rows sit on both sides of each change in length. 0x20AC splits into the bits 0010, 000010
    // and 101100, which give E2 82 AC. Four bytes carry 21 bits, so 0x1FFFFF is the last value
    // encoded and 0x200000 appends nothing.
    const case_t cases[] = {
        {0x41, "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0xE9, "\xC3\xA9"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0x20AC, "\xE2\x82\xAC"},
        {0xD800, "\xED\xA0\x80"}, // surrogates are encoded like any other value
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0x1FFFFF, "\xF7\xBF\xBF\xBF"},
        {0x200000, ""},
        {0xFFFFFFFF, ""},
    };
    for (const auto& c : cases)
    {
        vx_string s("x");
        append_codepoint(s, c.codepoint);
        EXPECT_EQ(s.view(), "x" + c.encoded) << std::hex << c.codepoint;
        EXPECT_EQ(s.length(), 1 + c.encoded.size());
    }
    vx_string grown;
    for (int i = 0; i < 40; ++i)
        append_codepoint(grown, 0x20AC);
    // 40 signs of 3 bytes each; with the terminator that is 121 bytes, which fit a block of 128.
    EXPECT_EQ(grown.length(), 120u);
    EXPECT_EQ(grown.capacity(), 128u);
}

TEST(TextUtil, Utf8CheckIsStrict)
{
    struct case_t
    {
        std::string text;
        bool valid;
    };
    // Stricter than append_codepoint, which writes surrogates and values above U+10FFFF that are
    // refused here. An overlong form spends more bytes than its value needs: E0 9F BF would decode
    // to 0x7FF, which fits in two bytes, and F0 8F BF BF to 0xFFFF, which fits in three.
    const case_t cases[] = {
        {"", true},
        {"plain ascii", true},
        {"\xC3\xA9", true},
        {"\xE2\x82\xAC", true},
        {"\xF0\x9F\x98\x80", true},
        {"\xF4\x8F\xBF\xBF", true}, // U+10FFFF
        {"\xED\x9F\xBF", true},     // U+D7FF, just below the surrogates
        {"\xEE\x80\x80", true},     // U+E000, just above them
        {std::string("a\0b", 3), true},
        {"\xA9", false},             // stray continuation byte
        {"\xC3", false},             // lead byte at the end
        {"\xE2\x82", false},         // truncated
        {"\xC3\x28", false},         // continuation of the wrong form
        {"\xE2\x82\x28", false},     // third byte of the wrong form
        {"\xED\xA0\x80", false},     // surrogate U+D800
        {"\xED\xBF\xBF", false},     // surrogate U+DFFF
        {"\xC0\x80", false},         // overlong NUL
        {"\xC1\xBF", false},         // overlong
        {"\xE0\x80\xAF", false},     // overlong '/'
        {"\xE0\x9F\xBF", false},     // overlong
        {"\xF0\x8F\xBF\xBF", false}, // overlong
        {"\xF4\x90\x80\x80", false}, // above U+10FFFF
        {"\xF5\x80\x80\x80", false},
        {"\xF7\xBF\xBF\xBF", false},
        {"\xF8\x88\x80\x80\x80", false},
        {"\xFF", false},
        {"ok\xFE", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_valid_utf8(bytes(c.text)), c.valid) << testing::PrintToString(c.text);
}

TEST(TextUtil, WideConversionRoundTrips)
{
    const std::string samples[] = {"", "server_config.xml", "caf\xC3\xA9", "\xE2\x82\xAC 5",
                                   "\xF0\x9F\x98\x80 smile"};
    for (const auto& s : samples)
    {
        const std::u16string wide = to_wide(vx_string(s.c_str()));
        // Starts with text in it, to show that assign_wide replaces and does not append.
        vx_string back("previous text");
        assign_wide(back, wide);
        EXPECT_EQ(back.view(), s);
        EXPECT_EQ(back.capacity(), string_capacity_for(back.length() + 1));
    }
    // One code point above U+FFFF becomes two UTF-16 units, here D83D DE00.
    EXPECT_EQ(to_wide(vx_string("\xF0\x9F\x98\x80")), u"\U0001F600");
    EXPECT_EQ(to_wide(vx_string("\xC3\xA9")), u"\u00E9");
    EXPECT_EQ(to_wide(bytes(std::string("ab\0cd", 5))), u"ab") << "stops at the first NUL";
    // Broken input does not round-trip: a bad byte turns into U+FFFD on the way to wide text, and
    // a lone surrogate turns into U+FFFD, EF BF BD in UTF-8, on the way back.
    EXPECT_EQ(to_wide(bytes("a\xFF")), u"a\uFFFD");
    vx_string lone;
    assign_wide(lone, std::u16string(1, char16_t{0xD800}));
    EXPECT_EQ(lone.view(), "\xEF\xBF\xBD");
}

TEST(TextUtil, NumberCheck)
{
    // Only the characters are checked, not their arrangement, so empty text and "+-.." pass. A
    // true result does not mean that the text converts to a number.
    for (const char* yes : {"", "12.5", "+-..", "0", "-3"})
        EXPECT_TRUE(is_number(vx_string(yes))) << yes;
    for (const char* no : {"1e5", " ", "12 ", "abc", "0x10"})
        EXPECT_FALSE(is_number(vx_string(no))) << no;
}

TEST(TextUtil, ReplaceAll)
{
    struct case_t
    {
        const char* source;
        const char* from;
        const char* to;
        const char* result;
    };
    // A null replacement counts as empty text.
    const case_t cases[] = {
        {"a\\b\\c\\d", "\\", "/", "a/b/c/d"},
        {"no separators", "\\", "/", "no separators"},
        {"x\\y\\", "\\", nullptr, "xy"},
        {"aaa", "a", "aa", "aaaaaa"}, // replacement text is not searched again
        {"abab", "ab", "", ""},
        {"", "a", "b", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(replace_all(vx_string(c.source), c.from, c.to).view(), c.result) << c.source;
}

TEST(TextUtil, SplitKeepsEmptyPiecesAndAppends)
{
    struct case_t
    {
        const char* source;
        const char* separator;
        std::vector<std::string> pieces;
    };
    // n separators give n + 1 pieces: "a,,b," has three commas and four pieces, and empty text
    // gives one empty piece. A separator may be longer than one character.
    const std::vector<case_t> cases = {
        {"a,,b,", ",", {"a", "", "b", ""}},
        {"", ",", {""}},
        {"whole", ",", {"whole"}},
        {"1.5.2", ".", {"1", "5", "2"}},
        {"one###0two###0", "###0", {"one", "two", ""}},
    };
    for (const auto& c : cases)
    {
        vx_ring_array<vx_string> list;
        split(vx_string(c.source), c.separator, list);
        EXPECT_EQ(pieces_of(list), c.pieces) << c.source;
    }
    // split adds to the list without clearing it, so a caller that reuses a list must empty it
    // first.
    vx_ring_array<vx_string> list;
    list.push_back(vx_string("kept"));
    split(vx_string("x y"), " ", list);
    EXPECT_EQ(pieces_of(list), (std::vector<std::string>{"kept", "x", "y"}));
}

TEST(TextUtil, FilterCaseAndTrim)
{
    EXPECT_EQ(filter_chars(vx_string("a1b2-c3"), "0123456789").view(), "123");
    EXPECT_EQ(filter_chars(vx_string("abc"), "").view(), "");
    EXPECT_EQ(filter_chars(bytes(std::string("a\0b", 3)), "ab").view(), "ab") << "a zero byte is never kept";

    // Only ASCII letters change case; the two bytes of an accented letter pass through as they
    // are.
    EXPECT_EQ(to_lower(vx_string("MiXed 123 \xC3\x89")).view(), "mixed 123 \xC3\x89");
    EXPECT_EQ(to_upper(vx_string("caf\xC3\xA9 z")).view(), "CAF\xC3\xA9 Z");
    EXPECT_TRUE(equals_ignoring_ascii_case("Seat_Small", "seat_SMALL"));
    EXPECT_FALSE(equals_ignoring_ascii_case("seat", "seats"));
    EXPECT_FALSE(equals_ignoring_ascii_case("\xC3\x89", "\xC3\xA9")) << "only ASCII letters fold";
    EXPECT_FALSE(equals_ignoring_ascii_case("[", "{")) << "0x5B and 0x7B differ by 0x20 but are not letters";

    // Only spaces at the very end go. A tab stays, and so does the space in "line \n", because the
    // newline comes after it.
    EXPECT_EQ(trim_right(vx_string("name   ")).view(), "name");
    EXPECT_EQ(trim_right(vx_string("    ")).view(), "");
    EXPECT_EQ(trim_right(vx_string("tab\t")).view(), "tab\t");
    EXPECT_EQ(trim_right(vx_string("line \n")).view(), "line \n");
    const vx_string long_text(std::string(100, 'x').append(100, ' ').c_str());
    // The source holds 200 characters, but the 100 kept need only 101 bytes with the terminator.
    EXPECT_EQ(trim_right(long_text).capacity(), 128u) << "the copy's capacity follows its length";
}

TEST(TextUtil, HexTextReadsEitherCaseInPairs)
{
    struct case_t
    {
        std::string_view text;
        bool ok;
        std::vector<std::uint8_t> bytes;
    };
    const case_t cases[] = {
        {"", true, {}},
        {"0AF1", true, {0x0A, 0xF1}},
        {"0af1", true, {0x0A, 0xF1}},
        {"0aF1", true, {0x0A, 0xF1}},
        {"00FF7f80", true, {0x00, 0xFF, 0x7F, 0x80}},
        {"0AF1C", false, {}},
        {"F", false, {}},
        {"0G", false, {}},
        {"g0", false, {}},
        {"12 4", false, {}},
        {"0x1F", false, {}},
        {"-1", false, {}},
        {"\xC3\xA9", false, {}},
        {std::string_view("1\0", 2), false, {}},
    };
    for (const case_t& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        // Starts with three entries, so a failed call that left old content behind would not match
        // the empty list expected.
        vx_array<std::uint8_t> out(3);
        EXPECT_EQ(hex_text_to_bytes(c.text, out), c.ok);
        EXPECT_EQ(std::vector<std::uint8_t>(out.data(), out.data() + out.size()), c.bytes);

        // A fixed block takes only a text of its own length.
        std::array<std::uint8_t, 2> block{9, 9};
        // On any failure the fixed block is zeroed, not left at 9, 9. That includes valid text of
        // another length, such as "00FF7f80" with its four bytes.
        const bool fits = c.ok && c.bytes.size() == block.size();
        EXPECT_EQ(hex_text_to_bytes(c.text, block), fits);
        const std::vector<std::uint8_t> expected = fits ? c.bytes : std::vector<std::uint8_t>(2, 0);
        EXPECT_EQ(std::vector<std::uint8_t>(block.begin(), block.end()), expected);
    }
}

TEST(TextUtil, HexDigitsAreTheTwentyTwoCharacters)
{
    const std::string_view digits = "0123456789abcdefABCDEF";
    for (int b = 0; b < 256; ++b)
    {
        // Runs through all 256 bytes, including those from 0x80 up, which are negative where char
        // is signed and must not upset a table lookup.
        const char c = static_cast<char>(b);
        const std::size_t at = digits.find(c);
        // Lower-case letters sit at 10 to 15 of the list and upper-case ones at 16 to 21, so 'A'
        // at 16 becomes 10.
        const int expected = at == std::string_view::npos ? -1 : static_cast<int>(at < 16 ? at : at - 6);
        EXPECT_EQ(hex_digit_value(c), expected) << b;
    }
}

TEST(TextUtil, HexTextIsWrittenUpperCaseAndReadsBack)
{
    std::array<std::uint8_t, 256> all{};
    for (std::size_t i = 0; i < all.size(); ++i)
    {
        all[i] = static_cast<std::uint8_t>(i);
    }
    const vx_string text = bytes_to_hex_text(all);
    ASSERT_EQ(text.length(), 512u);
    // Byte i takes characters 2i and 2i + 1, so the last four bytes, from 252 on, start at 504.
    EXPECT_EQ(text.view().substr(0, 8), "00010203");
    EXPECT_EQ(text.view().substr(504), "FCFDFEFF");
    EXPECT_EQ(text.view().find_first_not_of("0123456789ABCDEF"), std::string_view::npos);
    vx_array<std::uint8_t> back;
    ASSERT_TRUE(hex_text_to_bytes(text.view(), back));
    EXPECT_TRUE(std::equal(all.begin(), all.end(), back.data(), back.data() + back.size()));
    EXPECT_EQ(bytes_to_hex_text({}).view(), "");
}

} // namespace
