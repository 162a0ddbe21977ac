#pragma once
// c_inventory_requests: the character requests the handler answers itself rather than handing
// them to the logic's request work (7, 19 to 21, 52 to 55, 75 and 76 go there, see
// client_request_table): damage a player reports for its own character (87). The inventory
// relays (74, 77, 78, 79, 95) are rows of c_request_relays.

class c_network_peer;
class c_client_to_server_request_damage_player;

class c_inventory_requests
{
public:
    // 87: the sender's character loses `amount` health; an amount that is not finite, or below 0
    // (which would heal), is dropped. No event: the character's own replication carries it.
    static void damage_player(c_network_peer& sender,
                              const c_client_to_server_request_damage_player& request);
};
