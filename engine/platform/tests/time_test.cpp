/*
 * Checks that the monotonic clock advances by at least 20 ms over a 20 ms sleep.
 */
#include "engine/platform/time.h"

#include <gtest/gtest.h>

TEST(PlatformTime, MonotonicClockAdvancesAcrossSleep)
{
    const auto before = platform::monotonic_ns();
    platform::sleep_ms(20);
    const auto after = platform::monotonic_ns();
    EXPECT_GE(after - before, 20'000'000u);
}
