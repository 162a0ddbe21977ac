/*
 * Feeds a rate-limited log with hand-written times and compares the whole text that reaches a
 * collecting sink.
 */
#include "engine/core/rate_limited_log.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

class collected_lines final : public vx_log_output
{
public:
    void write(const char* text) override { all += text; }
    [[nodiscard]] const char* name() const override { return "test"; }
    std::string all;
};

} // namespace

TEST(RateLimitedLog, FloodIsHeldBackAndCountedInTheNextIntervalsFirstLine)
{
    collected_lines sink;
    rate_limited_log log(sink, 2, 1000);
    // All 50 lines carry time 10: the budget of 2 lets two through and 48 are counted.
    for (int i = 0; i < 50; ++i)
    {
        (void)log.write("drop", "dropped", 10);
    }
    EXPECT_EQ(sink.all, "dropped\ndropped\n");
    EXPECT_EQ(log.suppressed(), 48u);
    // Time 1010 is one full interval of 1000 after 10, so the budget is new and the held-back
    // count goes out with this line.
    EXPECT_TRUE(log.write("drop", "dropped", 1010));
    EXPECT_EQ(sink.all, "dropped\ndropped\ndropped (48 similar lines held back)\n");
}

TEST(RateLimitedLog, TopicsHaveBudgetsOfTheirOwn)
{
    collected_lines sink;
    rate_limited_log log(sink, 1, 1000);
    EXPECT_TRUE(log.write("a", "first a", 0));
    EXPECT_FALSE(log.write("a", "second a", 1));
    EXPECT_TRUE(log.write("b", "first b", 2));
    EXPECT_EQ(sink.all, "first a\nfirst b\n");
}
