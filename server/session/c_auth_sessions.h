#pragma once
// c_auth_sessions: the server's auth sessions over the identity stand-in. A session belongs to one
// connection: it begins when a player's ticket checks out for that connection and ends when that
// connection's peer is removed, whatever other connections claim the same id.

#include "engine/core/vx_ring_array.h"
#include "net/transport/auth_identity.h"

#include <cstdint>
#include <string_view>

class c_auth_sessions
{
public:
    // BeginAuthSession: checks the ticket against the sender's id and the connection's tokens;
    // on ok the connection has a session for the id (once, however often it begins).
    [[nodiscard]] e_auth_result begin_auth_session(std::string_view ticket_hex, std::uint64_t sender_id,
                                                   std::uint64_t host_token, std::uint64_t client_token,
                                                   std::uint16_t peer_id);
    // EndAuthSession: the connection's session ends; a connection without one changes nothing.
    void end_auth_session(std::uint16_t peer_id);

    // Whether any connection has a session for the id.
    [[nodiscard]] bool is_active(std::uint64_t player_id) const;
    [[nodiscard]] std::uint32_t count() const { return m_active.size(); }
    void clear() { m_active.destroy(); }

private:
    struct session
    {
        std::uint16_t peer_id = 0;
        std::uint64_t player_id = 0;
    };
    vx_ring_array<session> m_active;
};
