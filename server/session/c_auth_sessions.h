#pragma once
// c_auth_sessions: the server's auth sessions over the identity stand-in. A session begins when a
// player's ticket checks out for its connection and ends when the player's peer is removed.

#include "engine/core/vx_ring_array.h"
#include "net/transport/auth_identity.h"

#include <cstdint>
#include <string_view>

class c_auth_sessions
{
public:
    // BeginAuthSession: checks the ticket against the sender's id and the connection's tokens;
    // on ok the id has a session (once, however often it begins).
    [[nodiscard]] e_auth_result begin_auth_session(std::string_view ticket_hex, std::uint64_t sender_id,
                                                   std::uint64_t host_token, std::uint64_t client_token);
    // EndAuthSession: the id's session ends; an id without one changes nothing.
    void end_auth_session(std::uint64_t player_id);

    [[nodiscard]] bool is_active(std::uint64_t player_id) const;
    [[nodiscard]] std::uint32_t count() const { return m_active.size(); }
    void clear() { m_active.destroy(); }

private:
    vx_ring_array<std::uint64_t> m_active;
};
