// The real server program and a player's client with a world of its own: the tiles around the
// spawn load on the client, its map holds the islands and the revealed cells, and an admin's buoy
// and raft appear and load through their data and state; the raft rests where the server saves it,
// and the client's raft body shows it there.

#include "engine/core/folders.h"
#include "engine/core/tests/file_text.h"
#include "game/server_events/server_events_vehicles.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/network_roles.h"
#include "net/messages/server_to_client_events.h"
#include "server/events/testing/c_world_test_client.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"
#include "world/scene/c_scene.h"
#include "world/tiles/tile_cell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{

constexpr std::chrono::milliseconds world_answer_limit{30000};
constexpr std::uint32_t request_get_vehicle_data = 25;
constexpr std::uint32_t request_get_vehicle_state = 39;

std::string tile_report(c_scene& scene)
{
    const c_pseudo_data_tile* tile = scene.tiles.find_tile(make_tile_key(0, 0));
    if (tile == nullptr)
        return "no tile at the origin";
    return "tile at the origin: state " + std::to_string(tile->state) + " request " +
           std::to_string(tile->request) + " file " + std::string(tile->file_name.view());
}

class ServerWorldClient : public server_test::vehicle_end_to_end_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    ServerWorldClient() : vehicle_end_to_end_server(world_answer_limit) {}

    void SetUp() override
    {
        // The client's world is this process's only world.
        network_roles_reset_for_tests();
        set_network_roles(false, false);
        open_folder("mv_server_world_client_");
        // The client reads "rom/" in the checkout; its own files stay in a folder of the test.
        m_entered_from = std::filesystem::current_path();
        std::filesystem::current_path(MV_SOURCE_DIR);
        user_data_folder_override() = vx_string((m_folder + "client/").c_str());
        client = std::make_unique<c_world_test_client>();
        client->before_update = [this](const c_server_to_client_event_list& events) { told.note(events); };
        write_config(client->connection().player_id());
        start();
        ASSERT_TRUE(client->connect(m_port, "Keeper", "Harbour"));
    }
    void TearDown() override
    {
        client.reset();
        vehicle_end_to_end_server::TearDown();
        if (!m_entered_from.empty())
            std::filesystem::current_path(m_entered_from);
        network_roles_reset_for_tests();
    }

    bool pump_until(const std::function<bool()>& done)
    {
        return client->pump_until(done, world_answer_limit);
    }
    void pump_for(std::chrono::milliseconds time)
    {
        const auto end = std::chrono::steady_clock::now() + time;
        (void)client->pump_until([&] { return std::chrono::steady_clock::now() >= end; }, time * 2);
    }

    [[nodiscard]] std::string state_file(std::uint32_t id) const
    {
        return m_folder + "saves/autosave_server/vehicles/" + std::to_string(id) + "_state.xml";
    }
    // An admin's spawn (request 33) at the place.
    void spawn(const char* path, const vx_vec3d& at)
    {
        client->connection().queue_requests(
            [path, at](c_client_to_server_request_queue& requests)
            {
                auto request = vx_make_owned<c_client_to_server_request_debug_spawn_vehicle>();
                request->transform.set_translation(at);
                request->file_path = vx_string(path);
                requests.push(std::move(request));
            });
    }

    std::filesystem::path m_entered_from;
    std::unique_ptr<c_world_test_client> client;
    server_test::told_vehicles told;
};

TEST_F(ServerWorldClient, TheClientsWorldMirrorsTilesMapAndFloatingVehicles)
{
    c_scene& scene = client->scene();
    // The spawn block streams in: its records (65), its 25 activations (66), the map (69, 70).
    ASSERT_TRUE(pump_until([&] { return client->applied(66) >= 25 && client->applied(70) >= 25; }))
        << m_server->output() << client->log_text();
    EXPECT_GE(client->applied(65), 1u);
    EXPECT_EQ(client->applied(69), 1u);
    EXPECT_FALSE(scene.map_lists.islands.empty());
    EXPECT_GE(scene.map_lists.revealed_count(), 25u);
    EXPECT_TRUE(scene.map_lists.is_revealed(0, 0));

    // The island at the origin loads, asks for its states and simulates once they came (68).
    ASSERT_TRUE(pump_until(
        [&]
        {
            const c_pseudo_data_tile* tile = scene.tiles.find_tile(make_tile_key(0, 0));
            return tile != nullptr && tile->is_simulating();
        }))
        << m_server->output() << client->log_text() << tile_report(scene);
    EXPECT_GE(client->applied(68), 1u);

    // The admin's buoy and raft on the water east of the island: for each 41, then its data asked
    // for (25) and received, its state asked for (39), and 43 and 45 to a ready entry.
    spawn("data/debris/buoy.xml", {230.0, 0.0, 40.0});
    spawn("data/debris/raft.xml", {250.0, -0.195, 40.0});
    const auto ready = [&](std::uint32_t id)
    {
        const vehicle_local_entry* entry = scene.vehicles.get_entry(id);
        return entry != nullptr && entry->is_ready_with_bodies();
    };
    ASSERT_TRUE(pump_until(
        [&] { return ready(told.spawned(0)) && ready(told.spawned(1)) && client->applied(45) >= 2; }))
        << m_server->output() << client->log_text();
    const std::uint32_t buoy_id = told.spawned(0);
    const std::uint32_t raft_id = told.spawned(1);
    EXPECT_EQ(told.spawned_count(), 2u);
    // The island's own vehicles are told of too, each asked for the same way.
    const std::uint32_t added = static_cast<std::uint32_t>(2 + told.island_count());
    const std::vector<std::uint32_t>& sent = client->requests_sent();
    EXPECT_EQ(std::ranges::count(sent, request_get_vehicle_data), added);
    EXPECT_GE(std::ranges::count(sent, request_get_vehicle_state), added);
    EXPECT_EQ(client->applied(41), added);
    EXPECT_GE(client->applied(43), 2u);
    EXPECT_NE(scene.map_lists.find_vehicle(buoy_id), nullptr);
    EXPECT_NE(scene.map_lists.find_vehicle(raft_id), nullptr);

    // Once the raft floats still the client asks for its state again (the motion states'
    // precision falls with the distance to the player; the 45 of the answer is exact and starts
    // them again): its body's target then lies where the server's next save puts the body.
    pump_for(std::chrono::seconds(10));
    // Meanwhile the client's raft shows where the server floats it: its body follows the received
    // target and no gravity of the client's own physics takes it to the sea floor.
    {
        const c_scene_vehicle* raft = scene.vehicles.get_vehicle(raft_id);
        ASSERT_NE(raft, nullptr);
        const vx_vec3d shown = raft->body_world_transform(0).translation();
        const vx_vec3d aimed = raft->bodies.at(0)->motion.target_transform.translation();
        EXPECT_LT(shown.distance(aimed), 0.1) << "client body at " << shown.y << ", target at " << aimed.y;
    }
    // The state request and the save leave in one message, so the save follows the answer by the
    // server's own few ticks however far the client trails. Where the answer put the client's raft,
    // and the answer's tick.
    const std::uint32_t syncs = client->applied(45);
    std::optional<std::pair<std::uint32_t, vx_vec3d>> answered;
    client->after_update = [&](std::uint32_t tick)
    {
        const c_scene_vehicle* raft = scene.vehicles.get_vehicle(raft_id);
        if (!answered && client->applied(45) > syncs && raft != nullptr && !raft->bodies.empty())
            answered.emplace(tick, raft->bodies.at(0)->motion.target_transform.translation());
    };
    // The server's chat answer comes once the save is written whole.
    bool saved_whole = false;
    client->before_update = [&](const c_server_to_client_event_list& events)
    {
        told.note(events);
        for (const vx_owned_ptr<c_server_to_client_event>& event : events)
        {
            if (event->type_id == c_server_to_client_event_chat_message::kind_id &&
                static_cast<const c_server_to_client_event_chat_message&>(*event).message.view() ==
                    "Saving Game..")
                saved_whole = true;
        }
    };
    client->connection().queue_requests([raft_id](c_client_to_server_request_queue& requests)
                                        { queue_request_get_vehicle_state(requests, raft_id); });
    client->connection().say("?save");
    ASSERT_TRUE(pump_until([&] { return answered.has_value() && saved_whole; })) << m_server->output();
    client->before_update = [this](const c_server_to_client_event_list& events) { told.note(events); };
    client->after_update = nullptr;
    const std::string text = file_text(state_file(raft_id));
    const std::size_t body = text.find("<b_0>");
    ASSERT_NE(body, std::string::npos) << text;
    const vx_vec3d saved{server_test::attribute_after(text, body, "pos", "x"),
                         server_test::attribute_after(text, body, "pos", "y"),
                         server_test::attribute_after(text, body, "pos", "z")};
    ASSERT_TRUE(std::isfinite(saved.x) && std::isfinite(saved.y) && std::isfinite(saved.z)) << text;
    const double save_tick = saved_tick();
    ASSERT_TRUE(std::isfinite(save_tick));
    const vx_vec3d target = answered->second;
    // The save may come some ticks after the answer (more on a loaded machine), the raft bobbing on
    // meanwhile: a centimetre, plus its saved speed over those ticks and three more.
    const double trail = std::abs(save_tick - static_cast<double>(answered->first)) + 3.0;
    const vx_vec3d velocity{server_test::saved_body_velocity(text, 0, "lin_vel", "x"),
                            server_test::saved_body_velocity(text, 0, "lin_vel", "y"),
                            server_test::saved_body_velocity(text, 0, "lin_vel", "z")};
    ASSERT_TRUE(std::isfinite(velocity.x) && std::isfinite(velocity.y) && std::isfinite(velocity.z)) << text;
    EXPECT_LT(target.distance(saved), 0.01 + velocity.length() * trail / 60.0)
        << text << "\nclient target " << target.x << " " << target.y << " " << target.z << " " << trail
        << " ticks after the answer";
}

} // namespace
