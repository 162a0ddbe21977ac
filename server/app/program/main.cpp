#include "server/app/c_application_state_game.h"
#include "server/app/server_main.h"
#include "server/requests/c_client_request_handler.h"
#include "server/session/c_session_hooks_adapter.h"

int main(int argc, char** argv)
{
    return server_main(
        argc, argv,
        [](c_server_config& config, vx_log_output& log) -> std::unique_ptr<c_session_hooks>
        { return std::make_unique<c_session_hooks_adapter>(config, log); },
        [](c_session_hooks& session, c_application_state_game& state, vx_fair_mutex& file_lock)
        {
            // The factory above made the session.
            auto handler = std::make_shared<c_client_request_handler>(
                static_cast<c_session_hooks_adapter&>(session).session(), state.addons(), file_lock,
                [&state] { state.queue_save_scene(); });
            return [handler](c_network_message_client_to_server_request& message)
            { handler->handle_client_request(message); };
        });
}
