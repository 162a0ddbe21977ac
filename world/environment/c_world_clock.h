#pragma once
// c_world_clock: the world's day and night clock and its calendar. Time runs in ticks of the
// world tick, 60 per second; a day lasts the settings' day_night_length in real minutes. The
// scene owns one clock, advances it once per running world tick and publishes it into the game
// data record, which is what saves carry; the clock keeps nothing on disk of its own.

#include "engine/core/vx_ring_array.h"

#include <cstdint>

class c_game_data;
class c_game_settings;
class c_world_clock;

// What a clock tells its listeners.
enum class e_world_clock_event : std::uint32_t
{
    day_passed = 0,
    month_passed = 1,
    year_passed = 2,
    reached_0410 = 3,
    reached_noon = 4,
    reached_0500 = 5,
};

// Told of day, month and year roll-overs and of the marks crossed. The platform and context are
// the two values the caller passed to advance, handed through unread.
class c_world_clock_listener
{
public:
    virtual void on_clock_event(void* platform, void* context, e_world_clock_event event,
                                c_world_clock& clock) = 0;

protected:
    ~c_world_clock_listener() = default;
};

// The time and date as the dial shows them; day and month count from 0.
struct c_world_clock_time
{
    std::int32_t minute = 0;
    std::int32_t hour = 0;
    std::int32_t day = 0;
    std::int32_t month = 0;
    std::int32_t year = 0;

    bool operator==(const c_world_clock_time&) const = default;
};

class c_world_clock
{
public:
    // Day lengths below one minute or above a whole day of minutes are taken as those bounds,
    // so that every derived length is above zero and the tick counts fit.
    static constexpr std::uint32_t min_day_minutes = 1;
    static constexpr std::uint32_t max_day_minutes = 1440;
    static constexpr std::int32_t fast_forward_rate = 400;
    static constexpr std::int32_t default_toggle_rate = 100;

    // A clock for a day of the default 60 minutes, at 11:55 on 1 June 2032.
    c_world_clock();

    // A new world: the start values, the day length from the settings, 11:55 on 1 June 2032.
    // The world seed is the game start's to set.
    void start_new_world(bool headless_);

    // Day length and marks from the process-wide settings (or the given ones); the tick stays.
    void apply_day_length();
    void apply_day_length(const c_game_settings& settings);

    // Moves the clock by (current − previous network tick) × rate ticks, notifies the marks
    // crossed and the days, months and years rolled over, and publishes the result into `data`.
    // The override_time setting freezes the time of day while total_ticks keeps counting. The
    // network ticks wrap in 32 bits; a tick number that went back moves the time of day back
    // (never below midnight) and rolls no calendar back.
    void advance(void* platform, void* context, c_game_data& data, std::uint32_t network_tick,
                 std::uint32_t previous_network_tick);
    void advance(void* platform, void* context, c_game_data& data, std::uint32_t network_tick,
                 std::uint32_t previous_network_tick, const c_game_settings& settings);

    // 0 at midnight, 0.5 at noon, 1 at the end of the day.
    [[nodiscard]] float time_of_day() const;
    // The hour is not reduced to the dial: it is 24 while the tick sits at the day's end.
    [[nodiscard]] c_world_clock_time get_time() const;

    void set_time(std::int32_t minute, std::int32_t hour);
    void set_date(std::int32_t day_, std::int32_t month_, std::int32_t year_);
    // The fraction of the day is taken to whole minutes; outside 0..1 (or not a number) it is
    // taken as the nearer bound (0).
    void set_time_of_day(float fraction);
    void set_fast_forward(bool on);
    void toggle_fast_forward();

    // A loaded world: the day length from the settings, then the time, calendar and running
    // count the record saved.
    void restore_from_game_data(const c_game_data& data);
    void restore_from_game_data(const c_game_data& data, const c_game_settings& settings);

    // Listeners are told in the order they were added; adding one twice has no effect.
    void add_listener(c_world_clock_listener& listener);
    void remove_listener(c_world_clock_listener& listener);

    [[nodiscard]] std::int32_t hour_length() const;
    [[nodiscard]] std::int32_t minute_length() const;
    // 31, 30, or 28/29 for February; months 12 and above count 30.
    [[nodiscard]] static std::int32_t month_length(std::int32_t month_, std::int32_t year_);

    vx_ring_array<c_world_clock_listener*> listeners;
    std::int32_t ticks_per_second = 60;
    std::int32_t ticks_per_minute = 3600;
    std::int32_t ticks_per_hour = 216000;
    // Ticks in one day and the marks within it: 05:00, 12:00 and 04:10.
    std::int32_t day_length = 216000;
    std::int32_t mark_0500 = 45000;
    std::int32_t mark_noon = 108000;
    std::int32_t mark_0410 = 37500;
    std::uint8_t fast_forward = 0;
    // Multiplier of the elapsed ticks.
    std::int32_t rate = 1;
    // The rate the fast-forward toggle switches to.
    std::int32_t toggle_rate = default_toggle_rate;
    // Day and month count from 0.
    std::int32_t day = 0;
    std::int32_t month = 5;
    std::int32_t year = 2032;
    // Every rate-scaled tick that passed, also while the time of day is frozen (wraps in 32 bits).
    std::int32_t total_ticks = 0;
    // The tick within the day, 0 up to and including day_length, and its value before the last
    // advance moved it.
    std::int32_t tick = 107250;
    std::int32_t previous_tick = 0;
    // The world seed, for the weather.
    std::uint32_t world_seed = 0;
    // Set with a counter the join gave (the count at the tick before the first update): the next
    // advance counts at least one tick, also when the logic's first tick sees no elapsed ticks.
    bool counter_from_join = false;
    std::int32_t quarter_hour_ticks = 54000;
    std::int32_t half_minute_ticks = 1800;
    // No window: nothing reads the clock for drawing.
    bool headless = false;

private:
    void notify(void* platform, void* context, e_world_clock_event event);
    void set_tick_from(std::int64_t minute, std::int64_t hour);
};
