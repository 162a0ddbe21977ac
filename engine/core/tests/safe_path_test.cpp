/*
 * Runs tables of paths through the path checks and compares the reason given for each, together
 * with the yes-or-no form. Table paths are strings with a length, so that a NUL inside them
 * reaches the check.
 */
#include "engine/core/safe_path.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

struct path_case
{
    std::string path;
    e_path_check expected;
};

TEST(SafePath, RelativePathTable)
{
    using enum e_path_check;
    // Two dots count when they are a whole component, so a..b and ... pass while saves/.. fails.
    // Slash and backslash both separate. A colon matters right after a single first letter, not
    // further on. A NUL is reported ahead of the parent references behind it.
    const path_case cases[] = {
        {"", ok},
        {"server_config.xml", ok},
        {"data/vehicles/new/boat.xml", ok},
        {"saves\\autosave_1\\scene.xml", ok},
        {"working_server/vehicles/17.xml.bin", ok},
        {"./data/./x", ok},
        {"a..b/..c/d..", ok},
        {"...", ok},
        {"folder/", ok},
        {"my save: part 2/x", ok},
        {"../server_config.xml", parent_reference},
        {"..", parent_reference},
        {"saves/../../etc/passwd", parent_reference},
        {"saves/..", parent_reference},
        {"saves/../", parent_reference},
        {"saves\\..\\..\\x", parent_reference},
        {"saves/..\\x", parent_reference},
        {"/etc/passwd", absolute},
        {"\\etc\\passwd", absolute},
        {"//server/share", absolute},
        {"C:/games/x.txt", drive_prefix},
        {"c:x", drive_prefix},
        {"C:\\x", drive_prefix},
        {std::string("a.xml\0/../../x", 14), nul_byte},
        {std::string("\0", 1), nul_byte},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(check_relative_path(c.path), c.expected) << "'" << c.path << "'";
        EXPECT_EQ(is_safe_relative_path(c.path), c.expected == ok) << "'" << c.path << "'";
    }
}

TEST(SafePath, EngineStringsAreCheckedByLength)
{
    EXPECT_TRUE(is_safe_relative_path(vx_string("saves/one")));
    EXPECT_FALSE(is_safe_relative_path(vx_string("saves/../..")));
    vx_string with_nul("ab");
    // The string is still two characters long; read as a C string it would look like a plain a.
    with_nul.data()[1] = '\0';
    EXPECT_FALSE(is_safe_relative_path(with_nul));
}

TEST(SafePath, RootFolderNames)
{
    // Single dots and separators alone name the root; a component such as saves or .x does not.
    for (const char* p : {"", ".", "./", "./.", ".\\", "/", "//"})
        EXPECT_TRUE(names_root_folder(p)) << "'" << p << "'";
    for (const char* p : {"saves", "saves/", "./saves", "a/.", ".x"})
        EXPECT_FALSE(names_root_folder(p)) << "'" << p << "'";
}

} // namespace
