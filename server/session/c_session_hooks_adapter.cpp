/*
 * Forwards the server's hooks to the session and then republishes the counters, so the getters
 * read atomics instead of the peer table.
 */
#include "server/session/c_session_hooks_adapter.h"

// No counter changes here, so nothing is published.
void c_session_hooks_adapter::set_limits(std::uint32_t max_players, const vx_string& password)
{
    m_session.maximum_players = max_players;
    m_session.password = password;
}

void c_session_hooks_adapter::reset_host(vx_network_api& api)
{
    m_session.reset_host(api);
    publish();
}

void c_session_hooks_adapter::start_server_session()
{
    m_session.start_server_session();
    publish();
}

void c_session_hooks_adapter::take_transport_events()
{
    m_session.take_host_events();
    publish();
}

void c_session_hooks_adapter::send_peer_messages()
{
    m_session.remove_queued_peers();
    // Update pointers refer to messages in the outgoing lists, so they are dropped before the send
    // uses those lists.
    m_session.clear_update_messages();
    m_session.send_peer_messages();
    publish();
}

void c_session_hooks_adapter::close_session()
{
    m_session.close_session();
    publish();
}

// Each counter is stored separately; a reader may see a new peer count beside an older byte count.
void c_session_hooks_adapter::publish()
{
    m_peer_count.store(m_session.peers().size(), std::memory_order_relaxed);
    m_bytes_in.store(m_session.bytes_received(), std::memory_order_relaxed);
    m_bytes_out.store(m_session.bytes_sent(), std::memory_order_relaxed);
    m_network_tick.store(m_session.network_tick, std::memory_order_relaxed);
}
