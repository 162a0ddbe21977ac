#include "server/session/c_auth_sessions.h"

e_auth_result c_auth_sessions::begin_auth_session(std::string_view ticket_hex, std::uint64_t sender_id,
                                                  std::uint64_t host_token, std::uint64_t client_token)
{
    const e_auth_result result = auth_begin_session(ticket_hex, sender_id, host_token, client_token);
    if (result == e_auth_result::ok && !is_active(sender_id))
    {
        m_active.push_back(sender_id);
    }
    return result;
}

void c_auth_sessions::end_auth_session(std::uint64_t player_id)
{
    for (std::uint32_t i = 0; i < m_active.size(); ++i)
    {
        if (m_active.at(i) == player_id)
        {
            m_active.erase_swap_last(i);
            return;
        }
    }
}

bool c_auth_sessions::is_active(std::uint64_t player_id) const
{
    for (const std::uint64_t id : m_active)
    {
        if (id == player_id)
        {
            return true;
        }
    }
    return false;
}
