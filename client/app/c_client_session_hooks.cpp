/*
 * Passes the game state's client steps on to the session that the connection holds. The session is
 * looked up anew in each call, because it can be null: a step then does nothing and the tick reads
 * as 0.
 */
#include "client/app/c_client_session_hooks.h"

std::uint64_t c_client_session_hooks::network_tick() const
{
    const c_client_session* session = m_connection.session();
    return session != nullptr ? session->network_tick : 0;
}

void c_client_session_hooks::flush_local_client()
{
    if (c_client_session* session = m_connection.session())
        session->flush_local_client();
}

void c_client_session_hooks::process_server_messages(c_game_message_rings& rings, c_client_world_hooks& world,
                                                     std::uint32_t now_ms)
{
    // Goes to the connection and not to its session, so it also runs while there is no session.
    m_connection.step(rings, world, now_ms);
}

bool c_client_session_hooks::has_server_connection() const
{
    // Both must hold: a session in a state other than joined still gives false.
    return m_connection.session() != nullptr && m_connection.state() == e_client_connection_state::joined;
}

void c_client_session_hooks::queue_client_requests(bool& set_loaded_sent,
                                                   const local_request_collector& collect)
{
    if (c_client_session* session = m_connection.session())
        session->queue_client_requests(set_loaded_sent, collect);
}

void c_client_session_hooks::set_network_tick(std::uint32_t tick)
{
    if (c_client_session* session = m_connection.session())
        session->network_tick = tick;
}
