#pragma once
// c_network_peer: one connection of the host's session: the connection part both roles keep, with
// what admission and intake remember of it and the memory of what was already sent to it.

#include "game/session/c_session_peer.h"
#include "server/requests/item_slot_sync.h"
#include "server/requests/player_movement_claims.h"
#include "server/requests/repair_request_window.h"
#include "server/session/c_peer_intake.h"
#include "settings/c_peer_sent_state.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

class c_network_message_server_to_client_update;

// Index of the waiting-to-spawn flag in c_network_peer::request_flags.
inline constexpr std::size_t waiting_to_spawn_flag = 1;

class c_network_peer final : public c_session_peer, public c_peer_sent_state
{
public:
    // Received from this connection and not yet decoded: taken within a budget each tick.
    c_peer_intake intake;
    // This tick's update in the outgoing list (not owned); null outside the server tick.
    c_network_message_server_to_client_update* update_message = nullptr;
    // The events of the peer's last closed update: the next update's list starts with room for
    // as many, so that a busy tick does not grow it step by step.
    std::uint32_t last_update_events = 0;
    // Milliseconds, from the transport.
    std::uint32_t round_trip = 0;
    // The remote player's id; 0 for peer 0.
    std::uint64_t steam_id = 0;
    // The transport tokens of this connection, which the player's auth ticket must sign.
    std::uint64_t host_token = 0;
    std::uint64_t client_token = 0;
    // Set by the handshake once the ticket check has bound steam_id to this connection.
    bool player_id_verified = false;
    // Where the connection comes from, for console lines ("a.b.c.d:port"); empty for peer 0.
    std::string address;
    // The first is 1 at creation (the tile refresh flag); then waiting-to-spawn, asleep and
    // map-open.
    std::array<std::uint8_t, 4> request_flags{1, 0, 0, 0};
    // The tile cell the tile activity step assigned the peer.
    std::int32_t tile_x = 0;
    std::int32_t tile_z = 0;
    // Intake: when the connection was first seen without an admitted handshake, its refused
    // handshakes and whether its removal is queued.
    std::optional<std::uint32_t> pending_since_ms;
    std::uint32_t refusals = 0;
    bool removal_queued = false;
    // A refusal waits in the outgoing list: the connection is let go once it is sent.
    bool refusal_sent = false;
    // Set when the authority teleported the peer's character, until the client answers from the
    // new place (or the wait for it ends); the place and the network tick of the move.
    bool is_teleported = false;
    vx_vec3d teleport_position;
    std::uint32_t teleport_tick = 0;
    // The authority moved the character at `tick`: what the peer reported before is stale, and its
    // transform is the new place (sent to the others, the measure of its claims) until it answers.
    void take_server_move(const vx_vec3d& position, std::uint32_t tick)
    {
        is_teleported = true;
        teleport_position = position;
        teleport_tick = tick;
        local_position = position;
        reported_world_position = position;
        world_position = position;
        vehicle_id = 0;
        body_id = 0;
    }
    // The bound of the peer's movement claims.
    movement_claim_state movement_claims;
    // The peer's newest relayed repairs (request 9).
    repair_request_window repairs;
    // The credit and recent writes of the peer's item slot updates.
    item_slot_sync_state item_slots;
};
