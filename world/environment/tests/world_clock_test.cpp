#include "world/environment/c_world_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace
{

struct clock_case
{
    std::uint32_t minutes;
    std::uint32_t day_length;
    std::uint32_t time_of_day;
};

void PrintTo(const clock_case& c, std::ostream* out)
{
    *out << c.minutes << "Minutes";
}

class WorldClock : public ::testing::TestWithParam<clock_case>
{
};

} // namespace

TEST_P(WorldClock, NewWorldStartsAtFiveToNoonOnTheFirstOfJune2032)
{
    const clock_case& c = GetParam();
    c_world_clock clock;
    clock.configure(c.minutes, true);
    EXPECT_EQ(clock.day_length, c.day_length);
    EXPECT_EQ(clock.time_of_day, c.time_of_day);
    EXPECT_EQ(clock.hour(), 11u);
    EXPECT_EQ(clock.minute(), 55u);
    EXPECT_EQ(clock.day, 0);
    EXPECT_EQ(clock.month, 5);
    EXPECT_EQ(clock.year, 2032);
    EXPECT_EQ(clock.span_long, 54000u);
    EXPECT_EQ(clock.span_short, 1800u);
    EXPECT_FLOAT_EQ(clock.mark_noon, static_cast<float>(c.day_length / 2));
}

// The 1-minute day truncates its minute length (3600 / 1440 = 2 ticks).
INSTANTIATE_TEST_SUITE_P(Cases, WorldClock,
                         ::testing::Values(clock_case{60, 216000, 107250}, clock_case{30, 108000, 53625},
                                           clock_case{1, 3600, 1760}),
                         [](const ::testing::TestParamInfo<clock_case>& info)
                         { return std::to_string(info.param.minutes) + "Minutes"; });
