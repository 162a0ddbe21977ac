// The real server program with seed 12345, "override_weather" and "vehicle_damage" on, and an
// admin's client with a world: the join carries the weather's overrides, the admin's overrides
// reach every client and the save, one that is not a number is refused with a line, the client's
// natural weather is bit for bit the one our images give for the save's seed and clock, and the
// admin's tornado grows, is saved, survives a restart with the overrides and goes when ended.

#include "engine/core/vx_fair_mutex.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "server/events/testing/tests/world_client_end_to_end_server.h"
#include "settings/c_game_settings.h"
#include "world/environment/c_scene_weather.h"
#include "world/environment/c_world_clock.h"
#include "world/scene/c_scene.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace weather_end_to_end
{

const std::string nan_line = "Dropped a weather override of peer";
const std::string ray_line = "only the server's own client casts damage rays";

// Event 87 as received.
struct received_parameters
{
    float rain = 0.0f;
    float fog = 0.0f;
    float wind = 0.0f;
};

// What the client's weather was after the tick of an update.
struct client_weather
{
    std::int32_t total_ticks = 0;
    std::int32_t tick = 0;
    std::int32_t month = 0;
    std::int32_t day_length = 0;
    float phase = 0.0f;
    float seasonal = 0.0f;
    float daily = 0.0f;
};

void count_events(const c_server_to_client_event_list& events, std::uint32_t type, std::uint32_t& count)
{
    for (const vx_owned_ptr<c_server_to_client_event>& event : events)
        count += event->type_id == type ? 1 : 0;
}

std::vector<received_parameters> parameters_in(c_server_test_client& connection)
{
    std::vector<received_parameters> found;
    for (const auto& update : connection.rings().server_updates)
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
        {
            if (event->type_id != c_server_to_client_event_set_weather_parameters::kind_id)
                continue;
            const auto& e = static_cast<const c_server_to_client_event_set_weather_parameters&>(*event);
            found.push_back({e.value_a, e.value_b, e.value_c});
        }
    }
    return found;
}

std::uint32_t events_in(c_server_test_client& connection, std::uint32_t type)
{
    std::uint32_t count = 0;
    for (const auto& update : connection.rings().server_updates)
        count_events(update->events, type, count);
    return count;
}

bool bits_equal(float a, float b)
{
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

class ServerWeather : public server_test::world_client_end_to_end_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    void SetUp() override
    {
        open_world("mv_server_weather_", "override_weather=\"true\" vehicle_damage=\"true\"");
        write_world_config({client->connection().player_id(), clerk.unpumped().player_id()});
        start();
        ASSERT_TRUE(client->connect(m_port, "Keeper", "Harbour"));
        on_update = [this](const c_server_to_client_event_list& events, std::uint32_t tick)
        {
            // The state now is the one the last update's tick left.
            c_scene& scene = client->scene();
            history[m_previous_tick] = {scene.clock.total_ticks,   scene.clock.tick,
                                        scene.clock.month,         scene.clock.day_length,
                                        scene.weather.phase,       scene.weather.seasonal_factor,
                                        scene.weather.daily_factor};
            m_previous_tick = tick;
            for (const vx_owned_ptr<c_server_to_client_event>& event : events)
            {
                if (event->type_id == c_server_to_client_event_set_weather_parameters::kind_id)
                {
                    const auto& e =
                        static_cast<const c_server_to_client_event_set_weather_parameters&>(*event);
                    admin_parameters.push_back({e.value_a, e.value_b, e.value_c});
                }
            }
            count_events(events, c_server_to_client_event_set_wind_direction::kind_id, wind_directions);
            count_events(events, c_server_to_client_event_set_wind_direction_stepping::kind_id,
                         wind_steppings);
            const std::uint32_t before = tornadoes;
            count_events(events, c_server_to_client_event_spawn_tornado::kind_id, tornadoes);
            if (tornadoes != before)
                spawned_tick = tick;
        };
    }

    void queue_override(c_server_test_client& connection, float rain, float fog, float wind)
    {
        connection.queue_requests(
            [=](c_client_to_server_request_queue& requests)
            {
                auto request = vx_make_owned<c_client_to_server_request_set_weather_parameters>();
                request->value_a = rain;
                request->value_b = fog;
                request->value_c = wind;
                requests.push(std::move(request));
            });
    }
    // The clerk's view of the server's tick, and a save through it once the server has passed
    // `tick` (the save's delay measured by a first one).
    std::uint32_t clerk_tick()
    {
        return clerk.with([](c_server_test_client& c) { return last_tick(c); });
    }
    bool clerk_save()
    {
        const auto answered = [&]
        {
            return clerk.with([](c_server_test_client& c)
                              { return server_test::chat_count(c, "[Server]: Saving Game.."); });
        };
        const std::size_t before = answered();
        clerk.with([](c_server_test_client& c) { c.say("?save"); });
        return pump_until([&] { return answered() > before; });
    }

    std::map<std::uint32_t, client_weather> history;
    std::vector<received_parameters> admin_parameters;
    std::uint32_t wind_directions = 0;
    std::uint32_t wind_steppings = 0;
    std::uint32_t tornadoes = 0;
    std::uint32_t spawned_tick = 0;
    std::uint32_t m_previous_tick = 0;
    server_test::background_client clerk;
};

TEST_F(ServerWeather, OverridesSamplesAndATornadoAgreeBetweenServerSaveAndClients)
{
    // Our images load: no line about them.
    ASSERT_TRUE(pump_until([&] { return !admin_parameters.empty() && wind_steppings > 0; }))
        << server_output();
    EXPECT_EQ(server_output().find("eather image"), std::string::npos) << server_output();
    EXPECT_EQ(server_output().find("weather_1"), std::string::npos) << server_output();
    EXPECT_EQ(server_output().find("weather_2"), std::string::npos) << server_output();
    // The join: 87 of the calm overrides, 134 and 135.
    EXPECT_EQ(admin_parameters.front().rain, 0.0f);
    EXPECT_EQ(admin_parameters.front().fog, 0.0f);
    EXPECT_EQ(admin_parameters.front().wind, 0.0f);
    EXPECT_GE(wind_directions, 1u);
    EXPECT_EQ(wind_steppings, 1u);
    // 90 and 135 told the client the server's weather and wind do not step on their own.
    EXPECT_TRUE(game_settings_get().override_weather);

    join(clerk.unpumped(), "Clerk");
    clerk.start_pumping();
    c_server_test_client sailor;
    join(sailor, "Sailor");

    // The admin's overrides, each clamped, to every client.
    queue_override(client->connection(), 5.0f, -1.0f, 0.5f);
    const auto overridden = [](const received_parameters& p) { return p.rain != 0.0f || p.wind != 0.0f; };
    ASSERT_TRUE(pump_until(
        [&]
        {
            sailor.pump();
            return overridden(admin_parameters.back()) && overridden(parameters_in(sailor).back());
        }))
        << server_output();
    for (const received_parameters& p : {admin_parameters.back(), parameters_in(sailor).back()})
    {
        EXPECT_EQ(p.rain, 1.0f);
        EXPECT_EQ(p.fog, 0.0f);
        EXPECT_EQ(p.wind, 0.5f);
    }
    ASSERT_TRUE(clerk_save()) << server_output();
    std::string scene = saved_scene();
    EXPECT_EQ(server_test::attribute_after(scene, 0, "weather", "override_rain_factor"), 1.0);
    EXPECT_EQ(server_test::attribute_after(scene, 0, "weather", "override_wind_factor"), 0.5);
    EXPECT_TRUE(std::isnan(server_test::attribute_after(scene, 0, "weather", "override_fog_factor")));

    // The client's natural weather at the save's tick, bit for bit from our images, the save's
    // seed and the client's clock.
    const auto save_tick =
        static_cast<std::uint32_t>(server_test::attribute_after(scene, 0, "ocean", "ocean_time"));
    ASSERT_TRUE(pump_until([&] { return history.contains(save_tick); }));
    const client_weather& at_save = history.at(save_tick);
    EXPECT_EQ(client->scene().clock.world_seed, world_seed);
    EXPECT_EQ(static_cast<double>(static_cast<std::uint32_t>(at_save.total_ticks)),
              server_test::attribute_after(scene, 0, "game_data", "weather"));
    c_scene_weather built;
    vx_fair_mutex file_lock;
    std::string error;
    ASSERT_TRUE(built.load_noise_images(file_lock, error)) << error;
    c_world_clock clock;
    clock.world_seed = static_cast<std::uint32_t>(server_test::attribute_after(scene, 0, "tiles", "seed"));
    EXPECT_EQ(clock.world_seed, world_seed);
    clock.total_ticks = at_save.total_ticks;
    clock.tick = at_save.tick;
    clock.month = at_save.month;
    clock.day_length = at_save.day_length;
    weather_tick_context context;
    context.clock = &clock;
    built.tick(context);
    for (const auto& [x, z] : {std::pair{0.0f, 0.0f}, {20000.0f, -35000.0f}, {-70000.0f, 90000.0f}})
    {
        SCOPED_TRACE(x);
        weather_sample theirs;
        client->scene().weather.sample_noise(theirs, x, z, at_save.phase, at_save.seasonal, at_save.daily);
        weather_sample ours;
        built.sample_noise(ours, x, z, built.phase, built.seasonal_factor, built.daily_factor);
        EXPECT_TRUE(bits_equal(theirs.rain, ours.rain)) << theirs.rain << " " << ours.rain;
        EXPECT_TRUE(bits_equal(theirs.fog, ours.fog)) << theirs.fog << " " << ours.fog;
        EXPECT_TRUE(bits_equal(theirs.wind_direction, ours.wind_direction));
        EXPECT_TRUE(bits_equal(theirs.wind_strength, ours.wind_strength));
    }

    // An override that is not a number: one line, no event.
    const std::size_t before_nan = admin_parameters.size();
    queue_override(client->connection(), std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f);
    ASSERT_TRUE(pump_until([&] { return server_lines(nan_line) >= 1; })) << server_output();
    const std::uint32_t line_tick = client_tick();
    ASSERT_TRUE(pump_to_tick(line_tick + 30));
    (void)server_output();
    EXPECT_EQ(server_lines(nan_line), 1u) << server_output();
    EXPECT_EQ(admin_parameters.size(), before_nan);

    // The admin's tornado, 1500 m south of the island, to every client.
    client->connection().queue_requests(
        [](c_client_to_server_request_queue& requests)
        {
            auto request = vx_make_owned<c_client_to_server_request_spawn_tornado>();
            request->position = {0.0, 0.0, -1500.0};
            requests.push(std::move(request));
        });
    ASSERT_TRUE(pump_until(
        [&]
        {
            sailor.pump();
            return tornadoes == 1 && events_in(sailor, c_server_to_client_event_spawn_tornado::kind_id) == 1;
        }))
        << server_output();
    const std::uint32_t spawned = spawned_tick;

    // The other player's damage ray is refused with a line.
    sailor.queue_requests(
        [](c_client_to_server_request_queue& requests)
        {
            auto request = vx_make_owned<c_client_to_server_request_damage_raycast>();
            request->start = {0.0, 10.0, -1500.0};
            request->end = {0.0, 0.0, -1500.0};
            request->amount = 1.0f;
            requests.push(std::move(request));
        });

    // 600 ticks later the save holds it, growing.
    ASSERT_TRUE(clerk_save()) << server_output();
    const std::uint32_t save_delay =
        static_cast<std::uint32_t>(server_test::attribute_after(saved_scene(), 0, "ocean", "ocean_time")) -
        clerk_tick();
    ASSERT_TRUE(pump_until([&] { return clerk_tick() + save_delay >= spawned + 600; }));
    ASSERT_TRUE(clerk_save()) << server_output();
    scene = saved_scene();
    const std::size_t tornado = scene.find("<tornado ");
    ASSERT_NE(tornado, std::string::npos) << scene;
    EXPECT_EQ(server_test::attribute_after(scene, tornado, "top_pos", "y"), 750.0)
        << scene.substr(tornado, 600);
    // The server takes the save some ticks after "?save" comes, more under load: it is aimed at
    // 600 ticks and the figures are checked at the age it holds (base 449 and 0.3 at 600). The base
    // sinks half a metre a tick until some 1,450 ticks, so any age up to 1,400 reads the same way.
    const double age = server_test::attribute_after(scene, 0, "ocean", "ocean_time") - spawned_tick;
    EXPECT_GE(age, 595.0);
    EXPECT_LE(age, 1400.0);
    EXPECT_NEAR(server_test::attribute_after(scene, tornado, "base_pos", "y"), 749.0 - 0.5 * age, 1.0);
    EXPECT_NEAR(server_test::attribute_after(scene, tornado, "tornado", "active_factor"), age / 2000.0,
                0.002);
    EXPECT_EQ(server_test::attribute_after(scene, tornado, "tornado", "lifespan"), 180.0);
    EXPECT_NE(scene.substr(tornado, scene.find('>', tornado) - tornado).find("is_active=\"true\""),
              std::string::npos);
    EXPECT_EQ(scene.find("<tornado ", tornado + 1), std::string::npos) << "one tornado";
    // The other player's ray leaves with its next pump: the line comes when the server took it.
    EXPECT_TRUE(sailor.pump_until([&] { return server_lines(ray_line) >= 1; }, world_answer_limit))
        << server_output();
    (void)sailor.pump_until([] { return false; }, std::chrono::milliseconds(200));
    (void)server_output();
    EXPECT_EQ(server_lines(ray_line), 1u) << server_output();
    EXPECT_EQ(server_output().find("Dropped a damage ray of peer 0"), std::string::npos) << server_output();

    // A restart keeps the tornado and the overrides; the end removes it 2000 ticks later.
    sailor.vanish();
    clerk.stop();
    clerk.unpumped().vanish();
    client.reset();
    stop();
    // No client with a world from here on: the server runs its ticks back to back, and the 2000
    // ticks of the tornado's end are waited for in its ticks.
    m_unpaced_ticks = true;
    c_server_test_client keeper;
    write_world_config({keeper.player_id()});
    start();
    join(keeper, "Keeper");
    ASSERT_TRUE(save(keeper)) << m_server->output();
    scene = saved_scene();
    EXPECT_NE(scene.find("<tornado "), std::string::npos) << scene;
    EXPECT_EQ(server_test::attribute_after(scene, 0, "weather", "override_rain_factor"), 1.0);
    EXPECT_EQ(server_test::attribute_after(scene, 0, "weather", "override_wind_factor"), 0.5);
    keeper.queue_requests([](c_client_to_server_request_queue& requests)
                          { requests.push(vx_make_owned<c_client_to_server_request_despawn_tornado>()); });
    ASSERT_TRUE(keeper.pump_until(
        [&] { return events_in(keeper, c_server_to_client_event_despawn_tornado::kind_id) == 1; },
        world_answer_limit));
    std::uint32_t ended = 0;
    for (const auto& update : keeper.rings().server_updates)
    {
        std::uint32_t count = 0;
        count_events(update->events, c_server_to_client_event_despawn_tornado::kind_id, count);
        if (count != 0)
            ended = static_cast<std::uint32_t>(update->tick);
    }
    ASSERT_TRUE(
        keeper.pump_until([&] { return last_tick(keeper) >= ended + 2000; }, std::chrono::seconds(60)));
    ASSERT_TRUE(save(keeper)) << m_server->output();
    scene = saved_scene();
    EXPECT_EQ(scene.find("<tornado "), std::string::npos) << scene.substr(scene.find("<weather"), 600);
}

} // namespace weather_end_to_end
