/*
 * Checks how a numeric kind and a path resolve to a file below system/ or rom/, and how such files
 * are read or tested for existence. The fixture builds both folders in a temporary work folder and
 * makes it the process's working folder, because the resolved paths are relative. The read calls
 * return true on failure, so success is tested with EXPECT_FALSE. A failed read must keep the
 * caller's output, while an empty file is a success that clears it.
 */
#include "engine/core/data_file.h"

#include "temp_user_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace
{

std::string text_of(const vx_array<std::uint8_t>& a)
{
    return {reinterpret_cast<const char*>(a.data()), a.size()};
}

// Runs each test inside a fresh working folder holding "system/", "rom/" and a file beside them.
class DataFile : public temp_user_folder
{
protected:
    void SetUp() override
    {
        temp_user_folder::SetUp();
        ASSERT_NE(getcwd(m_old_cwd, sizeof m_old_cwd), nullptr);
        m_work = m_root + "/work";
        put(m_work + "/rom/data/definitions/example.xml", "<definition/>");
        // The explicit length of 4 keeps the bytes after the first zero; built from the bare
        // literal, the string would end after "a".
        put(m_work + "/rom/data/zeros.bin", std::string("a\0b\0", 4));
        put(m_work + "/rom/empty.txt", "");
        put(m_work + "/system/shader.glsl", "void main(){}");
        put(m_work + "/secret.txt", "outside the roots");
        ASSERT_EQ(chdir(m_work.c_str()), 0);
    }
    void TearDown() override
    {
        // The working folder belongs to the whole process, so it is put back before the base class
        // finishes and before another test starts.
        ASSERT_EQ(chdir(m_old_cwd), 0);
        temp_user_folder::TearDown();
    }

    char m_old_cwd[4096] = {};
    std::string m_work;
};

TEST(DataPath, ResolvesKindsAndTurnsBackslashes)
{
    struct case_t
    {
        std::uint8_t kind;
        const char* path;
        const char* resolved;
    };
    // Kinds 0 and 1 put their root in front, so an empty path of kind 1 gives "rom/" itself; kinds
    // 2 and 3 turn backslashes and add nothing.
    const case_t cases[] = {
        {0, "shaders\\deferred.glsl", "system/shaders/deferred.glsl"},
        {1, "data\\definitions\\example.xml", "rom/data/definitions/example.xml"},
        {2, "C:\\games\\x.txt", "C:/games/x.txt"},
        {3, "rom/data/definitions/example.xml", "rom/data/definitions/example.xml"},
        {1, "", "rom/"},
    };
    for (const auto& c : cases)
    {
        vx_string out("previous");
        resolve_data_path(c.kind, vx_string(c.path), out);
        EXPECT_EQ(out.view(), c.resolved) << int(c.kind) << " " << c.path;
    }
    // Kind 4 ignores the path argument and only turns the backslashes already in the output.
    vx_string out("left\\as it was");
    resolve_data_path(4, vx_string("ignored"), out);
    EXPECT_EQ(out.view(), "left/as it was");
}

TEST_F(DataFile, ReadsWholeFilesWithZeroBytes)
{
    vx_array<std::uint8_t> bytes;
    EXPECT_FALSE(read_data_file(file_lock(), 1, vx_string("data\\zeros.bin"), bytes));
    EXPECT_EQ(text_of(bytes), std::string("a\0b\0", 4));

    vx_string text;
    EXPECT_FALSE(read_data_text(file_lock(), 1, vx_string("data/zeros.bin"), text));
    EXPECT_EQ(text.length(), 4u);
    EXPECT_EQ(text.view(), std::string_view("a\0b\0", 4));

    EXPECT_FALSE(read_data_text(file_lock(), 0, vx_string("shader.glsl"), text));
    EXPECT_EQ(text.view(), "void main(){}");
    EXPECT_FALSE(read_data_text(file_lock(), 3, vx_string("rom/data/definitions/example.xml"), text));
    EXPECT_EQ(text.view(), "<definition/>");
}

TEST_F(DataFile, EmptyFileIsAnEmptySuccess)
{
    // Eight elements are present beforehand, so size 0 and a null pointer show that the successful
    // read replaced them.
    vx_array<std::uint8_t> bytes(8);
    EXPECT_FALSE(read_data_file(file_lock(), 1, vx_string("empty.txt"), bytes));
    EXPECT_EQ(bytes.size(), 0u);
    EXPECT_EQ(bytes.data(), nullptr);
    vx_string text("old");
    EXPECT_FALSE(read_data_text(file_lock(), 1, vx_string("empty.txt"), text));
    EXPECT_TRUE(text.is_empty());
}

TEST_F(DataFile, FailuresLeaveTheOutputAlone)
{
    struct case_t
    {
        std::uint8_t kind;
        const char* path;
    };
    // An empty path of kind 1 names the folder rom/ and so cannot be read as a file; kinds 7 and 4
    // fail although rom/data/zeros.bin exists.
    const case_t cases[] = {
        {1, "missing.xml"},      {1, ""}, {7, "data/zeros.bin"}, {4, "data/zeros.bin"},
        {1, "../secret.txt"},    // leaves the root
        {1, "..\\secret.txt"},   // the same through backslashes
        {0, "/etc/hostname"},    // absolute
        {1, "data/definitions"}, // a folder
    };
    for (const auto& c : cases)
    {
        vx_string text("unchanged");
        EXPECT_TRUE(read_data_text(file_lock(), c.kind, vx_string(c.path), text)) << int(c.kind) << c.path;
        EXPECT_EQ(text.view(), "unchanged");
        vx_array<std::uint8_t> bytes(3);
        bytes.at(0) = 'x';
        EXPECT_TRUE(read_data_file(file_lock(), c.kind, vx_string(c.path), bytes));
        EXPECT_EQ(bytes.size(), 3u);
        EXPECT_EQ(bytes.at(0), 'x');
        EXPECT_TRUE(data_file_missing(file_lock(), c.kind, vx_string(c.path))) << int(c.kind) << c.path;
    }
}

TEST_F(DataFile, MissingTestByKind)
{
    EXPECT_FALSE(data_file_missing(file_lock(), 1, vx_string("data/definitions/example.xml")));
    EXPECT_FALSE(data_file_missing(file_lock(), 0, vx_string("shader.glsl")));
    // Kinds 2 and 3 take the path as given, even outside the roots.
    EXPECT_FALSE(data_file_missing(file_lock(), 2, vx_string("secret.txt")));
    // Taken as given, this path steps out of rom/ and finds secret.txt in the working folder,
    // while kind 1 refuses "../secret.txt".
    EXPECT_FALSE(data_file_missing(file_lock(), 2, vx_string("rom/../secret.txt")));
    // Kind 4 is never looked up here, even when the file exists below the user data folder.
    put(user("server_config.xml"), "<x/>");
    EXPECT_TRUE(data_file_missing(file_lock(), 4, vx_string("server_config.xml")));
}

} // namespace
