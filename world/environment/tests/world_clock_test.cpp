/*
 * Drives the world clock through its public calls and checks the tick, calendar, listener events
 * and published record that result. Shared fixtures set up a clock with a 60-minute day and a
 * listener that logs into a vector; a helper moves a 32-bit network tick counter and hands the new
 * and previous numbers to the clock. Table-driven cases cover day lengths, marks, month ends and
 * dial readings, while single tests cover frozen time, rates, wrapping and restoring. Expected
 * ticks are mostly literal numbers worked out for a day of 216000 ticks, so changing the fixture's
 * day length invalidates them.
 */
#include "world/environment/c_world_clock.h"

#include "settings/c_game_data.h"
#include "settings/c_game_settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace
{

using event = e_world_clock_event;

// Writes every event it hears, with the tick it saw, into a shared log.
class recording_listener final : public c_world_clock_listener
{
public:
    // who tells listeners apart when several write to the same log; context holds the bare pointer
    // passed to the advance call, which is compared by address.
    struct entry
    {
        int who;
        event what;
        std::int32_t tick;
        void* context;
    };

    recording_listener(int who_, std::vector<entry>& log_) : who(who_), log(log_) {}

    void on_clock_event(void*, void* context, event what, c_world_clock& clock) override
    {
        // The entry is stored before the tick is moved, so it shows the tick as this listener
        // received it, and a listener called later logs the changed one.
        log.push_back({who, what, clock.tick, context});
        // This applies on every matching event, not just the first, until the optional is cleared.
        if (on_event_set_tick_to && what == on_event_set_tick_to->first)
            clock.tick = on_event_set_tick_to->second;
    }

    int who;
    // Held by reference and not owned: the vector must outlive the listener.
    std::vector<entry>& log;
    // A listener may move the clock; the next tests read the moved tick.
    std::optional<std::pair<event, std::int32_t>> on_event_set_tick_to;
};

class WorldClockTest : public ::testing::Test
{
protected:
    WorldClockTest()
    {
        // Sixty minutes give a day of 216000 ticks, an hour of 9000 and a minute of 150, the
        // figures the tests below use as literals.
        settings.day_night_length = 60;
        clock.apply_day_length(settings);
        clock.add_listener(listener);
    }

    // One advance over `ticks` network ticks (negative: the tick number went back).
    void advance(std::int64_t ticks)
    {
        const std::uint32_t previous = network_tick;
        // Going through unsigned 64-bit and cutting to 32 bits makes negative steps and overflow
        // wrap in a defined way: 1000 with a step of -10000 becomes 4294958296, and the 32-bit
        // difference to the previous number still reads as -10000.
        network_tick = static_cast<std::uint32_t>(network_tick + static_cast<std::uint64_t>(ticks));
        clock.advance(nullptr, &context, data, network_tick, previous, settings);
    }

    // Keeps just the kinds of event in the order heard; with several listeners registered, the
    // same event appears once for each of them.
    [[nodiscard]] std::vector<event> events() const
    {
        std::vector<event> out;
        for (const recording_listener::entry& e : log)
            out.push_back(e.what);
        return out;
    }

    c_game_settings settings;
    c_world_clock clock;
    c_game_data data;
    std::vector<recording_listener::entry> log;
    // Declared after log, so it is destroyed before the vector it refers to.
    recording_listener listener{1, log};
    int context = 0;
    std::uint32_t network_tick = 1000;
};

// ---- day length and marks

struct day_length_case
{
    const char* name;
    std::uint32_t minutes;
    // A day has 3600 ticks for each configured minute, an hour is a 24th of that, and a minute is
    // a 60th of the hour with the remainder dropped.
    std::int32_t day_length;
    std::int32_t hour_length;
    std::int32_t minute_length;
    std::int32_t mark_0500;
    std::int32_t mark_noon;
    // Ten past four is 250 of the day's 1440 minutes, taken from the whole day and not from the
    // truncated minute length: for 3600 ticks it is 625, whereas 4 * 150 + 10 * 2 would give 620.
    std::int32_t mark_0410;
    // Eleven hours plus 55 truncated minutes: 11 * 9000 + 55 * 150 = 107250 for the hour-long day,
    // 11 * 150 + 55 * 2 = 1760 for the one-minute day.
    std::int32_t start_tick;
    // The dial's minute is taken from the fraction of the hour in single precision.
    std::int32_t start_minute;
};

// GoogleTest finds this overload through the namespace of the argument, so a failing case is
// printed by name instead of as raw bytes.
void PrintTo(const day_length_case& c, std::ostream* out)
{
    *out << c.name;
}

class WorldClockDayLength : public ::testing::TestWithParam<day_length_case>
{
protected:
    // The settings object is shared by the whole process, so the value has to be put back or later
    // tests would run with this case's day length.
    void TearDown() override { game_settings_get().day_night_length = saved_minutes; }

    // Read while the fixture is constructed, which happens before the test body overwrites the
    // setting.
    std::uint32_t saved_minutes = game_settings_get().day_night_length;
};

TEST_P(WorldClockDayLength, NewWorldHasTheMarksOfItsDayAndStartsAtFiveToNoonOnTheFirstOfJune2032)
{
    const day_length_case& c = GetParam();
    // Must come before the clock is created and started: start_new_world takes no settings
    // argument, so the length can only reach it through the shared object.
    game_settings_get().day_night_length = c.minutes;
    c_world_clock clock;
    // A stale total and an active fast forward are planted first, so that the checks for 0 and
    // rate 1 prove a reset and not just the initial values.
    clock.total_ticks = 99;
    clock.set_fast_forward(true);
    clock.start_new_world(true);
    EXPECT_EQ(clock.day_length, c.day_length);
    EXPECT_EQ(clock.hour_length(), c.hour_length);
    EXPECT_EQ(clock.minute_length(), c.minute_length);
    EXPECT_EQ(clock.mark_0500, c.mark_0500);
    EXPECT_EQ(clock.mark_noon, c.mark_noon);
    EXPECT_EQ(clock.mark_0410, c.mark_0410);
    EXPECT_EQ(clock.tick, c.start_tick);
    // Month and day count from 0, so day 0 of month 5 is the first of June.
    EXPECT_EQ(clock.get_time(), (c_world_clock_time{c.start_minute, 11, 0, 5, 2032}));
    EXPECT_EQ(clock.total_ticks, 0);
    EXPECT_EQ(clock.rate, 1);
    EXPECT_EQ(clock.fast_forward, 0);
    EXPECT_EQ(clock.toggle_rate, 100);
    // These two lengths are the same for every case, so they do not scale with the length of the
    // day.
    EXPECT_EQ(clock.quarter_hour_ticks, 54000);
    EXPECT_EQ(clock.half_minute_ticks, 1800);
    EXPECT_TRUE(clock.headless);
}

// The one-minute day truncates its minute length (150 / 60 = 2 ticks), so 55 of its minutes are
// 44 minutes of the dial's hour; the whole-day clock's float fraction falls just short of 55.
// Lengths outside 1..1440 minutes are taken as the nearer bound.
INSTANTIATE_TEST_SUITE_P(
    Cases, WorldClockDayLength,
    ::testing::Values(day_length_case{"Hour", 60, 216000, 9000, 150, 45000, 108000, 37500, 107250, 55},
                      day_length_case{"HalfHour", 30, 108000, 4500, 75, 22500, 54000, 18750, 53625, 55},
                      day_length_case{"OneMinute", 1, 3600, 150, 2, 750, 1800, 625, 1760, 44},
                      day_length_case{"ZeroTakenAsOne", 0, 3600, 150, 2, 750, 1800, 625, 1760, 44},
                      day_length_case{"WholeDay", 1440, 5184000, 216000, 3600, 1080000, 2592000, 900000,
                                      2574000, 54},
                      day_length_case{"TooLongTakenAsWholeDay", 100000, 5184000, 216000, 3600, 1080000,
                                      2592000, 900000, 2574000, 54}),
    [](const ::testing::TestParamInfo<day_length_case>& info) { return std::string(info.param.name); });

TEST_F(WorldClockTest, ChangingTheDayLengthKeepsTheTick)
{
    // The tick is kept, not the time of day: 100000 reads 11:06 in a day of 216000 ticks but 22:13
    // once the day has 108000.
    clock.tick = 100000;
    settings.day_night_length = 30;
    clock.apply_day_length(settings);
    EXPECT_EQ(clock.day_length, 108000);
    EXPECT_EQ(clock.tick, 100000);
}

// ---- advancing: marks and days

struct advance_case
{
    const char* name;
    std::int32_t start_tick;
    bool fast_forward;
    // Counted before the rate is applied; total_ticks below is the amount after it, so 1200 at
    // rate 400 becomes 480000.
    std::int64_t network_ticks;
    std::vector<event> events;
    std::int32_t tick;
    std::int32_t day;
    std::int32_t total_ticks;
};

void PrintTo(const advance_case& c, std::ostream* out)
{
    *out << c.name;
}

class WorldClockAdvance : public WorldClockTest, public ::testing::WithParamInterface<advance_case>
{
};

TEST_P(WorldClockAdvance, NotifiesMarksThenDaysAndPublishes)
{
    const advance_case& c = GetParam();
    clock.tick = c.start_tick;
    clock.set_fast_forward(c.fast_forward);
    advance(c.network_ticks);
    EXPECT_EQ(events(), c.events);
    EXPECT_EQ(clock.tick, c.tick);
    // The previous tick is the one from before the step, even when the step rolls over a day or is
    // held at midnight.
    EXPECT_EQ(clock.previous_tick, c.start_tick);
    EXPECT_EQ(clock.day, c.day);
    EXPECT_EQ(clock.month, 5);
    EXPECT_EQ(clock.total_ticks, c.total_ticks);
    // The record is checked against the dial worked out from the final tick: 107251 / 150 = 715
    // minutes, which leaves minute 55 of hour 11. The remainder by 24 turns the day's end, 216000,
    // into hour 0.
    EXPECT_EQ(data.minute, c.tick / 150 % 60);
    EXPECT_EQ(data.hour, c.tick / 9000 % 24);
    EXPECT_EQ(data.day, c.day);
    // The weather field carries the running total as unsigned, so a total of -10000 is expected as
    // 4294957296.
    EXPECT_EQ(data.weather, static_cast<std::uint32_t>(c.total_ticks));
    for (const recording_listener::entry& e : log)
        EXPECT_EQ(e.context, &context);
}

// A mark counts as crossed when the old tick is below it and the new one is at or past it, so
// going back from 50000 to 40000 over 05:00 stays silent. Marks are tested once, before days are
// taken off: 107250 + 480000 = 587250 reports noon once, then loses 2 * 216000 and ends at 155250,
// with no marks for the later days. Holding the tick at midnight does not limit the total, which
// still drops by the full 5000.
INSTANTIATE_TEST_SUITE_P(
    Cases, WorldClockAdvance,
    ::testing::Values(
        advance_case{"OneTick", 107250, false, 1, {}, 107251, 0, 1},
        advance_case{"AllMarksInOneStepInFixedOrder",
                     0,
                     false,
                     120000,
                     {event::reached_0500, event::reached_0410, event::reached_noon},
                     120000,
                     0,
                     120000},
        advance_case{"LandingOnAMarkCrossesIt", 44999, false, 1, {event::reached_0500}, 45000, 0, 1},
        advance_case{"LeavingAMarkDoesNot", 45000, false, 1, {}, 45001, 0, 1},
        advance_case{"DayEndItselfStaysInTheDay", 215000, false, 1000, {}, 216000, 0, 1000},
        advance_case{"PastTheDayEndRollsADay", 215000, false, 2000, {event::day_passed}, 1000, 1, 2000},
        // 1200 network ticks at rate 400: past noon, then two whole days.
        advance_case{"FastForwardRollsSeveralDaysAfterTheMarks",
                     107250,
                     true,
                     1200,
                     {event::reached_noon, event::day_passed, event::day_passed},
                     155250,
                     2,
                     480000},
        advance_case{"TickNumberGoingBackMovesTheTimeBack", 50000, false, -10000, {}, 40000, 0, -10000},
        advance_case{"NeverBelowMidnight", 1000, false, -5000, {}, 0, 0, -5000}),
    [](const ::testing::TestParamInfo<advance_case>& info) { return std::string(info.param.name); });

TEST_F(WorldClockTest, DayEndRollsOnTheNextAdvance)
{
    // A day rolls only when the tick is greater than the day length. Exactly 216000 stays put
    // through an advance of nothing, and one tick more leaves 216001 - 216000 = 1.
    clock.tick = 216000;
    advance(0);
    EXPECT_EQ(clock.day, 0);
    advance(1);
    EXPECT_EQ(clock.day, 1);
    EXPECT_EQ(clock.tick, 1);
}

TEST_F(WorldClockTest, ListenerSeesTheTickItMovedAndLaterTestsReadItAgain)
{
    // The first listener sends the clock back to midnight on 05:00, so 04:10 and noon are not
    // reached; the second listener hears the same event after the first, with the moved tick.
    recording_listener second{2, log};
    listener.on_event_set_tick_to = {event::reached_0500, 0};
    clock.add_listener(second);
    // This listener is already registered by the fixture. Adding it again has no effect, otherwise
    // the log below would hold a third entry.
    clock.add_listener(listener);
    clock.tick = 0;
    advance(120000);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].who, 1);
    EXPECT_EQ(log[0].tick, 120000);
    EXPECT_EQ(log[1].who, 2);
    EXPECT_EQ(log[1].tick, 0);
    EXPECT_EQ(clock.tick, 0);

    // One removal is enough even though the listener was added twice.
    clock.remove_listener(listener);
    log.clear();
    // Starting again from midnight puts 04:10 at 37500 and 05:00 at 45000 inside the step of
    // 50000, while noon at 108000 stays out of reach.
    clock.tick = 0;
    advance(50000);
    EXPECT_EQ(log.size(), 2u) << "the second listener alone hears 05:00 and 04:10";
    EXPECT_EQ(log[0].who, 2);
}

// ---- the calendar

struct calendar_case
{
    const char* name;
    // In the braces the order is minute, hour, day, month, year. The first two are left at 0
    // because this test compares the date alone.
    c_world_clock_time before;
    c_world_clock_time after;
    std::vector<event> events;
};

void PrintTo(const calendar_case& c, std::ostream* out)
{
    *out << c.name;
}

class WorldClockCalendar : public WorldClockTest, public ::testing::WithParamInterface<calendar_case>
{
};

TEST_P(WorldClockCalendar, OneMoreDay)
{
    const calendar_case& c = GetParam();
    clock.set_date(c.before.day, c.before.month, c.before.year);
    // Ten ticks before the end of the day lies past all three marks, so the log can hold nothing
    // but calendar events. The step of 20 goes to 216010, which rolls exactly one day. Events are
    // expected from the smallest unit to the largest: day, month, year.
    clock.tick = clock.day_length - 10;
    advance(20);
    EXPECT_EQ(events(), c.events);
    const c_world_clock_time now = clock.get_time();
    EXPECT_EQ(now.day, c.after.day);
    EXPECT_EQ(now.month, c.after.month);
    EXPECT_EQ(now.year, c.after.year);
    EXPECT_EQ(data.day, c.after.day);
    EXPECT_EQ(data.month, c.after.month);
    EXPECT_EQ(data.year, static_cast<std::uint32_t>(c.after.year));
}

// Days and months count from 0; leap years are every fourth year, with no exception.
INSTANTIATE_TEST_SUITE_P(
    Cases, WorldClockCalendar,
    ::testing::Values(
        calendar_case{"NewYear",
                      {0, 0, 30, 11, 2032},
                      {0, 0, 0, 0, 2033},
                      {event::day_passed, event::month_passed, event::year_passed}},
        calendar_case{"LeapFebruary28", {0, 0, 27, 1, 2032}, {0, 0, 28, 1, 2032}, {event::day_passed}},
        calendar_case{"LeapFebruary29",
                      {0, 0, 28, 1, 2032},
                      {0, 0, 0, 2, 2032},
                      {event::day_passed, event::month_passed}},
        calendar_case{"CommonFebruary28",
                      {0, 0, 27, 1, 2033},
                      {0, 0, 0, 2, 2033},
                      {event::day_passed, event::month_passed}},
        calendar_case{"Year2100IsLeap", {0, 0, 27, 1, 2100}, {0, 0, 28, 1, 2100}, {event::day_passed}},
        calendar_case{
            "April30", {0, 0, 29, 3, 2032}, {0, 0, 0, 4, 2032}, {event::day_passed, event::month_passed}},
        calendar_case{
            "July31", {0, 0, 30, 6, 2032}, {0, 0, 0, 7, 2032}, {event::day_passed, event::month_passed}},
        calendar_case{"August30", {0, 0, 29, 7, 2032}, {0, 0, 30, 7, 2032}, {event::day_passed}},
        calendar_case{"November30",
                      {0, 0, 29, 10, 2032},
                      {0, 0, 0, 11, 2032},
                      {event::day_passed, event::month_passed}}),
    [](const ::testing::TestParamInfo<calendar_case>& info) { return std::string(info.param.name); });

// An index outside 0 to 11 gets a fixed 30 days instead of wrapping to a neighbouring month;
// December, index 11, is the contrast with 31.
TEST(WorldClockMonthLength, MonthsOutsideTheYearCountThirtyDays)
{
    EXPECT_EQ(c_world_clock::month_length(12, 2032), 30);
    EXPECT_EQ(c_world_clock::month_length(-1, 2032), 30);
    EXPECT_EQ(c_world_clock::month_length(11, 2032), 31);
}

// ---- frozen time, rates, counters

TEST_F(WorldClockTest, OverrideTimeFreezesTheTickWhileTheTotalGrows)
{
    settings.override_time = true;
    // From 44000 a single unfrozen step of 5000 would cross the 05:00 mark at 45000, so the empty
    // log shows that frozen time also silences the marks.
    clock.tick = 44000;
    clock.previous_tick = 43000;
    for (int i = 0; i < 3; ++i)
        advance(5000);
    EXPECT_EQ(clock.tick, 44000);
    EXPECT_EQ(clock.previous_tick, 43000);
    // The total keeps taking the three steps of 5000 and is still published, although neither the
    // tick nor the previous tick moves.
    EXPECT_EQ(clock.total_ticks, 15000);
    EXPECT_EQ(data.weather, 15000u);
    EXPECT_TRUE(log.empty());
}

TEST_F(WorldClockTest, FastForwardMovesFourHundredTimesAsFarUntilSwitchedOff)
{
    clock.set_fast_forward(true);
    EXPECT_EQ(clock.rate, 400);
    advance(10);
    EXPECT_EQ(clock.tick, 107250 + 4000);
    clock.set_fast_forward(false);
    EXPECT_EQ(clock.rate, 1);
    EXPECT_EQ(clock.fast_forward, 0);
    advance(10);
    EXPECT_EQ(clock.tick, 107250 + 4010);
    // The running total is scaled by the rate like the tick: 10 * 400 + 10 * 1 = 4010.
    EXPECT_EQ(clock.total_ticks, 4010);
}

TEST_F(WorldClockTest, ToggleUsesTheToggleRateWhichEveryAdvanceResets)
{
    // A custom toggle rate counts only for a switch-on made before the next advance. That advance
    // puts 100 back, so the second switch-on runs at 100 and not at 7.
    clock.toggle_rate = 7;
    clock.toggle_fast_forward();
    EXPECT_EQ(clock.fast_forward, 1);
    EXPECT_EQ(clock.rate, 7);
    advance(1);
    EXPECT_EQ(clock.toggle_rate, 100);
    clock.toggle_fast_forward();
    EXPECT_EQ(clock.fast_forward, 0);
    EXPECT_EQ(clock.rate, 1);
    clock.toggle_fast_forward();
    EXPECT_EQ(clock.rate, 100);
}

TEST_F(WorldClockTest, CountsWrapIn32Bits)
{
    // The network tick number wraps between the two calls; the running total wraps too.
    network_tick = 0xfffffff0u;
    clock.total_ticks = std::numeric_limits<std::int32_t>::max();
    advance(0x20);
    EXPECT_EQ(clock.tick, 107250 + 0x20);
    // The first of the 32 added ticks goes from the largest value to the smallest and the other 31
    // count up from there, which is 0x8000001f when read as unsigned.
    EXPECT_EQ(clock.total_ticks, std::numeric_limits<std::int32_t>::min() + 0x1f);
    EXPECT_EQ(data.weather, 0x8000001fu);
}

// ---- reading and setting the time

struct time_case
{
    const char* name;
    std::int32_t tick;
    std::int32_t hour;
    std::int32_t minute;
    // The fraction is the tick divided by the day length, so it reaches exactly 1 at the day's
    // end.
    float time_of_day;
};

void PrintTo(const time_case& c, std::ostream* out)
{
    *out << c.name;
}

class WorldClockGetTime : public WorldClockTest, public ::testing::WithParamInterface<time_case>
{
};

TEST_P(WorldClockGetTime, ReadsTheDial)
{
    const time_case& c = GetParam();
    clock.tick = c.tick;
    // The date is set after the tick, so the reading also proves that setting a date leaves the
    // time of day alone.
    clock.set_date(4, 2, 2040);
    EXPECT_EQ(clock.get_time(), (c_world_clock_time{c.minute, c.hour, 4, 2, 2040}));
    EXPECT_FLOAT_EQ(clock.time_of_day(), c.time_of_day);
}

// At the day's end the hour reads 24 until the day rolls over.
INSTANTIATE_TEST_SUITE_P(Cases, WorldClockGetTime,
                         ::testing::Values(time_case{"Midnight", 0, 0, 0, 0.0f},
                                           time_case{"FiveToNoon", 107250, 11, 55, 107250.0f / 216000.0f},
                                           time_case{"HalfPastOne", 13 * 9000 + 4500, 13, 30,
                                                     121500.0f / 216000.0f},
                                           time_case{"LastTickOfTheHour", 8999, 0, 59, 8999.0f / 216000.0f},
                                           time_case{"DayEnd", 216000, 24, 0, 1.0f}),
                         [](const ::testing::TestParamInfo<time_case>& info)
                         { return std::string(info.param.name); });

struct fraction_case
{
    const char* name;
    float fraction;
    // The fraction is turned into minutes of the day before it becomes ticks: 0.6 * 1440 = 864
    // minutes, or 14:24, which is 864 * 150 = 129600 ticks.
    std::int32_t tick;
};

void PrintTo(const fraction_case& c, std::ostream* out)
{
    *out << c.name;
}

class WorldClockSetTimeOfDay : public WorldClockTest, public ::testing::WithParamInterface<fraction_case>
{
};

TEST_P(WorldClockSetTimeOfDay, TakesWholeMinutesOfTheDay)
{
    const fraction_case& c = GetParam();
    // No case yields the tick 5, so finding it afterwards proves that setting the time does not
    // write the previous tick.
    clock.previous_tick = 5;
    clock.set_time_of_day(c.fraction);
    EXPECT_EQ(clock.tick, c.tick);
    EXPECT_EQ(clock.previous_tick, 5);
}

// Outside 0..1 and not-a-number are taken as the nearer bound.
INSTANTIATE_TEST_SUITE_P(
    Cases, WorldClockSetTimeOfDay,
    ::testing::Values(fraction_case{"Noon", 0.5f, 108000}, fraction_case{"Midnight", 0.0f, 0},
                      fraction_case{"DayEnd", 1.0f, 216000},
                      fraction_case{"TwentyFourPastTwo", 0.6f, 14 * 9000 + 24 * 150},
                      fraction_case{"Negative", -1.0f, 0}, fraction_case{"AboveOne", 2.0f, 216000},
                      fraction_case{"NotANumber", std::numeric_limits<float>::quiet_NaN(), 0},
                      fraction_case{"Infinite", std::numeric_limits<float>::infinity(), 216000}),
    [](const ::testing::TestParamInfo<fraction_case>& info) { return std::string(info.param.name); });

TEST_F(WorldClockTest, SetTimeAndDateStoreWithoutTouchingThePreviousTick)
{
    clock.previous_tick = 5;
    clock.set_time(30, 13);
    EXPECT_EQ(clock.tick, 13 * 9000 + 30 * 150);
    EXPECT_EQ(clock.previous_tick, 5);
    // Dates are stored as given, with no range check: day 40, month 13 and year -1 read back
    // unchanged.
    clock.set_date(40, 13, -1);
    EXPECT_EQ(clock.get_time(), (c_world_clock_time{30, 13, 40, 13, -1}));
    // Hours and minutes this large exceed 32 bits once multiplied, and the result is held at the
    // largest tick. A negative hour is held at midnight in the same way.
    clock.set_time(std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(clock.tick, std::numeric_limits<std::int32_t>::max()) << "no overflow";
    clock.set_time(0, -3);
    EXPECT_EQ(clock.tick, 0);
}

// ---- the game data record

TEST_F(WorldClockTest, RestoreTakesTheSavedTimeCalendarAndRunningCount)
{
    data.minute = 30;
    data.hour = 14;
    data.day = 3;
    data.month = 1;
    data.year = 2040;
    data.weather = 777;
    // The fixture's clock still has a day of 216000 ticks here. Restoring has to apply the new
    // length before it converts the time, so 14:30 becomes 14 * 4500 + 30 * 75 = 65250 and not
    // 130500.
    settings.day_night_length = 30;
    clock.restore_from_game_data(data, settings);
    EXPECT_EQ(clock.day_length, 108000);
    EXPECT_EQ(clock.tick, 30 * 75 + 14 * 4500);
    EXPECT_EQ(clock.get_time(), (c_world_clock_time{30, 14, 3, 1, 2040}));
    EXPECT_EQ(clock.total_ticks, 777);

    // Publishing gives back what was restored.
    c_game_data published;
    // Equal tick numbers mean no elapsed time, so this call publishes the restored state without
    // moving it.
    clock.advance(nullptr, nullptr, published, 9, 9, settings);
    EXPECT_EQ(published.minute, 30);
    EXPECT_EQ(published.hour, 14);
    EXPECT_EQ(published.day, 3);
    EXPECT_EQ(published.month, 1);
    EXPECT_EQ(published.year, 2040u);
    EXPECT_EQ(published.weather, 777u);
}

TEST_F(WorldClockTest, PublishedHourStaysOnTheDialAtTheDayEnd)
{
    // Ten ticks lead exactly to 216000, where the day has not rolled yet. The clock itself reads
    // hour 24, but the record receives the hour modulo 24.
    clock.tick = 215990;
    advance(10);
    EXPECT_EQ(clock.get_time().hour, 24);
    EXPECT_EQ(data.hour, 0);
    EXPECT_EQ(data.minute, 0);
}

TEST_F(WorldClockTest, SavedCalendarFarOutOfRangeSettlesWithoutFault)
{
    data.hour = std::numeric_limits<std::int32_t>::max();
    data.day = 400;
    data.month = 30;
    clock.restore_from_game_data(data, settings);
    // The huge hour is held at the largest 32-bit tick, which contains 9942 whole days of 216000
    // ticks, more than 27 years of calendar to work off.
    EXPECT_EQ(clock.tick, std::numeric_limits<std::int32_t>::max());
    // An advance with no elapsed ticks is enough to bring the tick, day and month into range. The
    // checks below test these bounds and not an exact date.
    advance(0);
    EXPECT_GE(clock.month, 0);
    EXPECT_LT(clock.month, 12);
    EXPECT_GE(clock.day, 0);
    EXPECT_LT(clock.day, c_world_clock::month_length(clock.month, clock.year));
    EXPECT_LE(clock.tick, clock.day_length);
    EXPECT_GT(clock.year, 2032);
}

} // namespace
