/*
 * Applies the damage a player reports to the health stored in its own character's record, after
 * checking the amount.
 */
#include "server/requests/c_inventory_requests.h"

#include "net/messages/client_to_server_requests.h"
#include "server/requests/request_value_ranges.h"
#include "server/session/c_network_peer.h"
#include "world/objects/c_object_record.h"

#include <cmath>

void c_inventory_requests::damage_player(c_network_peer& sender,
                                         const c_client_to_server_request_damage_player& request)
{
    // The finite check is needed beside the sign check, because NaN compares false with 0 and
    // would reach the health.
    if (sender.character == nullptr || !std::isfinite(request.amount) || request.amount < 0.0f)
        return;
    c_object_record& character = *sender.character;
    character.pseudo_health =
        health_after_damage(character.pseudo_health, character.pseudo_max_health, request.amount);
}
