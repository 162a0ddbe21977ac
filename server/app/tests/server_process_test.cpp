// The test-side process helper keeps a program's output pipe from filling: a program that writes
// more than a pipe holds while its caller drains between other work must run to its end. A server
// build named in the environment is taken only when it is an executable file.

#include "server_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace
{

using server_test::clock_type;

// Four pipe buffers of text, then a last line.
constexpr std::size_t written_bytes = 256u << 10;
const char* const writer_script = "head -c 262144 /dev/zero | tr '\\000' x; echo done";

TEST(ServerProcess, DrainingBetweenOtherWorkLetsAProgramWriteMoreThanAPipeHolds)
{
    struct drain_case
    {
        const char* name;
        std::function<void(server_test::server_process&)> drain;
    };
    const drain_case cases[] = {
        {"a wait of one millisecond", [](server_test::server_process& p)
         { (void)p.wait_for_output("\x01", std::chrono::milliseconds(1)); }},
        {"what is there, without waiting", [](server_test::server_process& p) { p.read_available(); }},
    };
    for (const drain_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        server_test::server_process writer("/bin/sh", {"-c", writer_script});
        ASSERT_TRUE(writer.started());
        // The caller's other work comes between the drains; a loaded machine needs far less.
        const auto end = clock_type::now() + std::chrono::seconds(20);
        while (writer.output().find("done\n") == std::string::npos && clock_type::now() < end)
        {
            c.drain(writer);
        }
        EXPECT_EQ(writer.output().size(), written_bytes + 5);
        EXPECT_EQ(writer.wait_exit(std::chrono::seconds(20)), 0);
    }
}

TEST(ServerProcess, OnlyAnExecutableFileIsTakenAsTheServerBuild)
{
    char pattern[] = "/tmp/mv_server_build_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern;
    const std::string program = (folder / "program").string();
    const std::string plain = (folder / "plain").string();
    std::ofstream(program) << "#!/bin/sh\n";
    std::ofstream(plain) << "text\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    std::filesystem::permissions(plain,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const std::string gone = (folder / "gone").string();
    const std::string folder_name = folder.string();

    struct build_case
    {
        const char* name;
        const char* path;
        std::string taken;
    };
    const build_case cases[] = {
        {"an executable file", program.c_str(), program},
        {"a file that is not executable", plain.c_str(), ""},
        {"a folder", folder_name.c_str(), ""},
        {"a file that is gone", gone.c_str(), ""},
        {"an empty name", "", ""},
        {"no name", nullptr, ""},
    };
    for (const build_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(server_test::executable_file(c.path), c.taken);
    }
    std::error_code error;
    std::filesystem::remove_all(folder, error);
}

} // namespace
