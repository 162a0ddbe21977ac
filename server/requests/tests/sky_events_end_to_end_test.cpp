// The sky's natural events on the real server over the protocol, timed in the server's own ticks
// (60 a second of game time; the ticks run every 2 ms of the wall's): an admin's meteor shower
// strikes every client within 40 s of game time and leaves no meteor in the save; an admin's storm
// (weather stepping off, rain 1, lightning asked for) strikes lightning within 60 s and the save
// keeps the rain. The server runs with "+test_no_season": in the winter holiday the world snows and
// a storm strikes no lightning.

#include "server/requests/tests/sky_end_to_end_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>

namespace
{

using server_test::received;
using server_test::received_with_ticks;

constexpr std::chrono::milliseconds sky_events_answer_limit{20000};
constexpr std::uint32_t sky_ticks_per_second = 60;
// Game time paced eight times faster than the wall's; a loaded machine stretches the wall's time,
// never the ticks counted.
constexpr std::uint32_t sky_fast_tick_ms = 2;

class ServerSkyEvents : public server_test::sky_end_to_end_server
{
protected:
    ServerSkyEvents() : sky_end_to_end_server(sky_events_answer_limit)
    {
        m_tick_ms = sky_fast_tick_ms;
        m_extra_arguments.emplace_back("+test_no_season");
    }

    // Game time: the release build when one is named.
    [[nodiscard]] const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    // A configuration as a new file has it: storms bring lightning.
    void SetUp() override
    {
        open_sky_folder("mv_server_sky_events_");
        set_config_switch("lightning", true);
    }

    void start_pair(c_server_test_client& admin, c_server_test_client& plain)
    {
        start();
        m_admin = &admin;
        m_plain = &plain;
        join(admin, "Keeper");
        join(plain, "Diver");
        ASSERT_TRUE(pump_all([&] { return admin.own_character() != 0 && plain.own_character() != 0; }));
    }
    // Pumps both clients until `done()` holds or `ticks` of the server's ticks passed since `from`
    // (as the admin heard them); the wall's limit only stops a server that no longer ticks.
    bool pump_until_tick(std::uint32_t from, std::uint32_t ticks, const std::function<bool()>& done)
    {
        const std::chrono::milliseconds wall{ticks * 1000u / sky_ticks_per_second * 3u};
        (void)pump_all_for([&] { return done() || heard_tick(*m_admin) > from + ticks; }, wall + m_limit);
        return done();
    }
};

// The last tick by which the client had received `count` events of a kind; 0 when it has fewer.
template <typename Event>
std::uint32_t sky_tick_of_event(c_server_test_client& client, std::size_t count)
{
    const auto events = received_with_ticks<Event>(client);
    return events.size() >= count ? events[count - 1].tick : 0;
}

TEST_F(ServerSkyEvents, AMeteorShowerStrikesEveryClientWithinFortySecondsAndLeavesNoMeteor)
{
    c_server_test_client admin(m_admin_key);
    c_server_test_client plain;
    start_pair(admin, plain);

    send<c_client_to_server_request_spawn_meteor>(admin,
                                                  [](auto& r)
                                                  {
                                                      r.position = {1000.0, 0.0, 1000.0};
                                                      r.magnitude = 0.5f;
                                                  });
    ASSERT_TRUE(both_received<c_server_to_client_event_spawn_meteor>(6));
    const std::uint32_t spawned = sky_tick_of_event<c_server_to_client_event_spawn_meteor>(admin, 1);

    // Five seconds on, all six still fly.
    ASSERT_TRUE(pump_until_tick(spawned, 5 * sky_ticks_per_second,
                                [&] { return heard_tick(admin) >= spawned + 5 * sky_ticks_per_second; }));
    EXPECT_EQ(server_test::saved_meteors(saved_scene()), 6u);

    // Within 40 s each client hears six impacts: the same six, one of them the main meteor's.
    const auto six_impacts = [&]
    {
        return received<c_server_to_client_event_meteor_impact>(admin).size() >= 6 &&
               received<c_server_to_client_event_meteor_impact>(plain).size() >= 6;
    };
    ASSERT_TRUE(pump_until_tick(spawned, 40 * sky_ticks_per_second, six_impacts))
        << "impacts heard: " << received<c_server_to_client_event_meteor_impact>(admin).size() << " and "
        << received<c_server_to_client_event_meteor_impact>(plain).size() << " by tick " << heard_tick(admin)
        << " (the meteors spawned at tick " << spawned << ")";
    for (c_server_test_client* client : {&admin, &plain})
        EXPECT_LE(sky_tick_of_event<c_server_to_client_event_meteor_impact>(*client, 6),
                  spawned + 40 * sky_ticks_per_second);
    RecordProperty(
        "last_impact_after_ticks",
        static_cast<int>(sky_tick_of_event<c_server_to_client_event_meteor_impact>(admin, 6) - spawned));
    const auto a = received<c_server_to_client_event_meteor_impact>(admin);
    const auto b = received<c_server_to_client_event_meteor_impact>(plain);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_EQ(a[i]->position, b[i]->position) << i;
        EXPECT_EQ(a[i]->size, b[i]->size) << i;
        EXPECT_EQ(a[i]->flag, b[i]->flag) << i;
        EXPECT_TRUE(std::isfinite(a[i]->position.y)) << i;
    }
    EXPECT_EQ(std::count_if(a.begin(), a.end(), [](const auto* impact) { return impact->flag; }), 1);
    EXPECT_EQ(server_test::saved_meteors(saved_scene()), 0u);
}

TEST_F(ServerSkyEvents, AStormStrikesLightningWithinAMinuteAndTheSaveKeepsTheRain)
{
    c_server_test_client admin(m_admin_key);
    c_server_test_client plain;
    start_pair(admin, plain);

    const std::size_t steppings = received<c_server_to_client_event_set_weather_stepping>(plain).size();
    send<c_client_to_server_request_set_weather_stepping>(admin, [](auto& r) { r.stepping = false; });
    ASSERT_TRUE(both_received<c_server_to_client_event_set_weather_stepping>(steppings + 1));
    EXPECT_FALSE(received<c_server_to_client_event_set_weather_stepping>(admin).back()->stepping);
    EXPECT_FALSE(received<c_server_to_client_event_set_weather_stepping>(plain).back()->stepping);

    send<c_client_to_server_request_set_weather_parameters>(admin,
                                                            [](auto& r)
                                                            {
                                                                r.value_a = 1.0f;
                                                                r.value_b = 0.0f;
                                                                r.value_c = 0.0f;
                                                            });
    send<c_client_to_server_request_strike_lightning>(admin, [](auto&) {});
    pump_for(std::chrono::milliseconds(100));
    const std::uint32_t asked = heard_tick(admin);
    const auto struck = [&]
    {
        return !received<c_server_to_client_event_strike_lightning>(admin).empty() &&
               !received<c_server_to_client_event_strike_lightning>(plain).empty();
    };
    ASSERT_TRUE(pump_until_tick(asked, 60 * sky_ticks_per_second, struck))
        << "no lightning by tick " << heard_tick(admin) << " (asked at tick " << asked << ")";
    RecordProperty(
        "lightning_after_ticks",
        static_cast<int>(sky_tick_of_event<c_server_to_client_event_strike_lightning>(admin, 1) - asked));
    for (c_server_test_client* client : {&admin, &plain})
    {
        EXPECT_LE(sky_tick_of_event<c_server_to_client_event_strike_lightning>(*client, 1),
                  asked + 60 * sky_ticks_per_second);
        EXPECT_TRUE(vx_vec3_is_finite(
            received<c_server_to_client_event_strike_lightning>(*client).front()->position));
    }
    EXPECT_EQ(server_test::attribute_after(saved_scene(), 0, "weather", "override_rain_factor"), 1.0);
}

} // namespace
