/*
 * Checks the tables that turn key codes and mouse buttons into names, mostly at the edges of each
 * run of codes. A sweep over the named key codes then proves the names distinct, which the sampled
 * pairs alone cannot.
 */
#include "engine/platform/root/input_keys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(InputKeys, NamesFollowTheCodesAndEveryOtherCodeIsInvalid)
{
    // Samples pin both ends of a run, so a shifted table shows up: letters start at 22, and 22 +
    // 25 = 47 must be "z". Code 105 is the first one past the names.
    const std::pair<std::int32_t, const char*> cases[] = {
        {0, "space"},
        {9, "\\"},
        {11, "`"},
        {12, "0"},
        {21, "9"},
        {22, "a"},
        {47, "z"},
        {48, "f1"},
        {59, "f12"},
        {60, "escape"},
        {70, "page down"},
        {77, "printscr"},
        {79, "num 0"},
        {88, "num 9"},
        {89, "num ."},
        {94, "num enter"},
        {95, "num ="},
        {96, "lshift"},
        {103, "rsuper"},
        {104, "menu"},
        {105, "invalid_key"},
        {106, "invalid_key"},
        {-1, "invalid_key"},
        {1000, "invalid_key"},
    };
    for (const auto& [key, name] : cases)
    {
        SCOPED_TRACE(key);
        EXPECT_STREQ(input_key_name(key), name);
    }
    // Every named code has its own name.
    std::set<std::string> names;
    // The set drops duplicates, so its size reaches the count only if no two codes share a name.
    for (std::int32_t key = 0; key < input_key_named_count; ++key)
        names.insert(input_key_name(key));
    EXPECT_EQ(names.size(), static_cast<std::size_t>(input_key_named_count));
    // A single unnamed code would still add one distinct string and pass the size check, hence
    // this separate test.
    EXPECT_EQ(names.count("invalid_key"), 0u);
}

TEST(InputKeys, MouseButtonNamesAndEveryOtherValueIsInvalid)
{
    // Eight buttons have names; the very large value and the negative one must be caught by the
    // range check rather than used as an index.
    const std::pair<std::int32_t, const char*> cases[] = {
        {0, "lmb"},         {1, "rmb"},          {2, "mmb"},
        {3, "mb4"},         {7, "mb8"},          {8, "invalid_key"},
        {9, "invalid_key"}, {-1, "invalid_key"}, {1 << 30, "invalid_key"},
    };
    for (const auto& [button, name] : cases)
    {
        SCOPED_TRACE(button);
        EXPECT_STREQ(input_mouse_button_name(button), name);
    }
}
