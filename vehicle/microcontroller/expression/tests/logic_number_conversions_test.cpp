// The logic blocks' number conversions for every float, run under UBSan.

#include "vehicle/microcontroller/expression/logic_number_conversions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace
{

constexpr float conversions_inf = std::numeric_limits<float>::infinity();
constexpr float conversions_nan = std::numeric_limits<float>::quiet_NaN();

TEST(LogicNumberConversions, ChannelsRoundHalfUpAndSaturate)
{
    // Halves go towards positive infinity, so -2.5 gives -2 where rounding away from zero would
    // give -3. 2147483520 is the largest float below 2^31 and must come through unsaturated. The
    // minimum is written as a subtraction because 2147483648 does not fit a 32-bit int.
    const struct
    {
        float x;
        std::int32_t expected;
    } cases[] = {
        {2.5f, 3},
        {-2.5f, -2},
        {1.49f, 1},
        {0.0f, 0},
        {-0.0f, 0},
        {conversions_nan, 0},
        {1e30f, 2147483647},
        {-1e30f, -2147483647 - 1},
        {conversions_inf, 2147483647},
        {-conversions_inf, -2147483647 - 1},
        {2147483520.0f, 2147483520},
        {-2147483648.0f, -2147483647 - 1},
    };
    for (const auto& row : cases)
    {
        EXPECT_EQ(channel_from_number(row.x), row.expected) << row.x;
    }
}

TEST(LogicNumberConversions, TicksTruncateAndSaturate)
{
    // At 60 ticks a second 0.183 s is 10.98 ticks, cut to 10; the negative case gives -10, which
    // rules out rounding down.
    const struct
    {
        float seconds;
        std::int64_t expected;
    } cases[] = {
        {0.183f, 10},
        {1.0f, 60},
        {-0.183f, -10},
        {conversions_nan, 0},
        {1e30f, std::numeric_limits<std::int64_t>::max()},
        {-1e30f, std::numeric_limits<std::int64_t>::min()},
        {conversions_inf, std::numeric_limits<std::int64_t>::max()},
        {-conversions_inf, std::numeric_limits<std::int64_t>::min()},
    };
    for (const auto& row : cases)
    {
        // The input is printed because all rows share this one check.
        EXPECT_EQ(ticks_from_seconds(row.seconds), row.expected) << row.seconds;
    }
}

} // namespace
