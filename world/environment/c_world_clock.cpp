/*
 * Counts the time of day in ticks and carries the surplus into days, months and years. Each
 * advance turns the network tick difference and the rate into elapsed ticks, moves the time, tells
 * listeners of marks crossed, rolls the calendar over and copies the result into the game data.
 * Restoring reads those same fields back, with the weather field carrying the running count. Hour
 * and minute lengths derive from the day length, so that must be applied before a time is turned
 * into ticks.
 */
#include "world/environment/c_world_clock.h"

#include "engine/core/math/scalar.h"
#include "settings/c_game_data.h"
#include "settings/c_game_settings.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

constexpr std::int64_t int32_max = std::numeric_limits<std::int32_t>::max();

// Sums in 32-bit two's complement, as the running counts wrap.
std::int32_t wrapping_add(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

} // namespace

c_world_clock::c_world_clock() = default;

void c_world_clock::start_new_world(bool headless_)
{
    ticks_per_second = 60;
    ticks_per_minute = 3600;
    ticks_per_hour = 216000;
    world_seed = 0;
    counter_from_join = false;
    quarter_hour_ticks = ticks_per_minute * 15;
    half_minute_ticks = ticks_per_second * 30;
    fast_forward = 0;
    rate = 1;
    toggle_rate = default_toggle_rate;
    apply_day_length();
    day = 0;
    month = 5;
    year = 2032;
    total_ticks = 0;
    // With a 60 minute day an hour is 9000 ticks and a minute 150, so 11:55 is 99000 + 8250 =
    // 107250.
    tick = 55 * minute_length() + 11 * hour_length();
    previous_tick = 0;
    headless = headless_;
}

void c_world_clock::apply_day_length()
{
    apply_day_length(game_settings_get());
}

void c_world_clock::apply_day_length(const c_game_settings& settings)
{
    const std::uint32_t minutes = std::clamp(settings.day_night_length, min_day_minutes, max_day_minutes);
    day_length = ticks_per_minute * static_cast<std::int32_t>(minutes);
    // Five twenty-fourths of the day, and 04:10 is five sixths of that: 216000 ticks give 45000
    // and 37500.
    mark_0500 = static_cast<std::int32_t>(static_cast<float>(day_length) * 0.20833333f);
    mark_noon = day_length / 2;
    mark_0410 = static_cast<std::int32_t>(static_cast<float>(mark_0500) * 0.8333333f);
}

std::int32_t c_world_clock::hour_length() const
{
    return std::max(day_length / 24, 1);
}

std::int32_t c_world_clock::minute_length() const
{
    // Rounds down, and at least 1 so that callers can divide by it. In a one minute day an hour is
    // 150 ticks and a minute 2, so 60 minutes fill only 120 ticks of the hour.
    return std::max(hour_length() / 60, 1);
}

std::int32_t c_world_clock::month_length(std::int32_t month_, std::int32_t year_)
{
    if (month_ == 1)
        return year_ % 4 == 0 ? 29 : 28;
    // Each set bit is a month of 31 days, January being bit 0: bits 0, 2, 4, 6, 7, 9 and 11. The
    // range test also keeps the shift valid.
    if (month_ >= 0 && month_ < 12 && ((0xAD5u >> month_) & 1u) != 0)
        return 31;
    return 30;
}

void c_world_clock::notify(void* platform, void* context, e_world_clock_event event)
{
    for (std::uint32_t i = 0; i < listeners.size(); ++i)
        listeners.at(i)->on_clock_event(platform, context, event, *this);
}

void c_world_clock::advance(void* platform, void* context, c_game_data& data, std::uint32_t network_tick,
                            std::uint32_t previous_network_tick)
{
    advance(platform, context, data, network_tick, previous_network_tick, game_settings_get());
}

void c_world_clock::advance(void* platform, void* context, c_game_data& data, std::uint32_t network_tick,
                            std::uint32_t previous_network_tick, const c_game_settings& settings)
{
    // Unsigned subtraction survives the counter's wrap: from 4294967295 to 1 is 2 ticks. A step
    // back comes out negative after the cast.
    auto elapsed =
        static_cast<std::int32_t>((network_tick - previous_network_tick) * static_cast<std::uint32_t>(rate));
    if (counter_from_join)
    {
        counter_from_join = false;
        if (elapsed == 0)
            elapsed = rate;
    }
    // Reset on every advance, so another toggle rate lasts only until the next one.
    toggle_rate = default_toggle_rate;
    total_ticks = wrapping_add(total_ticks, elapsed);
    if (!settings.override_time)
    {
        previous_tick = tick;
        // Time of day never goes below midnight; a huge step stops at the largest count.
        tick =
            static_cast<std::int32_t>(std::clamp(std::int64_t{tick} + elapsed, std::int64_t{0}, int32_max));
    }

    // Landing exactly on a mark counts as crossing it, and starting from it does not, so the next
    // step does not report it again.
    const auto crossed = [this](std::int32_t mark) { return tick >= mark && previous_tick < mark; };
    if (crossed(mark_0500))
        notify(platform, context, e_world_clock_event::reached_0500);
    if (crossed(mark_0410))
        notify(platform, context, e_world_clock_event::reached_0410);
    if (crossed(mark_noon))
        notify(platform, context, e_world_clock_event::reached_noon);

    // A tick equal to day_length stays in the old day. With 216000 a day, 216100 becomes tick 100
    // of the next, and listeners are told after the change.
    while (tick > day_length && day_length > 0)
    {
        day = wrapping_add(day, 1);
        tick -= day_length;
        notify(platform, context, e_world_clock_event::day_passed);
    }
    // The length is looked up again for each new month. The month may reach 12 here, and the year
    // loop below brings it back.
    for (std::int32_t length = month_length(month, year); day >= length; length = month_length(month, year))
    {
        day -= length;
        month = wrapping_add(month, 1);
        notify(platform, context, e_world_clock_event::month_passed);
    }
    while (month >= 12)
    {
        year = wrapping_add(year, 1);
        month -= 12;
        notify(platform, context, e_world_clock_event::year_passed);
    }

    // The remainder is needed because rounded-down minutes can number more than 60 in an hour.
    data.minute = tick / minute_length() % 60;
    data.hour = tick / hour_length() % 24;
    data.day = day;
    data.month = month;
    data.year = static_cast<std::uint32_t>(year);
    data.weather = static_cast<std::uint32_t>(total_ticks);
}

float c_world_clock::time_of_day() const
{
    return day_length > 0 ? 1.0f / static_cast<float>(day_length) * static_cast<float>(tick) : 0.0f;
}

c_world_clock_time c_world_clock::get_time() const
{
    const std::int32_t hour_ticks = hour_length();
    // Taken as a share of the hour, not through minute_length, so the rounding of short minutes
    // does not matter.
    const float minute =
        1.0f / static_cast<float>(hour_ticks) * static_cast<float>(tick % hour_ticks) * 60.0f;
    return {checked_int32(minute), tick / hour_ticks, day, month, year};
}

void c_world_clock::set_tick_from(std::int64_t minute, std::int64_t hour)
{
    // Multiplied in 64 bits, so that large values are clamped instead of overflowing.
    const std::int64_t ticks = minute * minute_length() + hour * hour_length();
    tick = static_cast<std::int32_t>(std::clamp(ticks, std::int64_t{0}, int32_max));
}

void c_world_clock::set_time(std::int32_t minute, std::int32_t hour)
{
    set_tick_from(minute, hour);
}

void c_world_clock::set_date(std::int32_t day_, std::int32_t month_, std::int32_t year_)
{
    day = day_;
    month = month_;
    year = year_;
}

void c_world_clock::set_time_of_day(float fraction)
{
    // Written as a negated test so that a value that is not a number also becomes 0.
    if (!(fraction >= 0.0f))
        fraction = 0.0f;
    fraction = std::min(fraction, 1.0f);
    // For example 0.4375 gives 10.5 hours, so hour 10 and minute 30.
    const float x = fraction * 24.0f;
    const float h = std::floor(x);
    const float m = std::floor((x - h) * 60.0f);
    set_tick_from(checked_int32(m), checked_int32(h));
}

void c_world_clock::set_fast_forward(bool on)
{
    fast_forward = on ? 1 : 0;
    rate = on ? fast_forward_rate : 1;
}

void c_world_clock::toggle_fast_forward()
{
    fast_forward = fast_forward != 0 ? 0 : 1;
    // Uses toggle_rate, 100 by default, where set_fast_forward uses the fixed 400.
    rate = fast_forward != 0 ? toggle_rate : 1;
}

void c_world_clock::restore_from_game_data(const c_game_data& data)
{
    restore_from_game_data(data, game_settings_get());
}

void c_world_clock::restore_from_game_data(const c_game_data& data, const c_game_settings& settings)
{
    apply_day_length(settings);
    set_tick_from(data.minute, data.hour);
    day = data.day;
    month = data.month;
    year = static_cast<std::int32_t>(data.year);
    total_ticks = static_cast<std::int32_t>(data.weather);
}

// Only the address is kept, so a listener must be removed before it is destroyed.
void c_world_clock::add_listener(c_world_clock_listener& listener)
{
    for (c_world_clock_listener* present : listeners)
    {
        if (present == &listener)
            return;
    }
    listeners.push_back(&listener);
}

void c_world_clock::remove_listener(c_world_clock_listener& listener)
{
    for (std::uint32_t i = 0; i < listeners.size(); ++i)
    {
        if (listeners.at(i) == &listener)
        {
            listeners.erase_at(i);
            return;
        }
    }
}
