// The test-side process helper keeps a program's output pipe from filling: a program that writes
// more than a pipe holds while its caller drains between other work must run to its end.

#include "server_process.h"

#include <gtest/gtest.h>

#include <chrono>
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

} // namespace
