/*
 * Runs a table of names through check_save_name and compares acceptance alone, not the reason for
 * a refusal.
 */
#include "engine/core/safe_path.h"

#include <gtest/gtest.h>

#include <string>

TEST(SaveNameCheck, AcceptsOneComponentBelowTheFolder)
{
    struct name_case
    {
        std::string name;
        bool accepted;
    };
    // The longest accepted name has 64 characters. The explicit length of 8 keeps the part after
    // the NUL in the string.
    const name_case cases[] = {
        {"autosave_server", true},
        {"my world 2", true},
        {"a..b", true},
        {std::string(64, 'x'), true},
        {std::string(65, 'x'), false},
        {"", false},
        {".", false},
        {"..", false},
        {"../escape", false},
        {"saves/inner", false},
        {"saves\\inner", false},
        {"/absolute", false},
        {"C:", false},
        {std::string("nul\0byte", 8), false},
    };
    for (const name_case& c : cases)
    {
        EXPECT_EQ(check_save_name(c.name) == e_save_name_check::ok, c.accepted) << "'" << c.name << "'";
    }
}
