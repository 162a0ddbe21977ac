// The real server program with seed 12345 and an admin's client with a world: the admin's buoy
// floats beside the island, the admin's rogue wave reaches every joined client as one event 107,
// another player's requests are refused with a line each, the save shows the rising wave, the wave
// lifts the buoy, and a restarted server carries the wave on at its saved age.

#include "game/server_events/server_events_vehicles.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "server/events/testing/tests/world_client_end_to_end_server.h"
#include "world/scene/c_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace ocean_end_to_end
{

constexpr std::uint32_t request_get_vehicle_state = 39;
// The buoy is asked for its state this often (ticks).
constexpr std::uint32_t state_interval = 30;
const std::string refused_line = "only an admin may start or end a rogue wave or whirlpool";
// The server's tick period (ms) in place of 16. Unpaced, the world's client would fall ever further
// behind the ticks it applies one by one; at this period it keeps up, and the wave's 2,400 ticks
// take well under half the time.
constexpr std::uint32_t tick_ms = 6;

// A 107 as a client received it, with the tick of the update that carried it.
struct received_wave
{
    std::uint32_t tick = 0;
    float x = 0.0f;
    float z = 0.0f;
    std::uint32_t lifetime = 0;
    std::uint32_t state = 0;
    float magnitude = 0.0f;
    float scale = 0.0f;
    std::uint32_t base_time = 0;
    std::uint32_t type = 0;
};

received_wave wave_of(const c_server_to_client_event& event, std::uint32_t tick)
{
    const auto& e = static_cast<const c_server_to_client_event_spawn_rogue_wave&>(event);
    return {tick,
            e.origin[0].as<float>(),
            e.origin[1].as<float>(),
            e.value_a,
            e.value_b,
            e.value_c,
            e.value_d,
            e.value_e,
            e.value_f};
}

// Every 107 in the client's updates received and not yet consumed.
std::vector<received_wave> waves_in(c_server_test_client& client)
{
    std::vector<received_wave> waves;
    for (const auto& update : client.rings().server_updates)
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
        {
            if (event->type_id == c_server_to_client_event_spawn_rogue_wave::kind_id)
                waves.push_back(wave_of(*event, static_cast<std::uint32_t>(update->tick)));
        }
    }
    return waves;
}

// The waves a request started (rising): the joins' records of the calm sea are left out.
std::vector<received_wave> rising(const std::vector<received_wave>& waves)
{
    std::vector<received_wave> out;
    std::ranges::copy_if(waves, std::back_inserter(out), [](const received_wave& w) { return w.state == 0; });
    return out;
}

void queue_wave_request(c_server_test_client& connection, std::uint32_t type, const vx_vec3d& at,
                        float magnitude)
{
    connection.queue_requests(
        [type, at, magnitude](c_client_to_server_request_queue& requests)
        {
            if (type == 57)
            {
                requests.push(vx_make_owned<c_client_to_server_request_cancel_rogue_wave>());
                return;
            }
            auto request = vx_make_owned<c_client_to_server_request_spawn_rogue_wave>();
            request->position = at;
            request->magnitude = magnitude;
            requests.push(std::move(request));
        });
}

// The "ocean" element of a saved scene.
struct saved_ocean
{
    double magnitude = 0.0;
    double state = 0.0;
    double lifetime = 0.0;
    double base_time = 0.0;
    double ocean_time = 0.0;
    // Ticks since the start, in the ocean time's u32 arithmetic.
    [[nodiscard]] double age() const
    {
        return static_cast<std::uint32_t>(static_cast<std::uint32_t>(ocean_time) -
                                          static_cast<std::uint32_t>(base_time));
    }
};

saved_ocean ocean_of(const std::string& scene)
{
    const auto at = [&](const char* key) { return server_test::attribute_after(scene, 0, "ocean", key); };
    return {at("tsunami_magnitude"), at("tsunami_state"), at("tsunami_lifetime"), at("tsunami_base_time"),
            at("ocean_time")};
}

class ServerOceanEvent : public server_test::world_client_end_to_end_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    void SetUp() override
    {
        open_world("mv_server_ocean_", "");
        m_tick_ms = tick_ms;
        // A second admin without a world asks for the saves: its clock is the server's within a
        // tick or two, where the world's client may lag behind while it simulates.
        write_world_config({client->connection().player_id(), clerk.unpumped().player_id()});
        start();
        ASSERT_TRUE(client->connect(m_port, "Keeper", "Harbour"));
        on_update = [this](const c_server_to_client_event_list& events, std::uint32_t tick)
        {
            for (const vx_owned_ptr<c_server_to_client_event>& event : events)
            {
                if (event->type_id == c_server_to_client_event_spawn_rogue_wave::kind_id)
                    admin_waves.push_back(wave_of(*event, tick));
            }
        };
    }

    // The buoy's height on the client, once its state has come.
    std::optional<double> buoy_height()
    {
        const c_scene_vehicle* buoy = client->scene().vehicles.get_vehicle(spawned_vehicle(0));
        if (buoy == nullptr || buoy->bodies.empty() || client->applied(45) == 0)
            return std::nullopt;
        return buoy->bodies.at(0)->motion.target_transform.translation().y;
    }
    [[nodiscard]] vx_vec3d buoy_position()
    {
        return client->scene()
            .vehicles.get_vehicle(spawned_vehicle(0))
            ->bodies.at(0)
            ->motion.target_transform.translation();
    }
    // Asks for the buoy's state every 30 ticks; its heights, one per answer.
    void ask_for_buoy()
    {
        const std::uint32_t buoy_id = spawned_vehicle(0);
        if (buoy_id == 0 || client_tick() < m_last_ask + state_interval)
            return;
        m_last_ask = client_tick();
        client->connection().queue_requests([buoy_id](c_client_to_server_request_queue& requests)
                                            { queue_request_get_vehicle_state(requests, buoy_id); });
    }
    void note_buoy()
    {
        // The other player's connection stays alive beside the admin's.
        if (sailor != nullptr)
            sailor->pump();
        ask_for_buoy();
        if (client->applied(45) != m_answers_seen)
        {
            m_answers_seen = client->applied(45);
            if (const std::optional<double> y = buoy_height())
                heights.push_back({client_tick(), *y});
        }
    }
    bool pump_noting_buoy(const std::function<bool()>& done, std::chrono::milliseconds limit)
    {
        return client->pump_until(
            [&]
            {
                note_buoy();
                return done();
            },
            limit);
    }
    // Floating: the last five answers (two seconds) within half a metre, near the surface.
    [[nodiscard]] bool buoy_floats() const
    {
        if (heights.size() < 5)
            return false;
        const auto last = heights.end() - 5;
        const auto [low, high] = std::minmax_element(
            last, heights.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
        return high->second - low->second < 0.5 && std::fabs(high->second) < 3.0;
    }

    std::vector<received_wave> admin_waves;
    c_server_test_client* sailor = nullptr;
    server_test::background_client clerk;
    std::vector<std::pair<std::uint32_t, double>> heights;
    std::uint32_t m_last_ask = 0;
    std::uint32_t m_answers_seen = 0;
};

TEST_F(ServerOceanEvent, AnAdminsRogueWaveReachesEveryClientLiftsTheBuoyAndOutlivesARestart)
{
    // One wave thread.
    std::uint32_t wave_threads = 0;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(m_server->pid()) + "/task"))
    {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        wave_threads += name == "ocean_wave" ? 1 : 0;
    }
    EXPECT_EQ(wave_threads, 1u);

    // A second player, not an admin.
    join(clerk.unpumped(), "Clerk");
    clerk.start_pumping();
    c_server_test_client other;
    join(other, "Sailor");
    sailor = &other;

    // The admin's buoy in open water east of the island, until it floats.
    client->connection().queue_requests(
        [](c_client_to_server_request_queue& requests)
        {
            auto request = vx_make_owned<c_client_to_server_request_debug_spawn_vehicle>();
            request->transform.set_translation({230.0, 0.0, 40.0});
            request->file_path = vx_string("data/debris/buoy.xml");
            requests.push(std::move(request));
        });
    ASSERT_TRUE(pump_noting_buoy([&] { return buoy_floats(); }, std::chrono::seconds(60)))
        << heights.size() << " answers\n"
        << server_output();
    double resting = 0.0;
    for (auto it = heights.end() - 5; it != heights.end(); ++it)
        resting += it->second / 5.0;
    const vx_vec3d origin = buoy_position() + vx_vec3d{600.0, 0.0, 0.0};

    // The admin's wave of magnitude 3: scale 1, rising from 0, on every joined client.
    queue_wave_request(client->connection(), 56, origin, 3.0f);
    ASSERT_TRUE(pump_noting_buoy([&] { return !rising(admin_waves).empty(); }, world_answer_limit))
        << server_output();
    ASSERT_TRUE(other.pump_until([&] { return !rising(waves_in(other)).empty(); }, world_answer_limit));
    const received_wave first = rising(admin_waves).front();
    for (const received_wave& wave : {first, rising(waves_in(other)).front()})
    {
        EXPECT_FLOAT_EQ(wave.x, static_cast<float>(origin.x));
        EXPECT_FLOAT_EQ(wave.z, static_cast<float>(origin.z));
        EXPECT_EQ(wave.state, 0u);
        EXPECT_EQ(wave.magnitude, 0.0f);
        EXPECT_EQ(wave.scale, 1.0f);
        EXPECT_EQ(wave.lifetime, 18000u);
        EXPECT_EQ(wave.type, 0u);
        EXPECT_TRUE(wave.base_time == wave.tick || wave.base_time + 1 == wave.tick)
            << wave.base_time << " in the update of tick " << wave.tick;
    }
    const std::uint32_t base_time = first.base_time;

    // The other player's wave and cancel: a line each, nothing sent, nothing changed.
    queue_wave_request(other, 56, origin, 3.0f);
    queue_wave_request(other, 57, origin, 0.0f);
    ASSERT_TRUE(pump_noting_buoy([&] { return server_lines(refused_line) >= 2; }, world_answer_limit))
        << server_output();

    // The save 900 ticks after the request: half risen. A first save measures how many ticks a
    // save is taken after "?save" leaves.
    const auto saves_answered = [&]
    {
        return clerk.with([](c_server_test_client& c)
                          { return server_test::chat_count(c, "[Server]: Saving Game.."); });
    };
    const auto clerk_tick = [&] { return clerk.with([](c_server_test_client& c) { return last_tick(c); }); };
    const auto clerk_save = [&]
    {
        const std::size_t before = saves_answered();
        clerk.with([](c_server_test_client& c) { c.say("?save"); });
        return pump_noting_buoy([&] { return saves_answered() > before; }, world_answer_limit);
    };
    ASSERT_TRUE(pump_noting_buoy([&] { return clerk_tick() >= base_time + 780; }, std::chrono::seconds(60)));
    const std::uint32_t asked = clerk_tick();
    ASSERT_TRUE(clerk_save()) << server_output();
    const std::uint32_t save_delay = static_cast<std::uint32_t>(ocean_of(saved_scene()).ocean_time) - asked;
    ASSERT_LT(save_delay, 300u);
    ASSERT_TRUE(pump_noting_buoy([&] { return clerk_tick() + save_delay >= base_time + 900; },
                                 std::chrono::seconds(60)));
    ASSERT_TRUE(clerk_save()) << server_output();
    const std::string scene = saved_scene();
    const saved_ocean at_save = ocean_of(scene);
    // The server takes the save a few ticks after "?save" comes, more under load: it is aimed at
    // 900 and the wave's figures are checked at the age it holds (0.5 at 900).
    EXPECT_GE(at_save.age(), 895.0);
    EXPECT_LE(at_save.age(), 1100.0);
    EXPECT_NEAR(at_save.magnitude, at_save.age() / 1800.0, 0.01) << scene.substr(scene.find("<ocean"), 400);
    EXPECT_EQ(at_save.state, 0.0);
    EXPECT_EQ(at_save.lifetime, 18000.0);

    // The wave lifts the buoy 20 m within 40 s of the request.
    const auto lifted = [&]
    {
        return std::ranges::any_of(heights, [&](const auto& h)
                                   { return h.first <= base_time + 2400 && h.second >= resting + 20.0; });
    };
    ASSERT_TRUE(pump_noting_buoy([&] { return lifted() || client_tick() > base_time + 2400; },
                                 std::chrono::seconds(60)));
    double highest = resting;
    for (const auto& h : heights)
        highest = std::max(highest, h.first <= base_time + 2400 ? h.second : highest);
    EXPECT_TRUE(lifted()) << "rested at " << resting << ", highest " << highest;

    // Every client heard one wave: the other player's requests sent none.
    (void)other.pump_until([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(rising(admin_waves).size(), 1u);
    EXPECT_EQ(rising(waves_in(other)).size(), 1u);
    (void)server_output();
    EXPECT_EQ(server_lines(refused_line), 2u) << server_output();
    EXPECT_EQ(waves_in(other).size(), rising(waves_in(other)).size() + 1) << "the join's and the wave's";

    // A restart loads the save of tick 900 and runs the wave on from its age.
    sailor = nullptr;
    other.vanish();
    clerk.stop();
    clerk.unpumped().vanish();
    client.reset();
    stop();
    c_server_test_client keeper;
    write_world_config({keeper.player_id()});
    start();
    join(keeper, "Keeper");
    // Another player is admitted meanwhile and joins about 600 ticks after the load.
    c_server_test_client late;
    ASSERT_TRUE(late.connect(m_port, "Late", "Harbour"));
    ASSERT_TRUE(late.pump_until([&] { return late.admitted(); }, world_answer_limit));
    ASSERT_TRUE(keeper.pump_until(
        [&]
        {
            late.pump();
            return last_tick(keeper) + save_delay >= 600;
        },
        std::chrono::seconds(40)));
    late.join_when_admitted(true);
    ASSERT_TRUE(save(keeper)) << m_server->output();
    const std::string restarted = saved_scene();
    const saved_ocean after = ocean_of(restarted);
    // The clock starts again at the load and the wave ages on from its saved age: aimed at 600
    // ticks after the load (later under load, as the first save), the wave is older than saved by
    // just the ticks the clock ran (1500 and 0.833 for saves at 900 and 600).
    EXPECT_GE(after.ocean_time, 595.0) << "the first tick after the load is near 0";
    EXPECT_LE(after.ocean_time, 800.0) << "the first tick after the load is near 0";
    EXPECT_NEAR(after.age(), at_save.age() + after.ocean_time, 1.0)
        << restarted.substr(restarted.find("<ocean"), 400);
    EXPECT_NEAR(after.magnitude, after.age() / 1800.0, 0.01);

    // The player joining then hears the wave at that age.
    ASSERT_TRUE(late.pump_until([&] { return !rising(waves_in(late)).empty(); }, world_answer_limit));
    const received_wave joined = rising(waves_in(late)).front();
    // Its join lands some ticks after the save: the age it hears is the save's plus those.
    EXPECT_EQ(joined.base_time, static_cast<std::uint32_t>(after.base_time));
    const double join_ticks = static_cast<double>(joined.tick) - after.ocean_time;
    EXPECT_NEAR(static_cast<double>(joined.tick - joined.base_time) - join_ticks, after.age(), 2.0)
        << "joined at tick " << joined.tick;

    // SIGINT ends the server with status 0.
    m_server->signal(SIGINT);
    EXPECT_EQ(m_server->wait_exit(start_limit), 0) << m_server->output();
    m_server.reset();
}

} // namespace ocean_end_to_end
