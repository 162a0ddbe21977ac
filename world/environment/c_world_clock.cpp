#include "world/environment/c_world_clock.h"

void c_world_clock::configure(std::uint32_t day_length_minutes, bool headless_)
{
    const std::uint32_t d = ticks_per_minute * day_length_minutes;
    day_length = d;
    mark_dawn = static_cast<float>(d) * 0.20833333f;
    mark_noon = static_cast<float>(d / 2);
    mark_morning = (static_cast<float>(d) * 0.20833333f) * 0.8333333f;
    span_long = ticks_per_minute * 15;
    span_short = ticks_per_second * 30;
    rate = 1.0f;
    value = 100;
    day = 0;
    month = 5;
    year = 2032;
    time_of_day = d / 1440 * 55 + d / 24 * 11;
    headless = headless_;
}

std::uint32_t c_world_clock::hour() const
{
    const std::uint32_t hour_ticks = day_length / 24;
    return hour_ticks == 0 ? 0 : time_of_day / hour_ticks;
}

std::uint32_t c_world_clock::minute() const
{
    const std::uint32_t hour_ticks = day_length / 24;
    const std::uint32_t minute_ticks = day_length / 1440;
    return minute_ticks == 0 ? 0 : time_of_day % hour_ticks / minute_ticks;
}
