/*
 * Checks the text, length and block size of vx_string through construction, assignment, appending,
 * searching and number formatting. One capacity rule underlies the expected sizes: the smallest
 * power of two that holds the text and its terminator, but at least 32. Block counts taken before
 * a step show whether it used the heap, since the 32-byte block lies inside the string. Several
 * cases pass a string its own text, where the source could vanish while it is being read.
 */
#include "engine/core/vx_string.h"

#include "counted_blocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace
{

TEST(VxString, CapacityIsThePowerOfTwoAboveTheTextNeverBelow32)
{
    struct Case
    {
        std::uint32_t length;
        std::uint32_t capacity;
    };
    // The steps lie where the terminator no longer fits: 31 characters need 32 bytes, while 32
    // characters need 33 and so get 64.
    const Case cases[] = {{0, 32},  {1, 32},   {31, 32},     {32, 64},
                          {63, 64}, {64, 128}, {1000, 1024}, {1023, 1024}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.length);
        const std::string text(c.length, 'x');
        const vx_string s(text.c_str());
        EXPECT_EQ(s.length(), c.length);
        EXPECT_EQ(s.capacity(), c.capacity);
        EXPECT_EQ(s.view(), text);
        // string_capacity_for counts bytes including the terminator, hence the added 1.
        EXPECT_EQ(string_capacity_for(c.length + 1), c.capacity);
        EXPECT_EQ(vx_string(s).capacity(), c.capacity);
    }
    EXPECT_EQ(string_capacity_for(0), 32u);
    // The highest power of two in 32 bits must come back as it is; doubling once more would
    // overflow to 0.
    EXPECT_EQ(string_capacity_for(0x8000'0000u), 0x8000'0000u);
}

TEST(VxString, EmptyStringsOwnA32ByteBlock)
{
    // A null pointer is accepted as empty text, and c_str() still points to a terminated string.
    for (const vx_string& s : {vx_string(), vx_string(nullptr), vx_string("")})
    {
        EXPECT_TRUE(s.is_empty());
        EXPECT_EQ(s.capacity(), 32u);
        EXPECT_STREQ(s.c_str(), "");
    }
}

TEST(VxString, ShorterTextGivesTheBlockBack)
{
    vx_string s(std::string(1000, 'a').c_str());
    ASSERT_EQ(s.capacity(), 1024u);
    s.assign_text("abc");
    EXPECT_EQ(s.capacity(), 32u);
    EXPECT_EQ(s, "abc");

    // 256 characters and the terminator make 257 bytes, one too many for a block of 256.
    s.assign_text(std::string(256, 'b').c_str());
    ASSERT_EQ(s.capacity(), 512u);
    s.clear();
    EXPECT_EQ(s.capacity(), 32u);
    EXPECT_TRUE(s.is_empty());
    EXPECT_STREQ(s.c_str(), "");
}

// The 32-byte block is part of the string: short texts never take a heap block, and a
// text that shrinks to it gives its heap block back.
TEST(VxString, ShortTextsTakeNoHeapBlock)
{
    const counted_blocks before = counted_blocks::since_now();
    {
        vx_string empty;
        vx_string name("vehicle_12.xml");
        vx_string copy(name);
        copy.append(vx_string("0123456789abcdef")); // 30 bytes: still 32
        copy = empty;
        name.clear();
        vx_string moved(std::move(copy));
        EXPECT_EQ(moved.capacity(), 32u);
        EXPECT_EQ(vx_string::construct_int(42, "id_%u"), "id_42");
        EXPECT_EQ(vx_string_concat_text(name, "abc").capacity(), 32u);
    }
    // Uses the number of blocks taken, not those still held, so a block taken and returned in
    // between would count too.
    EXPECT_EQ(before.delta().allocated, 0);

    vx_string s(std::string(100, 'x').c_str());
    // Counted from after the long text took its block, so returning that block shows as -1.
    const counted_blocks long_text = counted_blocks::since_now();
    s.assign_text("short");
    EXPECT_EQ(long_text.delta().allocated, 0);
    EXPECT_EQ(long_text.delta().live, -1);
    EXPECT_EQ(s.capacity(), 32u);
    EXPECT_EQ(s, "short");
}

// Appends keep the block until the capacity rule changes it: growing one byte at a time
// to 200 bytes takes exactly the blocks of 64, 128 and 256 bytes.
TEST(VxString, AppendsTakeABlockOnlyWhenTheCapacityChanges)
{
    vx_string s;
    const vx_string one("z");
    const counted_blocks before = counted_blocks::since_now();
    std::string expected;
    for (int i = 0; i < 200; ++i)
    {
        s.append(one);
        expected.push_back('z');
    }
    // The blocks come at lengths 32, 64 and 128, where the terminator no longer fits. Each older
    // one is given back, so one is still held.
    EXPECT_EQ(before.delta().allocated, 3);
    EXPECT_EQ(before.delta().live, 1);
    EXPECT_EQ(s.view(), expected);
    EXPECT_EQ(s.capacity(), 256u);
}

TEST(VxString, SelfAppendAcrossEveryBlockChange)
{
    struct Case
    {
        std::uint32_t length;
        std::uint32_t capacity; // of the doubled text
    };
    // Inside the object, from the object to the heap, from heap block to heap block.
    const Case cases[] = {{0, 32}, {10, 32}, {15, 32}, {16, 64}, {20, 64}, {40, 128}, {100, 256}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.length);
        std::string text;
        for (std::uint32_t i = 0; i < c.length; ++i)
        {
            // Running letters instead of one repeated character make a shifted or partly copied
            // text visible.
            text.push_back(static_cast<char>('a' + i % 26));
        }
        vx_string s(text.c_str());
        // The source is the string's own block, which may be replaced during the append, so its
        // text must be copied before the block goes.
        s.append(s);
        EXPECT_EQ(s.view(), text + text);
        EXPECT_EQ(s.capacity(), c.capacity);
    }
}

// Appending to a string whose block is larger than its text fits the block to the result.
TEST(VxString, AppendFitsAnOversizedBlock)
{
    vx_string s("abc");
    // A request of 1000 is rounded up to 1024, far more than the text needs.
    s.fit_capacity(1000);
    ASSERT_EQ(s.capacity(), 1024u);
    s.append(vx_string("def"));
    EXPECT_EQ(s, "abcdef");
    EXPECT_EQ(s.capacity(), 32u);

    vx_string wide(std::string(40, 'w').c_str());
    wide.fit_capacity(500);
    // 80 characters need 81 bytes, so the block goes from 512 down to 128 although the text
    // doubles, and the source lies in the block being replaced.
    wide.append(wide);
    EXPECT_EQ(wide.view(), std::string(80, 'w'));
    EXPECT_EQ(wide.capacity(), 128u);
}

TEST(VxString, ClearKeepsA32ByteBlock)
{
    vx_string s("short");
    const char* block = s.c_str();
    s.clear();
    // The same address shows that the block was emptied in place.
    EXPECT_EQ(s.c_str(), block);
    EXPECT_EQ(s.capacity(), 32u);
}

TEST(VxString, AssignmentTakesTheSourceCapacity)
{
    vx_string big(std::string(100, 'x').c_str());
    big.fit_capacity(1000); // a block larger than the text needs
    ASSERT_EQ(big.capacity(), 1024u);

    vx_string copy("abc");
    // The copy takes over 1024 although 100 characters would fit in 128.
    copy = big;
    EXPECT_EQ(copy.capacity(), 1024u);
    EXPECT_EQ(copy.view(), big.view());

    // Copy construction follows the length instead.
    EXPECT_EQ(vx_string(big).capacity(), 128u);
}

TEST(VxString, AppendAndConcat)
{
    vx_string s("abc");
    s.append(vx_string());
    EXPECT_EQ(s, "abc");
    EXPECT_EQ(s.length(), 3u);

    s.append(s);
    EXPECT_EQ(s, "abcabc");

    vx_string long_text(std::string(30, 'y').c_str());
    // 30 and 2 characters make 32, and the terminator pushes the block to 64.
    long_text.append(vx_string("zz"));
    EXPECT_EQ(long_text.length(), 32u);
    EXPECT_EQ(long_text.capacity(), 64u);

    EXPECT_EQ(vx_string_concat(vx_string("vehicle_"), vx_string("12")), "vehicle_12");
    EXPECT_EQ(vx_string_concat_text(vx_string("/vehicles/"), ".xml"), "/vehicles/.xml");
    const vx_string joined = vx_string_concat_text(vx_string(std::string(20, 'a').c_str()), "0123456789ab");
    EXPECT_EQ(joined.length(), 32u);
    EXPECT_EQ(joined.capacity(), 64u);
}

TEST(VxString, AssignFromOwnText)
{
    vx_string s(std::string(100, 'q').append("tail").c_str());
    // The new text fits the 32-byte block, so the heap block is given up. The four characters have
    // to be copied out before that.
    s.assign_text(s.c_str() + 100); // the source lies in the block being replaced
    EXPECT_EQ(s, "tail");
    EXPECT_EQ(s.capacity(), 32u);

    // Self-assignment, through a reference (which the compiler accepts).
    const vx_string& same = s;
    s = same;
    EXPECT_EQ(s, "tail");
}

TEST(VxString, Comparisons)
{
    EXPECT_FALSE(vx_string().differs(vx_string()));
    EXPECT_TRUE(vx_string("a").differs(vx_string("ab")));
    EXPECT_TRUE(vx_string("ab").differs(vx_string("ac")));
    // A text that is only the beginning of the other must not count as equal, whichever side is
    // the longer.
    EXPECT_FALSE(vx_string("abc").equals_text("abcd"));
    EXPECT_FALSE(vx_string("abcd").equals_text("abc"));
    EXPECT_TRUE(vx_string("abc").equals_text("abc"));
}

TEST(VxString, FindLast)
{
    struct Case
    {
        const char* text;
        const char* search;
        std::uint32_t skip;
        std::int32_t expected;
    };
    // No match gives -1. Matches may overlap, as "ana" is found at 3 and, with skip 1, at 1. An
    // empty search matches at the end of the text. A skip of 7 exceeds the length of 6, where an
    // unsigned subtraction would wrap.
    const Case cases[] = {
        {"banana", "a", 0, 5},
        {"banana", "a", 1, 3},
        {"banana", "x", 0, -1},
        {"banana", "bananas", 0, -1},
        {"banana", "ana", 0, 3},
        {"banana", "ana", 1, 1},
        {"banana", "", 0, 6},
        {"banana", "", 2, 4},
        {"banana", "b", 0, 0},
        {"banana", "banana", 0, 0},
        {"banana", "banana", 1, -1},
        {"", "a", 0, -1},
        {"", "", 0, 0},
        {"a/b/c", "/", 0, 3},
        {"banana", "a", 7, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " / " + c.search + " skip " + std::to_string(c.skip));
        EXPECT_EQ(vx_string(c.text).find_last(c.search, c.skip), c.expected);
    }
}

TEST(VxString, Substring)
{
    struct Case
    {
        std::uint32_t position;
        std::int32_t count;
        const char* expected;
    };
    // A count of -1 means up to the end. From position 4 only two characters are left, so a count
    // of 10 gives "na", and a position past the end gives an empty string.
    const Case cases[] = {
        {2, -1, "nana"},
        {2, 0, ""},
        {0, 6, "banana"},
        {0, -1, "banana"},
        {5, 1, "a"},
        {6, -1, ""},
        // Beyond the text: clamped.
        {4, 10, "na"},
        {9, -1, ""},
    };
    const vx_string source("banana");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.position) + " " + std::to_string(c.count));
        const vx_string part = source.substring(c.position, c.count);
        EXPECT_EQ(part, c.expected);
        EXPECT_EQ(part.capacity(), 32u);
    }
    const vx_string long_text(std::string(40, 'z').c_str());
    // The part's block follows its own length: 32 characters and the terminator need 64 bytes.
    EXPECT_EQ(long_text.substring(0, 32).capacity(), 64u);
}

TEST(VxString, NumberFormatting)
{
    EXPECT_EQ(vx_string::construct_int(7, "%02u"), "07");
    // The same 32 bits print as -1 or 4294967295: the format decides the sign, not the argument's
    // type.
    EXPECT_EQ(vx_string::construct_int(static_cast<std::int32_t>(0xFFFF'FFFFu), "%d"), "-1");
    EXPECT_EQ(vx_string::construct_int(static_cast<std::int32_t>(0xFFFF'FFFFu), "%u"), "4294967295");
    EXPECT_EQ(vx_string::construct_int(255, "%X"), "FF");
    EXPECT_EQ(vx_string::construct_int(12, "vehicle_%u.xml"), "vehicle_12.xml");
    EXPECT_EQ(vx_string::construct_float(0.5f, "%.2f"), "0.50");
    // 2.5 is exact in binary, so it is a true tie and goes to the even digit, 2, not to 3.
    EXPECT_EQ(vx_string::construct_float(2.5f, "%0.0f"), "2");

    vx_string s(std::string(200, 'w').c_str());
    // Formatting into an existing string fits the block too: 200 characters held 256 bytes, and
    // eight need only 32.
    s.assign_float(1.25f, "%f");
    EXPECT_EQ(s, "1.250000");
    EXPECT_EQ(s.capacity(), 32u);
}

TEST(VxString, NumberFormattingIsCutAtItsBuffer)
{
    // Integers get 31 bytes of text and floats 63; longer output is cut, never overrun.
    const vx_string integer =
        vx_string::construct_int(-2147483647, "%d and a tail well past thirty-one bytes");
    // The number takes 11 characters, which leaves 20 for the tail.
    EXPECT_EQ(integer.length(), 31u);
    EXPECT_EQ(integer.view(), std::string_view("-2147483647 and a tail well pas"));

    const vx_string wide = vx_string::construct_float(3.0e38f, "%f");
    // 39 digits, the point and six decimals make 46, so a float near the top of its range still
    // fits.
    EXPECT_EQ(wide.length(), 46u);
    const vx_string cut = vx_string::construct_float(3.0e38f, "%f with more than sixty-three bytes of text");
    EXPECT_EQ(cut.length(), 63u);
    // The number comes through whole, and only the words behind it are cut, after 17 characters.
    EXPECT_EQ(cut.view().substr(0, 46), wide.view());
}

TEST(VxString, MovedFromStringReadsEmptyAndTakesNewText)
{
    vx_string a("moved text");
    vx_string b(std::move(a));
    EXPECT_EQ(b, "moved text");
    // Such a short text lies inside the object, so there is no heap block to hand over and the
    // source must be emptied explicitly.
    EXPECT_TRUE(a.is_empty()); // NOLINT(bugprone-use-after-move)
    EXPECT_STREQ(a.c_str(), "");
    EXPECT_EQ(a.find_last("", 0), 0);
    a.append(vx_string("again"));
    EXPECT_EQ(a, "again");
    EXPECT_EQ(a.capacity(), 32u);

    vx_string released("x");
    released.release();
    // After release() the string has no block at all, which differs from being empty; clear() has
    // to give it the 32-byte one again.
    EXPECT_EQ(released.capacity(), 0u);
    released.clear();
    EXPECT_EQ(released.capacity(), 32u);
    EXPECT_STREQ(released.c_str(), "");
}

} // namespace
