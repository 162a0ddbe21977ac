#pragma once
// Short texts for the world's clock, calendar and durations.

#include "engine/core/vx_string.h"

#include <cstdint>

// The time-of-day pair of the world clock.
struct clock_time
{
    std::int32_t minute = 0;
    std::int32_t hour = 0;
};

// "hh:mm" with the minute rounded down to a multiple of 5 (hour 7, minute 9 gives "07:05").
[[nodiscard]] vx_string clock_time_to_text(clock_time time);

// "dd/mm/yyyy" from day and month counted from 0 (day 2, month 10, year 2 gives "03/11/0002").
[[nodiscard]] vx_string date_to_text(std::int32_t day, std::int32_t month, std::int32_t year);

// The two largest units of a duration in ticks (60 per second): "2d 5h", "5h 12m", "12m 0s".
[[nodiscard]] vx_string duration_ticks_to_text(std::int32_t ticks);

// "hh:mm" of a fraction of the day, clamped to 0 .. 0.99999 (0.75 gives "18:00").
[[nodiscard]] vx_string time_of_day_to_text(float fraction);
