#pragma once
// c_world_clock: the world's day and night clock and its calendar. Time runs in ticks of the
// world tick, 60 per second.

#include <cstdint>

class c_world_clock
{
public:
    static constexpr std::uint32_t ticks_per_second = 60;
    static constexpr std::uint32_t ticks_per_minute = 3600;
    static constexpr std::uint32_t ticks_per_hour = 216000;

    // A new world's clock for a day of the given length in real minutes: 11:55 on 1 June 2032.
    void configure(std::uint32_t day_length_minutes, bool headless_);

    // Hour and minute of the day on the game's 24-hour dial; 0 for a day of length 0.
    [[nodiscard]] std::uint32_t hour() const;
    [[nodiscard]] std::uint32_t minute() const;

    // Ticks of one day.
    std::uint32_t day_length = 0;
    // Dawn (5/24 of the day), noon and the start of the morning light.
    float mark_dawn = 0.0f;
    float mark_noon = 0.0f;
    float mark_morning = 0.0f;
    std::uint32_t span_long = 0;
    std::uint32_t span_short = 0;
    float rate = 1.0f;
    std::uint32_t value = 0;
    // Day and month count from 0.
    std::int32_t day = 0;
    std::int32_t month = 0;
    std::int32_t year = 0;
    // Ticks since midnight.
    std::uint32_t time_of_day = 0;
    bool headless = false;
};
