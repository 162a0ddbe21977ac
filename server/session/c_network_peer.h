#pragma once
// c_network_peer: one connection of the session: a player record followed by the connection part,
// with the memory of what was already sent to it. The record owns its three message lists and
// every message in them.

#include "net/messages/c_network_message.h"
#include "server/requests/item_slot_sync.h"
#include "server/requests/player_movement_claims.h"
#include "server/requests/repair_request_window.h"
#include "server/session/c_network_player.h"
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

enum class e_peer_state : std::uint32_t
{
    // Connected, no handshake admitted.
    pending = 0,
    // Handshake admitted, loading.
    loading = 1,
    joined = 2,
};

class c_network_peer final : public c_network_player, public c_peer_sent_state
{
public:
    // Received from this connection and not yet decoded: taken within a budget each tick.
    c_peer_intake intake;
    // Received from this connection, decoded and not yet consumed.
    c_network_message_list incoming;
    // This tick's messages, sent as one block.
    c_network_message_list outgoing;
    // Large messages, each sent as a block of its own.
    c_network_message_list large_outgoing;
    // This tick's update in the outgoing list (not owned); null outside the server tick.
    c_network_message_server_to_client_update* update_message = nullptr;
    e_peer_state state = e_peer_state::pending;
    std::uint32_t bytes_received = 0;
    std::uint32_t last_block_received = 0;
    std::uint32_t bytes_sent = 0;
    std::uint32_t last_block_sent = 0;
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
    // Set on the local client record.
    std::uint8_t local_connection_flag = 0;
    // Intake: when the connection was first seen without an admitted handshake, its refused
    // handshakes and whether its removal is queued.
    std::optional<std::uint32_t> pending_since_ms;
    std::uint32_t refusals = 0;
    bool removal_queued = false;
    // A refusal waits in the outgoing list: the connection is let go once it is sent.
    bool refusal_sent = false;
    // Set when the authority teleported the peer's character.
    bool is_teleported = false;
    // The bound of the peer's movement claims.
    movement_claim_state movement_claims;
    // The peer's newest relayed repairs (request 9).
    repair_request_window repairs;
    // The credit and recent writes of the peer's item slot updates.
    item_slot_sync_state item_slots;
};
