#pragma once
// server_main: the dedicated server's process entry. Prepares the process, reads "+server_dir" and
// "+bind_ip", builds the root object, loads "server_config.xml", registers the server, starts the
// host session and the game application state, and runs the main loop until SIGINT or SIGTERM.
//
// Exit status 0 after an ordered end, whose last line is "Server stopped"; failure when start-up
// fails (bad "+bind_ip", a port outside 1-65534 or one that cannot be bound, a configuration that
// does not parse or cannot be read, an unusable identity key). A second SIGINT or SIGTERM ends the
// process at once.

#include "net/messages/network_messages.h"
#include "server/app/c_application_state_game.h"

#include <functional>
#include <memory>

class c_server_config;
class vx_log_output;

inline constexpr const char* server_application_name = "Marlinvale Server";
inline constexpr const char* server_version_text = "v1.8.8";
// The version the game-server registration is given.
inline constexpr const char* server_registration_version = "1.0.0.0";
inline constexpr const char* server_product = "Marlinvale";

// Fills the parts the game application state is made of (the host session over the server's
// configuration and log, the world, the game states and logic); each part left empty gets its
// stand-in.
using server_parts_factory =
    std::function<void(c_application_state_game_parts&, c_server_config&, vx_log_output&)>;

class vx_fair_mutex;
using server_request_handler = std::function<void(c_network_message_client_to_server_request&)>;
// Makes the request handling of the server tick over the session the parts factory made, the
// game state and the file lock; requests are dropped unhandled when empty.
using server_request_factory = std::function<server_request_handler(
    c_session_hooks& session, c_application_state_game& state, vx_fair_mutex& file_lock)>;

int server_main(int argc, char** argv, const server_parts_factory& make_parts = {},
                const server_request_factory& make_requests = {});
