#pragma once
// c_session_peer: the connection part of a peer record both roles keep: a player record with its
// three message lists, where the connection stands and what crossed it. The host's peers
// (c_network_peer) add what admission, intake and the sends remember; a client's own connection to
// its server is one of these. The record owns its lists and every message in them.

#include "game/session/c_network_player.h"
#include "net/messages/c_network_message.h"

#include <cstdint>

enum class e_peer_state : std::uint32_t
{
    // Connected, no handshake admitted.
    pending = 0,
    // Handshake admitted, loading.
    loading = 1,
    joined = 2,
};

class c_session_peer : public c_network_player
{
public:
    // Received from this connection, decoded and not yet consumed.
    c_network_message_list incoming;
    // This tick's messages, sent as one block.
    c_network_message_list outgoing;
    // Large messages, each sent as a block of its own.
    c_network_message_list large_outgoing;
    e_peer_state state = e_peer_state::pending;
    std::uint32_t bytes_received = 0;
    std::uint32_t last_block_received = 0;
    std::uint32_t bytes_sent = 0;
    std::uint32_t last_block_sent = 0;
    // Set on the local client record.
    std::uint8_t local_connection_flag = 0;
};
