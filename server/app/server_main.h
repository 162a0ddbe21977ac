#pragma once
// server_main: the dedicated server's process entry. Prepares the process, reads the command line
// ("+server_dir", "+bind_ip", "--help"), checks that the server folder can be written, builds the
// root object, loads "server_config.xml", registers the server, starts the host session and the
// game application state, and runs the main loop until SIGINT or SIGTERM. SIGPIPE is ignored: a
// console that goes away loses its lines and ends nothing.
//
// Exit status 0 after an ordered end, whose last line is "Server stopped", and after "--help";
// server_exit_usage for a wrong command line; EXIT_FAILURE when start-up fails (a server folder
// that cannot be written, a configuration that does not parse, cannot be read or holds a value its
// key cannot take, a port that cannot be bound, an unusable identity key, a save that cannot be
// loaded), each after one "[ERROR]" line. A second SIGINT or SIGTERM ends the process at once.
// When the ordered end has not come 5 s after the first (a stalled tick, world start or release),
// a watchdog thread writes one "[ERROR]" line and ends the process with status 0.

#include "game/application/c_application_state_game.h"
#include "net/messages/network_messages.h"

#include <functional>
#include <memory>

class c_server_config;
class vx_log_output;

inline constexpr const char* server_application_name = "Marlinvale Server";
inline constexpr const char* server_version_text = "v1.8.8";
// The version the game-server registration is given.
inline constexpr const char* server_registration_version = "1.0.0.0";
inline constexpr const char* server_product = "Marlinvale";

// The exit status for a command line with an unknown option, an option without its value or a bad
// value.
inline constexpr int server_exit_usage = 2;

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
