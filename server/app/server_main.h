#pragma once
// server_main: the dedicated server's process entry. Prepares the process, reads "+server_dir" and
// "+bind_ip", builds the root object, loads "server_config.xml", registers the server, starts the
// host session and the game application state, and runs the main loop until SIGINT or SIGTERM.
//
// Exit status 0 after an ordered end; failure when start-up fails (bad "+bind_ip", a port outside
// 1-65534 or one that cannot be bound, a configuration that does not parse or cannot be read, an
// unusable identity key). A second SIGINT or SIGTERM ends the process at once.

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

int server_main(int argc, char** argv, const server_parts_factory& make_parts = {});
