// The real server program and two players: the first one's join activates the island at the
// origin, and a player's client with a world of its own that joins while the first stays is told
// of the active tile in its join alone (the server activates nothing again for it); it loads the
// tile, asks for its states and stands on it: the tile simulates on the client with its ground's
// collision in the physics scene.

#include "net/messages/server_to_client_events.h"
#include "server/events/testing/tests/world_client_end_to_end_server.h"
#include "world/scene/c_scene.h"
#include "world/tiles/c_simulating_tile.h"
#include "world/tiles/tile_cell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

namespace late_join_end_to_end
{

// Whether a client without a world heard the tile at the cell become active (66).
bool heard_tile_added(c_server_test_client& connection, std::int32_t x, std::int32_t z)
{
    for (const auto& update : connection.rings().server_updates)
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
        {
            if (event->type_id != c_server_to_client_event_add_tile::kind_id)
                continue;
            const auto& added = static_cast<const c_server_to_client_event_add_tile&>(*event);
            if (added.tile_x == x && added.tile_z == z)
                return true;
        }
    }
    return false;
}

// The client's tile at the origin and how far it came.
std::string late_tile_report(c_scene& scene)
{
    const c_pseudo_data_tile* tile = scene.tiles.find_tile(make_tile_key(0, 0));
    if (tile == nullptr)
        return "no tile at the origin";
    return "tile at the origin: state " + std::to_string(tile->state) + " request " +
           std::to_string(tile->request) + " file " + std::string(tile->file_name.view()) +
           (tile->data ? (tile->data->activated ? " activated" : " loaded, not activated") : " no data");
}

// The tile at the origin simulates with its static ground meshes in the physics scene.
bool stands_with_ground(c_scene& scene)
{
    const c_pseudo_data_tile* tile = scene.tiles.find_tile(make_tile_key(0, 0));
    if (tile == nullptr || !tile->is_simulating() || !tile->data || !tile->data->activated)
        return false;
    return std::ranges::any_of(tile->data->mesh_groups,
                               [](const tile_physics_mesh_group& group) { return group.created != nullptr; });
}

class ServerLateJoin : public server_test::world_client_end_to_end_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    void SetUp() override
    {
        open_world("mv_server_late_join_", "");
        start();
    }

    server_test::background_client pioneer;
};

TEST_F(ServerLateJoin, APlayerJoiningWhileTheIslandIsActiveStandsOnIt)
{
    // The first player's join activates the block around the spawn, the island among it; the
    // player stays, so the island stays active.
    join(pioneer.unpumped(), "Pioneer");
    pioneer.start_pumping();
    const auto heard = [&]
    { return pioneer.with([](c_server_test_client& c) { return heard_tile_added(c, 0, 0); }); };
    const auto limit = std::chrono::steady_clock::now() + world_answer_limit;
    while (!heard() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(heard()) << server_output();

    ASSERT_TRUE(client->connect(m_port, "Keeper", "Harbour"));
    c_scene& scene = client->scene();
    ASSERT_TRUE(pump_until([&] { return stands_with_ground(scene); }))
        << server_output() << client->log_text() << late_tile_report(scene);
    EXPECT_GE(client->applied(c_server_to_client_event_add_tile::kind_id), 1u);
    EXPECT_GE(client->applied(c_server_to_client_event_update_tile_state::kind_id), 1u);
}

} // namespace late_join_end_to_end
