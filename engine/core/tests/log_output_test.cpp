#include "engine/core/vx_locked_log_output.h"
#include "engine/core/vx_log_output.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{

TEST(ConsoleLogOutput, PrintsTheTextAsItIs)
{
    console_log_output sink;
    vx_log_output& output = sink;
    testing::internal::CaptureStdout();
    output.write("100% done %d %s\n");
    output.write("no line end");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "100% done %d %s\nno line end");
    EXPECT_STREQ(output.name(), "");
}

// Lines kept in order, by name.
class kept_lines final : public vx_log_output
{
public:
    explicit kept_lines(const char* label) : m_label(label) {}
    void write(const char* text) override { lines.emplace_back(text); }
    [[nodiscard]] const char* name() const override { return m_label; }
    std::vector<std::string> lines;

private:
    const char* m_label;
};

// The locked sink outlives the work that keeps it: it drops lines until it has a target, and a
// new target takes every line from then on, whole, from threads writing at once.
TEST(LockedLogOutput, WritesWholeLinesToItsCurrentTarget)
{
    vx_locked_log_output locked;
    locked.write("dropped\n");
    EXPECT_STREQ(locked.name(), "locked");
    kept_lines first("first");
    kept_lines second("second");
    locked.set_target(first);
    locked.write("one\n");
    locked.set_target(second);
    EXPECT_STREQ(locked.name(), "second");
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
    {
        writers.emplace_back(
            [&locked, t]
            {
                for (int i = 0; i < 100; ++i)
                    locked.write(("line " + std::to_string(t) + "\n").c_str());
            });
    }
    for (std::thread& writer : writers)
        writer.join();
    EXPECT_EQ(first.lines, std::vector<std::string>{"one\n"});
    ASSERT_EQ(second.lines.size(), 400u);
    for (const std::string& line : second.lines)
        EXPECT_EQ(line.rfind("line ", 0), 0u) << line;
}

} // namespace
