#pragma once
// The table of client request types 1 to 104: for each, who may send it and what handles it. A
// row without a handler is dropped: its handling arrives with its own group of requests.

#include "net/messages/c_client_to_server_request.h"

#include <array>
#include <cstdint>

class c_client_request_handler;
class c_game_settings;
class c_network_peer;

// Who may send a request type.
enum class e_request_right : std::uint8_t
{
    // Any joined player.
    any,
    admin,
    // An admin, or anyone while the settings menu is not locked (host_lock off).
    admin_or_unlocked,
    // The creative and developer actions: an admin, or anyone while the creative menu is on and
    // host_lock is off.
    creative,
    // An admin, or anyone while dev_goto is on.
    admin_or_dev_goto,
    // The server's own peer 0 only: requests its own simulation sends to every peer.
    server_peer_only,
    // Workbench editing: "vehicle_spawning" on, and an admin or authorised player.
    may_edit,
    // "teleport_vehicle" on, and an admin or authorised player.
    teleport_vehicle,
    // An admin, or anyone while "fast_travel" is on.
    admin_or_fast_travel,
};

// Whether the sender holds the right under these settings.
[[nodiscard]] bool request_right_granted(e_request_right right, const c_network_peer& sender,
                                         const c_game_settings& settings);

using client_request_function = void (*)(c_client_request_handler& handler, c_network_peer& sender,
                                         c_client_to_server_request& request);

struct c_client_request_row
{
    std::uint32_t type = 0;
    // The sender must be a joined peer (every type: the whole message is dropped otherwise).
    bool joined_sender = true;
    e_request_right right = e_request_right::any;
    // Null: dropped.
    client_request_function handler = nullptr;
    // Null: a refused request is dropped silently.
    client_request_function refused = nullptr;
};

// Row i holds type i + 1.
[[nodiscard]] const std::array<c_client_request_row, client_to_server_request_type_count>&
client_request_table();
