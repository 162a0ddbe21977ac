/*
 * Starts the dedicated server by handing server_main two factories, and returns its exit status.
 * The first factory fills the parts while the server's root object is built. The second runs once
 * the game state has been made from those parts, because the request handler needs both the
 * session and that state.
 */
#include "game/logic/c_logic_state_provider.h"
#include "server/app/c_application_state_game.h"
#include "server/app/server_main.h"
#include "server/requests/c_client_request_handler.h"
#include "server/session/c_logic_peer_session_adapter.h"
#include "server/session/c_scene_peer_session_adapter.h"
#include "server/session/c_session_hooks_adapter.h"
#include "world/scene/c_scene_server_hooks.h"

#include <memory>

int main(int argc, char** argv)
{
    return server_main(
        argc, argv,
        [](c_application_state_game_parts& parts, c_server_config& config, vx_log_output& log)
        {
            auto session = std::make_unique<c_session_hooks_adapter>(config, log);
            auto world = std::make_unique<c_scene_server_hooks>();
            // The states (and the logic with its views of the session) go before the session and
            // the world.
            parts.states = std::make_unique<c_logic_state_provider>(
                *world, std::make_shared<c_scene_peer_session_adapter>(session->session()),
                std::make_shared<c_logic_peer_session_adapter>(session->session()), log);
            // Moved only after the states are built, since the calls above still read both
            // pointers. Moving a unique_ptr leaves its object in place.
            parts.session = std::move(session);
            parts.scene = std::move(world);
        },
        [](c_session_hooks& session, c_application_state_game& state, vx_fair_mutex& file_lock)
        {
            // The parts factory above made the session.
            auto handler = std::make_shared<c_client_request_handler>(
                static_cast<c_session_hooks_adapter&>(session).session(), state.addons(), file_lock,
                [&state] { state.queue_save_scene(); });
            // std::function needs a copyable callable, so the handler is held by shared_ptr;
            // copies of the lambda share one handler.
            return [handler](c_network_message_client_to_server_request& message)
            { handler->handle_client_request(message); };
        });
}
