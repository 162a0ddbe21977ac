#pragma once
// c_moderation_requests: the requests that change who plays and how.
//   64 a player's master value, relayed as event 116 with the sender's own peer id;
//   69 (admins) a kick by player id, with a ban when asked: never of an admin's id or the server's
//      own client; the id enters the ban list once and the configuration is written at once;
//   70 (admins, or anyone while the settings are unlocked) the creative menu's 33 switches,
//      relayed as event 133 to every peer. Only an admin changes host_lock: anyone else's request
//      goes out with the lock as it stands.

#include "net/messages/client_to_server_requests.h"

class c_client_request_handler;
class c_network_peer;

class c_moderation_requests
{
public:
    static void set_master_data(c_client_request_handler& handler, c_network_peer& sender,
                                const c_client_to_server_request_set_master_data& request);
    static void ban_player_id(c_client_request_handler& handler, c_network_peer& sender,
                              const c_client_to_server_request_ban_steam_id& request);
    static void sync_settings(c_client_request_handler& handler, c_network_peer& sender,
                              const c_client_to_server_request_sync_creative_menu_settings& request);
};
