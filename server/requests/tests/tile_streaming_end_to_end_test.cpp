// The real server program: a joining player receives the world's tiles and the 5 × 5 block around
// its spawn, its request for a tile's states is answered, and a save keeps the revealed and
// bought cells and the island's state file for the next start.

#include "engine/core/tests/file_text.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/network_messages.h"
#include "net/messages/server_to_client_events.h"
#include "server/requests/tests/saved_scene_text.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

constexpr std::chrono::milliseconds tile_answer_limit{20000};

std::vector<const c_server_to_client_event*> events_of(c_server_test_client& client, std::uint32_t kind)
{
    std::vector<const c_server_to_client_event*> found;
    for (const auto& update : client.rings().server_updates)
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
        {
            if (event->type_id == kind)
                found.push_back(event.get());
        }
    }
    return found;
}

// The first position of each kind among the client's events, in arrival order.
std::vector<std::uint32_t> kinds_in_order(c_server_test_client& client)
{
    std::vector<std::uint32_t> kinds;
    for (const auto& update : client.rings().server_updates)
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
            kinds.push_back(event->type_id);
    }
    return kinds;
}

class ServerTileStreaming : public server_test::vehicle_end_to_end_server
{
protected:
    ServerTileStreaming() : vehicle_end_to_end_server(tile_answer_limit) {}

    void SetUp() override
    {
        open_folder("mv_server_tiles_");
        write_config(admin.player_id());
        start();
        join(admin, "Keeper");
    }

    c_server_test_client admin;
};

TEST_F(ServerTileStreaming, JoinStreamsTheSpawnBlockAnswersStatesAndSaves)
{
    ASSERT_TRUE(admin.pump_until(
        [&] { return events_of(admin, 70).size() >= 25 && events_of(admin, 66).size() >= 25; },
        tile_answer_limit))
        << m_server->output();

    // 64 holds island12 at the origin, and 65 names it.
    const auto islands = events_of(admin, c_server_to_client_event_initialise_island_positions::kind_id);
    ASSERT_EQ(islands.size(), 1u);
    bool anchor = false;
    for (const c_island_position_entry& entry :
         static_cast<const c_server_to_client_event_initialise_island_positions&>(*islands[0]).islands)
        anchor = anchor || (entry.tile_x == 0 && entry.tile_z == 0);
    EXPECT_TRUE(anchor);
    const auto records = events_of(admin, c_server_to_client_event_init_tile::kind_id);
    ASSERT_GT(records.size(), 0u);
    bool island12 = false;
    for (const c_server_to_client_event* event : records)
    {
        const auto& init = static_cast<const c_server_to_client_event_init_tile&>(*event);
        island12 = island12 || (init.tile_x == 0 && init.tile_z == 0 &&
                                init.file_name.view() == "data/tiles/island12.xml" && init.flag);
    }
    EXPECT_TRUE(island12);
    // 64 comes before the map data, which comes before the tile records and the activations.
    const std::vector<std::uint32_t> kinds = kinds_in_order(admin);
    const auto first = [&](std::uint32_t kind)
    { return std::find(kinds.begin(), kinds.end(), kind) - kinds.begin(); };
    EXPECT_LT(first(64), first(69));
    EXPECT_LT(first(69), first(65));
    EXPECT_LT(first(65), first(66));
    EXPECT_EQ(events_of(admin, 66).size(), 25u);
    EXPECT_EQ(events_of(admin, 70).size(), 25u);

    // Its wish to spawn is answered once by the activity step.
    admin.notify_waiting_to_spawn();
    ASSERT_TRUE(admin.pump_until(
        [&] { return !events_of(admin, c_server_to_client_event_notify_ready_to_spawn::kind_id).empty(); },
        tile_answer_limit))
        << m_server->output();

    // Request 38 for the origin: answered with its states once the island simulates.
    admin.request_tile_state(0, 0);
    ASSERT_TRUE(admin.pump_until([&] { return !events_of(admin, 68).empty(); }, tile_answer_limit))
        << m_server->output();
    const auto& state =
        static_cast<const c_server_to_client_event_update_tile_state&>(*events_of(admin, 68)[0]);
    EXPECT_EQ(state.tile_x, 0);
    EXPECT_EQ(state.tile_z, 0);
    // A cell nobody keeps is never answered.
    admin.request_tile_state(40, 40);

    admin.say("?save trip");
    const std::string scene_path = m_folder + "saves/trip/scene.xml";
    ASSERT_TRUE(admin.pump_until([&] { return count_of(file_text(scene_path), "<discovered_tiles>") == 1; },
                                 tile_answer_limit))
        << m_server->output();
    const std::string scene = file_text(scene_path);
    const std::size_t tiles_at = scene.find("<tiles seed=\"");
    ASSERT_NE(tiles_at, std::string::npos);
    const std::string discovered =
        scene.substr(scene.find("<discovered_tiles>"),
                     scene.find("</discovered_tiles>") - scene.find("<discovered_tiles>"));
    EXPECT_EQ(count_of(discovered, "<tile"), 25u);
    const std::string purchased = scene.substr(
        scene.find("<purchased_tiles>"), scene.find("</purchased_tiles>") - scene.find("<purchased_tiles>"));
    EXPECT_EQ(count_of(purchased, "<tile/>"), 1u);
    const std::string state_file = file_text(m_folder + "saves/trip/tiles/tile_0000_0000.bin");
    const std::string path = "data/tiles/island12.xml";
    ASSERT_GT(state_file.size(), 2 + path.size());
    EXPECT_EQ(static_cast<std::uint8_t>(state_file[0]) + 256 * static_cast<std::uint8_t>(state_file[1]),
              static_cast<int>(path.size()));
    EXPECT_EQ(state_file.substr(2, path.size()), path);
    EXPECT_TRUE(events_of(admin, 68).size() == 1u);

    // Stopped, its console is complete: the island's ground came from its physics mesh file.
    m_server->signal(SIGTERM);
    ASSERT_EQ(m_server->wait_exit(tile_answer_limit), 0) << m_server->output();
    EXPECT_EQ(m_server->output().find("physics mesh file"), std::string::npos) << m_server->output();
    m_server.reset();

    // Started again on the save: a joiner's map data lists the 25 revealed cells.
    std::ofstream(m_folder + "server_config.xml", std::ios::binary)
        << "<server_data port=\"" << m_port
        << "\" password=\"Harbour\" max_players=\"4\" save_name=\"trip\"><admins><id value=\""
        << static_cast<std::int64_t>(admin.player_id()) << "\"/></admins></server_data>";
    start();
    c_server_test_client again;
    join(again, "Again");
    ASSERT_TRUE(again.pump_until(
        [&] { return !events_of(again, c_server_to_client_event_initialise_map_data::kind_id).empty(); },
        tile_answer_limit));
    const auto& map = static_cast<const c_server_to_client_event_initialise_map_data&>(
        *events_of(again, c_server_to_client_event_initialise_map_data::kind_id)[0]);
    EXPECT_EQ(map.revealed_tiles.size(), 25u);
}

} // namespace
