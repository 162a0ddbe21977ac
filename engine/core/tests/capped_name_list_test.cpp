/*
 * Adds names to a capped_name_list and checks its text and its count: names up to the cap are
 * written out, the rest are only counted.
 */
#include "engine/core/capped_name_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

TEST(CappedNameList, NamesTheFirstFewAndCountsTheRest)
{
    struct list_case
    {
        std::vector<std::string> names;
        std::string text;
    };
    // The default cap is three, so seven names give three written and 7 - 3 = 4 more.
    const list_case cases[] = {
        {{}, ""},
        {{"a"}, "a"},
        {{"a", "b", "c"}, "a, b, c"},
        {{"a", "b", "c", "d"}, "a, b, c and 1 more"},
        {{"a", "b", "c", "d", "e", "f", "g"}, "a, b, c and 4 more"},
    };
    for (const list_case& c : cases)
    {
        capped_name_list list;
        for (const std::string& name : c.names)
            list.add(name);
        EXPECT_EQ(list.text(), c.text);
        EXPECT_EQ(list.count(), c.names.size());
    }
}

TEST(CappedNameList, KeepsNoMoreTextThanItsCapHowEverManyAreAdded)
{
    // With a cap of two, 10000 - 2 = 9998 names are left to the count.
    capped_name_list list(2);
    const std::string long_name(1000, 'x');
    for (int i = 0; i < 10000; ++i)
        list.add(long_name);
    EXPECT_EQ(list.count(), 10000u);
    EXPECT_EQ(list.text(), long_name + ", " + long_name + " and 9998 more");
}

} // namespace
