#include "engine/core/vx_log_output.h"

#include <gtest/gtest.h>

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

} // namespace
