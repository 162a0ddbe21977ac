/*
 * Checks rounding to whole numbers and to multiples of a step with tables of values, and compares
 * the millisecond clock with the nanosecond one over a short sleep.
 */
#include "engine/core/clock.h"

#include "engine/platform/time.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{

TEST(Rounding, RoundToIntTakesHalvesUp)
{
    struct Case
    {
        float x;
        std::int32_t expected;
    };
    // Halves go towards positive infinity, so -2.5 gives -2. 0.49999997f is the float just below
    // one half: adding 0.5f to it rounds to 1.0f, so a plain add-and-floor in float would give 1.
    const Case cases[] = {
        {2.5f, 3},
        {-2.5f, -2},
        {1.5f, 2},
        {-1.5f, -1},
        {0.4f, 0},
        {-0.4f, 0},
        {0.49999997f, 0},
        {-0.6f, -1},
        {1'000'000.5f, 1'000'001},
        // The ends of 32 bits, and values without a 32-bit result.
        {2147483520.0f, 2147483520},
        {-2147483648.0f, std::numeric_limits<std::int32_t>::min()},
        {3.0e9f, std::numeric_limits<std::int32_t>::min()},
        {-3.0e9f, std::numeric_limits<std::int32_t>::min()},
        {std::numeric_limits<float>::infinity(), std::numeric_limits<std::int32_t>::min()},
        {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<std::int32_t>::min()}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(round_to_int(c.x), c.expected) << c.x;
    }
}

TEST(Rounding, RoundToMultiple)
{
    struct Case
    {
        double v;
        double step;
        double expected;
    };
    // 7.25 / 0.5 = 14.5 rounds up to 15 steps, or 7.5; -14.5 rounds up to -14 steps, or -7.0.
    const Case cases[] = {{7.4, 0.5, 7.5},    {-7.4, 0.5, -7.5},  {7.25, 0.5, 7.5},  {7.2, 0.5, 7.0},
                          {-7.25, 0.5, -7.0}, {13.0, 10.0, 10.0}, {15.0, 10.0, 20.0}};
    for (const Case& c : cases)
    {
        EXPECT_DOUBLE_EQ(round_to_multiple(c.v, c.step), c.expected) << c.v << " by " << c.step;
    }
}

TEST(Clock, MillisecondsFollowTheNanosecondClock)
{
    // The millisecond reads lie outside the nanosecond reads, and unsigned subtraction stays right
    // across a wrap. The bounds leave one millisecond for readings in whole milliseconds.
    const std::uint32_t start_ms = time_now_ms();
    const std::uint64_t start_ns = time_now_ns();
    platform::sleep_ms(30);
    const std::uint64_t elapsed_ns = time_now_ns() - start_ns;
    const std::uint32_t elapsed_ms = time_now_ms() - start_ms;
    EXPECT_GE(elapsed_ns, 30'000'000u);
    EXPECT_GE(elapsed_ms, 29u);
    EXPECT_LE(elapsed_ms, elapsed_ns / 1'000'000 + 1);
}

} // namespace
