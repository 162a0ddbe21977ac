// The location-spawn event of the game logic is raised only by local code: the request handling
// has no way to the logic's event queue, and every request type runs through it without one.

#include "server/requests/client_request_table.h"
#include "server/requests/tests/request_test_support.h"
#include "world/events/c_event_game_to_logic.h"
#include "world/events/event_queues.h"

#include <gtest/gtest.h>

#include <functional>
#include <type_traits>

namespace
{

// No constructor of the handler takes the game-to-logic queue, so no row can push onto it.
static_assert(!std::is_constructible_v<c_client_request_handler, c_network_session&, c_addon_notifications&,
                                       vx_fair_mutex&, std::function<void()>, game_to_logic_queue&>);
static_assert(!std::is_constructible_v<c_client_request_handler, game_to_logic_queue&>);

using LocationSpawnReach = RequestSession;

TEST_F(LocationSpawnReach, EveryRequestTypeFromTheHostWithEveryRightLeavesTheGameQueueAlone)
{
    c_game_settings& settings = game_settings_get();
    settings.host_lock = false;
    settings.creative_menu = true;
    settings.dev_goto = true;
    game_to_logic_queue game_events;
    const auto& table = client_request_table();
    for (std::uint32_t type = 1; type <= table.size(); ++type)
    {
        const std::uint8_t none = 0;
        vx_binary_stream empty(std::span<const std::uint8_t>(&none, 0));
        vx_owned_ptr<c_client_to_server_request> request = make_client_to_server_request(type, empty);
        ASSERT_TRUE(request) << type;
        c_network_message_client_to_server_request message;
        message.peer_id = server_peer;
        message.requests.push(std::move(request));
        handler.handle_client_request(message);
    }
    vx_owned_ptr<c_event_game_to_logic> event;
    EXPECT_FALSE(game_events.pop(event));
}

} // namespace
