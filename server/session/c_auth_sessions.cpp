/*
 * Keeps one entry per connection: begin adds or updates it once the ticket passes, end removes it,
 * and lookups by player scan the list.
 */
#include "server/session/c_auth_sessions.h"

e_auth_result c_auth_sessions::begin_auth_session(std::string_view ticket_hex, std::uint64_t sender_id,
                                                  std::uint64_t host_token, std::uint64_t client_token,
                                                  std::uint16_t peer_id)
{
    const e_auth_result result = auth_begin_session(ticket_hex, sender_id, host_token, client_token);
    if (result != e_auth_result::ok)
    {
        return result;
    }
    // If peer 3 begins again, its entry takes the new player id, so the single removal in
    // end_auth_session is enough.
    for (session& s : m_active)
    {
        if (s.peer_id == peer_id)
        {
            s.player_id = sender_id;
            return result;
        }
    }
    m_active.push_back({peer_id, sender_id});
    return result;
}

void c_auth_sessions::end_auth_session(std::uint16_t peer_id)
{
    for (std::uint32_t i = 0; i < m_active.size(); ++i)
    {
        if (m_active.at(i).peer_id == peer_id)
        {
            m_active.erase_swap_last(i);
            return;
        }
    }
}

bool c_auth_sessions::is_active(std::uint64_t player_id) const
{
    // Two peers may share a player id, so this stays true until both have ended.
    for (const session& s : m_active)
    {
        if (s.player_id == player_id)
        {
            return true;
        }
    }
    return false;
}
