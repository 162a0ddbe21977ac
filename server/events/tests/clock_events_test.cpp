// The world clock through the real request handlers and event appliers: players set and ask the
// time (28, 29, 47), every peer hears it as event 84, and the server's own peer 0 applies it to
// the world's clock like every client; the date and daylight events (85, 136) are checked as
// they arrive.

#include "engine/core/rate_limited_log.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "game/server_events/c_server_event_applier.h"
#include "server/events/c_server_event_application.h"
#include "server/requests/tests/player_requests_test_support.h"
#include "settings/c_application_data.h"
#include "settings/c_game_data.h"
#include "settings/c_game_settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Sends clock requests from joined peers, collects the set-time events each peer would receive,
// and applies peer 0's share to the scene's clock. Most tests go through send(), times_of() and
// apply_on_peer_zero() in that order, with next_tick() starting an empty update before the next
// send. The last two skip the requests and hand event lists they built themselves to the applier.
// Requests and set-time events both name the minute before the hour, while the clock is read by
// field.
struct time_event
{
    std::uint32_t minute;
    std::uint32_t hour;
    bool operator==(const time_event&) const = default;
};

class ClockRequests : public PlayerRequestSession
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, so that the settings and pointers below have the last word.
        PlayerRequestSession::SetUp();
        // 47 is a creative request.
        game_settings_get().creative_menu = true;
        // Set again for each test, because tests change these settings through the same getter.
        game_settings_get().host_lock = false;
        scene.clock.start_new_world(true);
        // The applier reaches the world and the log through these pointers, so they must be in
        // place before the first apply().
        events.scene = &scene;
        events.log = &event_log;
    }

    // The set-time events in the peer's update of this tick.
    std::vector<time_event> times_of(std::uint16_t peer_id)
    {
        std::vector<time_event> found;
        // Keeps order and duplicates, so a time that was sent twice makes the comparison fail.
        for (const auto* e : sent<c_server_to_client_event_set_time_of_day>(peer_id))
            found.push_back({e->value_a, e->value_b});
        return found;
    }
    // Peer 0's update applied to this process's world, as the server's own client does.
    void apply_on_peer_zero() { apply(events_of(host_peer)); }
    // Runs a list through the real applier. What it logs passes through event_log into the text
    // that lines_containing() searches.
    void apply(c_server_to_client_event_list& list)
    {
        apply_server_events(events, nullptr, session, deferred, list, application);
    }
    // Counts occurrences of the text, resuming one character after each hit. That equals the
    // number of lines as long as a line holds the text once.
    std::size_t lines_containing(const std::string& text) const
    {
        std::size_t count = 0;
        for (std::size_t at = log.text().find(text); at != std::string::npos;
             at = log.text().find(text, at + 1))
            ++count;
        return count;
    }

    c_server_event_state events;
    // Writes into the base class's log, which already exists here because base members are
    // constructed first.
    rate_limited_log event_log{log};
    c_resource_manager_deferred deferred;
    c_application_data application;
};

// Callers have to name Request: it can't be deduced from a lambda, since the parameter is a
// std::function.
template <typename Request>
vx_owned_ptr<Request> request_with(const std::function<void(Request&)>& fill)
{
    auto request = vx_make_owned<Request>();
    fill(*request);
    return request;
}

// The minute comes first: set_time(59, 23) is 23:59.
vx_owned_ptr<c_client_to_server_request_set_time_of_day> set_time(std::uint32_t minute, std::uint32_t hour)
{
    return request_with<c_client_to_server_request_set_time_of_day>(
        [&](auto& r)
        {
            r.minute = minute;
            r.hour = hour;
        });
}

// Passes the fraction on as given, so values out of range or not finite reach the request handler.
vx_owned_ptr<c_client_to_server_request_set_time_of_day_percent> set_fraction(float fraction)
{
    return request_with<c_client_to_server_request_set_time_of_day_percent>([&](auto& r)
                                                                            { r.time = fraction; });
}

TEST_F(ClockRequests, EveryPeerHearsTheTimeAndPeerZeroSetsTheClock)
{
    struct clock_case
    {
        const char* what;
        // Runs after next_tick() and after the clock is reset, not when the table is built.
        std::function<void()> send;
        // The event every joined peer gets; none when empty.
        std::optional<time_event> broadcast;
        // The clock's hour and minute after peer 0 applied its update.
        std::int32_t hour;
        std::int32_t minute;
    };
    // Fractions are clamped to the range 0 to 1 and then turned into a time: 0.5 is 12:00, 1.7
    // becomes 1 and so 24:00, and -3 becomes 0 and so 0:00.
    const clock_case cases[] = {
        {"28 at six o'clock", [this] { send(player_a, set_time(0, 6)); }, time_event{0, 6}, 6, 0},
        {"28 at 23:59", [this] { send(player_b, set_time(59, 23)); }, time_event{59, 23}, 23, 59},
        {"47 at half the day", [this] { send(player_a, set_fraction(0.5f)); }, time_event{0, 12}, 12, 0},
        // Past the end of the day: the whole day, which the next advance rolls over.
        {"47 above 1", [this] { send(player_a, set_fraction(1.7f)); }, time_event{0, 24}, 24, 0},
        {"47 below 0", [this] { send(player_a, set_fraction(-3.0f)); }, time_event{0, 0}, 0, 0},
    };
    for (const clock_case& test : cases)
    {
        SCOPED_TRACE(test.what);
        next_tick();
        // No row expects 3:30, so the time read at the end must come from the event.
        scene.clock.set_time(30, 3);
        test.send();
        // The sender and the host hear the time just like the others, and exactly once.
        for (const std::uint16_t peer : {host_peer, player_a, player_b})
            EXPECT_EQ(times_of(peer), std::vector<time_event>{*test.broadcast}) << "peer " << peer;
        // A peer that is still loading gets no events at all from this.
        EXPECT_TRUE(events_of(loading_peer).empty());
        apply_on_peer_zero();
        EXPECT_EQ(scene.clock.get_time().hour, test.hour);
        EXPECT_EQ(scene.clock.get_time().minute, test.minute);
    }
}

TEST_F(ClockRequests, TimesOutsideTheDayAreDroppedWithOneLine)
{
    struct dropped_case
    {
        const char* what;
        std::function<void()> send;
        const char* line;
    };
    // By the hour, 23:59 is the latest time a player may request; 24:00 is reached by fraction
    // alone. The hour 4294967295 would be -1 as a signed number and slip under an upper limit, so
    // it guards against a signed comparison.
    const dropped_case cases[] = {
        {"28 at hour 24", [this] { send(player_a, set_time(0, 24)); }, "outside the day"},
        {"28 at hour 4294967295", [this] { send(player_b, set_time(0, 4294967295u)); }, "outside the day"},
        {"28 at minute 60", [this] { send(player_b, set_time(60, 6)); }, "outside the day"},
        {"47 not a number", [this] { send(player_a, set_fraction(std::numeric_limits<float>::quiet_NaN())); },
         "not finite"},
        {"47 infinite", [this] { send(player_a, set_fraction(std::numeric_limits<float>::infinity())); },
         "not finite"},
    };
    for (const dropped_case& test : cases)
    {
        SCOPED_TRACE(test.what);
        next_tick();
        scene.clock.set_time(30, 3);
        // The log grows over the whole loop and several rows share a text, so each row compares
        // with its own count from just before.
        const std::size_t before = lines_containing(test.line);
        test.send();
        // Nobody gets an event, the sender included.
        EXPECT_EQ(total_events(), 0u);
        EXPECT_EQ(lines_containing(test.line), before + 1);
        EXPECT_EQ(scene.clock.get_time().hour, 3);
        EXPECT_EQ(scene.clock.get_time().minute, 30);
    }
}

TEST_F(ClockRequests, TheTimeIsAnsweredToItsSenderOnlyOncePerTick)
{
    scene.clock.set_time(17, 9);
    // Two questions in one tick get one answer, and unlike a set request the answer goes to nobody
    // else.
    send(player_b, make<c_client_to_server_request_update_time_of_day>(),
         make<c_client_to_server_request_update_time_of_day>());
    EXPECT_EQ(times_of(player_b), (std::vector<time_event>{{17, 9}}));
    for (const std::uint16_t peer : {host_peer, player_a, loading_peer})
        EXPECT_TRUE(events_of(peer).empty()) << peer;
    // The limit ends with the tick: the same peer is answered again in the next one.
    next_tick();
    send(player_b, make<c_client_to_server_request_update_time_of_day>());
    EXPECT_EQ(times_of(player_b), (std::vector<time_event>{{17, 9}}));
}

TEST_F(ClockRequests, TheWholeDayRollsOverOnTheNextAdvance)
{
    send(player_a, set_fraction(1.7f));
    apply_on_peer_zero();
    // Read after the event was applied, so the extra day can only come from advance(). Setting
    // 24:00 leaves the clock at the end of the old day.
    const std::int32_t day = scene.clock.day;
    c_game_data data;
    scene.clock.advance(nullptr, nullptr, data, 101, 100, game_settings_get());
    EXPECT_EQ(scene.clock.day, day + 1);
    EXPECT_EQ(scene.clock.get_time().hour, 0);
}

// Setting the clock, by the hour or by a fraction of the day, takes the creative right.
TEST_F(ClockRequests, SetTimeByTheHourOrByAFractionRequiresTheCreativeRight)
{
    game_settings_get().host_lock = false;
    for (const bool creative : {false, true})
    {
        SCOPED_TRACE(creative ? "creative menu on" : "creative menu off");
        game_settings_get().creative_menu = creative;
        next_tick();
        send(player_a, set_fraction(0.5f));
        // Checked on a peer other than the sender, so one event here means that the time was
        // broadcast.
        EXPECT_EQ(times_of(player_b).size(), creative ? 1u : 0u);
        // Starts a new update; otherwise the event of the fraction request would be counted
        // together with the next one.
        next_tick();
        send(player_a, set_time(0, 6));
        const std::vector<time_event> heard =
            creative ? std::vector<time_event>{{0, 6}} : std::vector<time_event>{};
        EXPECT_EQ(times_of(player_b), heard);
    }
}

TEST_F(ClockRequests, DateAndDaylightEventsOutsideTheirRangesAreIgnored)
{
    struct event_case
    {
        const char* what;
        std::function<void(c_server_to_client_event_list&)> add;
        bool applied;
    };
    const auto date = [](std::uint32_t day, std::uint32_t month)
    {
        // Captures by value, because the parameters of date are gone by the time a case runs. The
        // same holds for the two builders below.
        return [=](c_server_to_client_event_list& list)
        {
            auto e = vx_make_owned<c_server_to_client_event_set_game_date>();
            e->value_a = day;
            e->value_b = month;
            e->value_c = 2040;
            list.push_back(std::move(e));
        };
    };
    const auto daylight = [](std::uint32_t minutes, float sunrise, float sunset)
    {
        return [=](c_server_to_client_event_list& list)
        {
            auto e = vx_make_owned<c_server_to_client_event_set_daylight_hours>();
            e->day_night_length = minutes;
            e->sunrise = sunrise;
            e->sunset = sunset;
            list.push_back(std::move(e));
        };
    };
    const auto time_of_day = [](std::uint32_t minute, std::uint32_t hour)
    {
        return [=](c_server_to_client_event_list& list)
        {
            auto e = vx_make_owned<c_server_to_client_event_set_time_of_day>();
            e->value_a = minute;
            e->value_b = hour;
            list.push_back(std::move(e));
        };
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Days and months count from 0, so (30, 11) is 31 December, and day 31 or month 12 is the
    // first value too high. The length of a day may be 1 to 1440 minutes, so 0 and 1441 lie just
    // outside. Month 2147483647 would overflow a signed int if 1 were added before the check.
    // Unlike a request by the hour, event 84 may say 24:00, the time a full fraction produces.
    const event_case cases[] = {
        {"85 on 31 December", date(30, 11), true},
        {"85 with month 12", date(3, 12), false},
        {"85 with month 2^31 - 1", date(3, 2147483647u), false},
        {"85 with day 31", date(31, 0), false},
        {"136 with a day of 0 minutes", daylight(0, 0.25f, 0.75f), false},
        {"136 with a day of 1441 minutes", daylight(1441, 0.25f, 0.75f), false},
        {"136 with sunrise not a number", daylight(60, nan, 0.75f), false},
        {"136 with sunset 1", daylight(60, 0.25f, 1.0f), false},
        {"84 at minute 60", time_of_day(60, 3), false},
        {"84 at hour 25", time_of_day(0, 25), false},
        {"84 at the end of the day", time_of_day(0, 24), true},
    };
    for (const event_case& test : cases)
    {
        SCOPED_TRACE(test.what);
        scene.clock.set_date(5, 6, 2033);
        scene.clock.set_time(30, 3);
        // apply_day_length() turns the setting into clock units at 3600 per minute: 60 minutes
        // give the 216000 compared below.
        game_settings_get().day_night_length = 60;
        scene.clock.apply_day_length();
        // A copy, so it can be compared with the log after the event has run.
        const std::string log_before = log.text();
        c_server_to_client_event_list list;
        test.add(list);
        apply(list);
        const bool changed = scene.clock.day != 5 || scene.clock.month != 6 ||
                             scene.clock.get_time().hour != 3 || scene.clock.day_length != 216000;
        EXPECT_EQ(changed, test.applied);
        // An ignored event must leave a trace in the log, and an accepted one must add nothing.
        EXPECT_EQ(log.text() != log_before, !test.applied);
    }
}

TEST_F(ClockRequests, DaylightHoursSetTheSettingsAndTheDayLength)
{
    c_server_to_client_event_list list;
    auto e = vx_make_owned<c_server_to_client_event_set_daylight_hours>();
    // The longest day allowed: 1440 * 3600 = 5184000 clock units.
    e->day_night_length = 1440;
    e->sunrise = 0.2f;
    e->sunset = 0.8f;
    list.push_back(std::move(e));
    apply(list);
    EXPECT_EQ(scene.clock.day_length, 5184000);
    // The event updates the settings as well as the clock. The sunrise and sunset fractions are
    // stored unchanged, so exact comparison of the floats works.
    EXPECT_EQ(game_settings_get().day_night_length, 1440u);
    EXPECT_EQ(game_settings_get().sunrise, 0.2f);
    EXPECT_EQ(game_settings_get().sunset, 0.8f);
}

} // namespace
