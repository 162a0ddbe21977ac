// The real server program: what players leave behind and do to each other. Characters of players
// who left are kept up to the configured number, also across a restart; a player is carried only
// while down and within reach, and its carrier cannot seat it; a seat holds one.

#include "engine/core/tests/file_text.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "server/requests/c_request_relays.h"
#include "server/requests/client_request_table.h"
#include "server/requests/tests/saved_scene_text.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{

constexpr std::chrono::milliseconds consent_answer_limit{30000};
constexpr const char* consent_scene_file = "saves/autosave_server/scene.xml";

template <typename Event>
std::size_t received_count(c_server_test_client& client)
{
    std::size_t found = 0;
    for (const auto& update : client.rings().server_updates)
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
            found += event->type_id == Event::kind_id ? 1 : 0;
    }
    return found;
}

// The position of the client's own character as it was added.
std::optional<vx_vec3d> added_position(c_server_test_client& client)
{
    std::optional<vx_vec3d> found;
    const std::uint32_t own = client.own_character();
    server_test::for_each_added_object(client,
                                       [&](std::uint32_t id, const c_object_record& record)
                                       {
                                           if (id == own && own != 0)
                                               found = record.position();
                                       });
    return found;
}

class ServerPlayerConsent : public server_test::vehicle_end_to_end_server
{
protected:
    ServerPlayerConsent() : vehicle_end_to_end_server(consent_answer_limit) {}

    void SetUp() override
    {
        open_folder("mv_server_player_consent_");
        m_admin_key = m_folder + "keeper.key";
        write_config(c_server_test_client(m_admin_key).player_id());
    }

    // Sets a number attribute of the configuration's root (the server writes the file back at its
    // start, so it is looked for wherever it stands).
    void set_config_number(const char* key, std::uint32_t value)
    {
        const std::string path = m_folder + "server_config.xml";
        std::string text =
            std::regex_replace(file_text(path), std::regex(std::string(" ") + key + "=\"[0-9]*\""), "");
        const std::string root = "<server_data";
        text.insert(text.find(root) + root.size(),
                    std::string(" ") + key + "=\"" + std::to_string(value) + "\"");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }

    bool pump_all(std::initializer_list<c_server_test_client*> clients, const std::function<bool()>& done,
                  const std::function<void()>& each = {})
    {
        const auto end = std::chrono::steady_clock::now() + consent_answer_limit;
        while (std::chrono::steady_clock::now() < end)
        {
            if (each)
                each();
            for (c_server_test_client* client : clients)
                client->pump();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
        }
        return done();
    }

    // Saves through the admin and gives the scene's text.
    std::string saved_scene(c_server_test_client& admin)
    {
        EXPECT_TRUE(save(admin)) << m_server->output();
        return file_text(m_folder + consent_scene_file);
    }

    std::string m_admin_key;
};

// Player characters of the save whose name begins with `prefix`.
std::size_t saved_players_named(const std::string& scene, const std::string& prefix)
{
    return count_of(scene, " network_name=\"" + prefix);
}

TEST_F(ServerPlayerConsent, OfflineCharactersKeptUpToTheLimitAlsoAfterARestart)
{
    constexpr std::uint32_t limit = 3;
    constexpr int visitors = 8;
    set_config_number("offline_characters", limit);
    start();
    for (int n = 0; n < visitors; ++n)
    {
        SCOPED_TRACE("visitor " + std::to_string(n));
        c_server_test_client visitor(m_folder + "visitor_" + std::to_string(n) + ".key");
        join(visitor, ("Visitor" + std::to_string(n)).c_str());
        ASSERT_TRUE(visitor.pump_until([&] { return visitor.own_character() != 0; }, consent_answer_limit))
            << m_server->output();
    }
    auto admin = std::make_unique<c_server_test_client>(m_admin_key);
    join(*admin, "Keeper");
    ASSERT_TRUE(m_server->wait_for_output("characters of players not connected", consent_answer_limit))
        << m_server->output();
    std::string scene = saved_scene(*admin);
    EXPECT_EQ(saved_players_named(scene, "Visitor"), limit) << m_server->output();
    // The newest stay: the first visitors went.
    EXPECT_EQ(count_of(scene, " network_name=\"Visitor0\""), 0u);
    EXPECT_EQ(count_of(scene, " network_name=\"Visitor7\""), 1u);
    EXPECT_GE(count_of(m_server->output(), "[WARNING] Offline character "), 1u) << m_server->output();

    // A smaller limit at the restart: the saved characters over it go at the load, with one line.
    admin.reset();
    stop();
    set_config_number("offline_characters", 1);
    start();
    EXPECT_EQ(count_of(m_server->output(), "saved characters of players not connected despawned"), 1u)
        << m_server->output();
    c_server_test_client again(m_admin_key);
    join(again, "Keeper");
    ASSERT_TRUE(again.pump_until([&] { return again.own_character() != 0; }, consent_answer_limit));
    scene = saved_scene(again);
    EXPECT_LE(saved_players_named(scene, "Visitor"), 1u) << m_server->output();
    EXPECT_EQ(count_of(m_server->output(), "[ERROR]"), 0u) << m_server->output();
}

// Keeper (the admin) spawns a crew barge; Cook sits in its seat and Diver cannot sit there too.
// Diver cannot carry Keeper while Keeper is healthy, nor while down and 20 m away; once beside
// Keeper it can, and it cannot then unseat or seat the carried player.
TEST_F(ServerPlayerConsent, CarryNeedsADownPlayerInReachAndASeatHoldsOne)
{
    start();
    c_server_test_client keeper(m_admin_key);
    c_server_test_client diver;
    c_server_test_client cook;
    join(keeper, "Keeper");
    join(diver, "Diver");
    join(cook, "Cook");
    const auto all = {&keeper, &diver, &cook};
    ASSERT_TRUE(pump_all(
        all, [&]
        { return keeper.own_character() != 0 && diver.own_character() != 0 && cook.own_character() != 0; }))
        << m_server->output();
    std::optional<vx_vec3d> spawn;
    ASSERT_TRUE(
        diver.pump_until([&] { return (spawn = added_position(diver)).has_value(); }, consent_answer_limit));
    const std::uint32_t keeper_id = keeper.own_character();
    const std::uint32_t diver_id = diver.own_character();
    const std::uint32_t cook_id = cook.own_character();

    // ---- a seat holds one
    keeper.queue_requests(
        [&](c_client_to_server_request_queue& requests)
        {
            auto request = vx_make_owned<c_client_to_server_request_debug_spawn_vehicle>();
            request->transform.set_translation(*spawn + vx_vec3d(0.0, 2.0, 30.0));
            request->file_path = vx_string("data/debris/crew_barge.xml");
            requests.push(std::move(request));
        });
    ASSERT_TRUE(all_added(keeper, 1)) << m_server->output();
    const std::uint32_t barge = spawned_id(0);
    // Loaded once its state answers.
    auto asked = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    ASSERT_TRUE(pump_all(
        all, [&] { return received_count<c_server_to_client_event_sync_vehicle_physics>(keeper) > 0; },
        [&]
        {
            if (std::chrono::steady_clock::now() - asked < std::chrono::milliseconds(250))
                return;
            asked = std::chrono::steady_clock::now();
            keeper.queue_requests(
                [=](c_client_to_server_request_queue& requests)
                {
                    auto request = vx_make_owned<c_client_to_server_request_get_vehicle_state>();
                    request->vehicle_id = barge;
                    requests.push(std::move(request));
                });
        }))
        << m_server->output();
    const auto sit = [&](c_server_test_client& client, std::uint32_t character)
    {
        client.queue_requests(
            [=](c_client_to_server_request_queue& requests)
            {
                auto seat = vx_make_owned<c_client_to_server_request_attach_character_to_seat>();
                seat->vehicle_id = character;
                seat->body_index = barge;
                seat->voxel = {0, 2, -4};
                requests.push(std::move(seat));
            });
    };
    sit(cook, cook_id);
    ASSERT_TRUE(pump_all(
        all, [&] { return received_count<c_server_to_client_event_attach_character_to_seat>(keeper) == 1; }))
        << m_server->output();
    sit(diver, diver_id);
    ASSERT_TRUE(pump_all(all, [&] { return count_of(m_server->output(), "the seat is occupied") > 0; }))
        << m_server->output();
    pump_for(keeper, std::chrono::milliseconds(300));
    EXPECT_EQ(received_count<c_server_to_client_event_attach_character_to_seat>(keeper), 1u);

    // ---- carrying
    const auto carry = [&]
    {
        diver.queue_requests(
            [=](c_client_to_server_request_queue& requests)
            {
                auto request = vx_make_owned<c_client_to_server_request_attach_character_to_character>();
                request->character_id = diver_id;
                request->target_id = keeper_id;
                requests.push(std::move(request));
            });
    };
    const auto carried = [&]
    { return received_count<c_server_to_client_event_attach_character_to_character>(cook); };
    carry();
    ASSERT_TRUE(pump_all(
        all, [&] { return count_of(m_server->output(), "the player to carry is not incapacitated") > 0; }))
        << m_server->output();

    // Keeper stands 20 m off and goes down.
    const vx_vec3d away = *spawn + vx_vec3d(20.0, 0.0, 0.0);
    const vx_vec3d beside = *spawn + vx_vec3d(19.5, 0.0, 0.0);
    server_test::queue_teleport(keeper, away);
    keeper.queue_requests(
        [](c_client_to_server_request_queue& requests)
        {
            auto damage = vx_make_owned<c_client_to_server_request_damage_player>();
            damage->amount = 100.0f;
            requests.push(std::move(damage));
        });
    auto next_claim = std::chrono::steady_clock::now();
    const auto claim = [&](bool diver_beside)
    {
        if (std::chrono::steady_clock::now() < next_claim)
            return;
        next_claim = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
        server_test::queue_position_claim(keeper, away);
        server_test::queue_position_claim(diver, diver_beside ? beside : *spawn);
    };
    const auto settled = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    (void)pump_all(
        all, [&] { return std::chrono::steady_clock::now() >= settled; }, [&] { claim(false); });
    carry();
    ASSERT_TRUE(pump_all(
        all, [&] { return count_of(m_server->output(), "the character to carry is out of reach") > 0; },
        [&] { claim(false); }))
        << m_server->output();
    EXPECT_EQ(carried(), 0u);

    // Diver walks over and tries again until it holds Keeper.
    auto next_carry = std::chrono::steady_clock::now();
    ASSERT_TRUE(pump_all(
        all, [&] { return carried() > 0; },
        [&]
        {
            claim(true);
            if (std::chrono::steady_clock::now() >= next_carry)
            {
                carry();
                next_carry = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
            }
        }))
        << m_server->output();

    // The server's record holds the carry (the save is taken after the world applied it).
    const std::string scene = saved_scene(keeper);
    const std::size_t diver_at = scene.find(" network_name=\"Diver\"");
    ASSERT_NE(diver_at, std::string::npos);
    EXPECT_EQ(server_test::attribute_after(scene, diver_at, "attachment_carrying_object", "scene_object_id"),
              keeper_id);
    // The carrier cannot seat or unseat the carried player.
    sit(diver, keeper_id);
    ASSERT_TRUE(pump_all(all, [&]
                         { return count_of(m_server->output(), "it names another player's character") > 0; }))
        << m_server->output();
    EXPECT_EQ(count_of(m_server->output(), "[ERROR]"), 0u) << m_server->output();
}

// The kinds of the events the client received in the updates from `from` on.
std::set<std::uint32_t> event_kinds_since(c_server_test_client& client, std::size_t from)
{
    std::set<std::uint32_t> kinds;
    const auto& updates = client.rings().server_updates;
    for (std::size_t n = from; n < updates.size(); ++n)
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : updates.at(n)->events)
            kinds.insert(event->type_id);
    }
    return kinds;
}

// Every request type whose right is not "any" joined player, sent by a plain player (fast travel
// off, so none of the rights holds), makes none of the changes such requests make reach another
// player; the same clock request from the admin does reach everyone.
TEST_F(ServerPlayerConsent, RequestsOfARightFromAPlainPlayerChangeNothing)
{
    // The clock by the hour takes the right of the clock by fraction.
    const auto& table = client_request_table();
    EXPECT_EQ(table[c_client_to_server_request_set_time_of_day::kind_id - 1].right,
              table[c_client_to_server_request_set_time_of_day_percent::kind_id - 1].right);
    set_config_switch("fast_travel", false);
    start();
    c_server_test_client admin(m_admin_key);
    c_server_test_client plain;
    join(admin, "Keeper");
    join(plain, "Diver");
    const auto both = {&admin, &plain};
    ASSERT_TRUE(pump_all(both, [&] { return admin.own_character() != 0 && plain.own_character() != 0; }));
    const auto pump_a_while = [&](std::chrono::milliseconds time)
    {
        const auto end = std::chrono::steady_clock::now() + time;
        (void)pump_all(both, [&] { return std::chrono::steady_clock::now() >= end; });
    };
    const auto clock_request = []
    {
        auto clock = vx_make_owned<c_client_to_server_request_set_time_of_day>();
        clock->hour = 12;
        return clock;
    };
    // What the requests of a right change when they pass: the world clock, weather and wind, the
    // ocean and sky events, vehicles, players' places, the creative settings and research (money moves
    // by itself with the world's trade).
    std::set<std::uint32_t> changes{
        c_server_to_client_event_set_time_of_day::kind_id,
        c_server_to_client_event_set_time_of_day_stepping::kind_id,
        c_server_to_client_event_set_weather_parameters::kind_id,
        c_server_to_client_event_set_weather_stepping::kind_id,
        c_server_to_client_event_set_wind_direction::kind_id,
        c_server_to_client_event_set_wind_direction_stepping::kind_id,
        c_server_to_client_event_spawn_rogue_wave::kind_id,
        c_server_to_client_event_spawn_tornado::kind_id,
        c_server_to_client_event_despawn_tornado::kind_id,
        c_server_to_client_event_spawn_meteor::kind_id,
        c_server_to_client_event_spawn_volcanic_eruption::kind_id,
        c_server_to_client_event_spawn_emp::kind_id,
        c_server_to_client_event_remove_vehicle::kind_id,
        c_server_to_client_event_teleport_player::kind_id,
        c_server_to_client_event_fast_travel::kind_id,
        c_server_to_client_event_sync_creative_menu_settings::kind_id,
        c_server_to_client_event_unlock_research::kind_id,
    };
    const std::size_t from = admin.rings().server_updates.size();
    std::vector<std::uint32_t> walked;
    for (const c_client_request_row& row : client_request_table())
    {
        if (row.right == e_request_right::any)
            continue;
        walked.push_back(row.type);
        if (const c_request_relay_row* relay = c_request_relays::find(row.type))
            changes.insert(relay->event_type);
        plain.queue_requests(
            [&, type = row.type](c_client_to_server_request_queue& requests)
            {
                if (type == c_client_to_server_request_set_time_of_day::kind_id)
                {
                    requests.push(clock_request());
                    return;
                }
                vx_binary_stream empty{std::span<const std::uint8_t>{}};
                if (vx_owned_ptr<c_client_to_server_request> request =
                        make_client_to_server_request(type, empty))
                    requests.push(std::move(request));
            });
        pump_a_while(std::chrono::milliseconds(50));
    }
    pump_a_while(std::chrono::milliseconds(1500));
    EXPECT_GE(walked.size(), 30u);
    for (const std::uint32_t kind : event_kinds_since(admin, from))
        EXPECT_EQ(changes.count(kind), 0u) << "event " << kind << " after the walk";

    // The admin's clock request is heard.
    admin.queue_requests([&](c_client_to_server_request_queue& requests) { requests.push(clock_request()); });
    EXPECT_TRUE(
        pump_all(both, [&] { return received_count<c_server_to_client_event_set_time_of_day>(plain) > 0; }))
        << m_server->output();
}

} // namespace
