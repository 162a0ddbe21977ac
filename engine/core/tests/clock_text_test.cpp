/*
 * Compares the text made from clock times, dates, tick durations and fractions of a day with
 * tables of expected strings; each conversion has its own rule for rounding, padding or limits.
 */
#include "engine/core/clock_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{

TEST(ClockText, ClockTimeRoundsMinutesDownToFive)
{
    struct case_t
    {
        clock_time time;
        const char* text;
    };
    // Minutes drop to the multiple of five at or below them: 59 becomes 55, not the next hour.
    // Designated initialisers follow the order of declaration, so minute comes before hour.
    const case_t cases[] = {
        {{.minute = 9, .hour = 7}, "07:05"},   {{.minute = 4, .hour = 0}, "00:00"},
        {{.minute = 59, .hour = 23}, "23:55"}, {{.minute = 10, .hour = 12}, "12:10"},
        {{.minute = 5, .hour = 9}, "09:05"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clock_time_to_text(c.time).view(), c.text) << c.time.hour << ":" << c.time.minute;
}

TEST(ClockText, DateCountsDayAndMonthFromZeroAndPadsTheYear)
{
    struct case_t
    {
        int day, month, year;
        const char* text;
    };
    // Day 2 and month 10 print as 03 and 11. Four digits is the least width of a year, so 12345 is
    // kept whole.
    const case_t cases[] = {
        {2, 10, 2, "03/11/0002"},  {0, 0, 0, "01/01/0000"},      {30, 11, 2024, "31/12/2024"},
        {9, 8, 123, "10/09/0123"}, {0, 0, 12345, "01/01/12345"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(date_to_text(c.day, c.month, c.year).view(), c.text);
}

TEST(ClockText, DurationShowsTheTwoLargestUnits)
{
    // 60 ticks make a second, and what is left over is cut, not rounded: 479 ticks show as 0m 7s.
    constexpr int second = 60;
    constexpr int minute = 60 * second;
    constexpr int hour = 60 * minute;
    struct case_t
    {
        int ticks;
        const char* text;
    };
    const case_t cases[] = {
        {0, "0m 0s"},
        {7 * second, "0m 7s"},
        {7 * second + 59, "0m 7s"},
        {12 * minute, "12m 0s"},
        {12 * minute + 59 * second, "12m 59s"},
        {hour, "1h 0m"},
        {5 * hour + 12 * minute + 30 * second, "5h 12m"},
        {23 * hour + 59 * minute, "23h 59m"},
        {24 * hour, "1d 0h"},
        {2 * 24 * hour + 5 * hour + 40 * minute, "2d 5h"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(duration_ticks_to_text(c.ticks).view(), c.text) << c.ticks;
}

TEST(ClockText, TimeOfDayClampsItsFraction)
{
    struct case_t
    {
        float fraction;
        const char* text;
    };
    // 0.275 of 1440 minutes is 396, or 06:36. A full day or more stops at 23:59, while negative
    // values and NaN give 00:00.
    const case_t cases[] = {
        {0.75f, "18:00"},
        {0.275f, "06:36"},
        {0.0f, "00:00"},
        {1.0f, "23:59"},
        {5.0f, "23:59"},
        {-0.5f, "00:00"},
        {std::numeric_limits<float>::quiet_NaN(), "00:00"},
        {std::numeric_limits<float>::infinity(), "23:59"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(time_of_day_to_text(c.fraction).view(), c.text) << c.fraction;
}

} // namespace
