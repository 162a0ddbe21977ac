/*
 * Holds one host and its counters: reset_host creates the host, each take_transport_events drains
 * it and advances the tick, and close_session lets it go.
 */
#include "game/application/c_session_hooks.h"

void c_session_stand_in::set_limits(std::uint32_t max_players, const vx_string& password)
{
    m_max_players = max_players;
    m_password = password;
}

void c_session_stand_in::reset_host(vx_network_api& api)
{
    m_host = api.create_host();
    m_network_tick = 0;
    m_bytes_in = 0;
    m_bytes_out = 0;
    m_peer_count = 0;
}

void c_session_stand_in::start_server_session()
{
    // The server's own local client.
    m_peer_count = 1;
}

void c_session_stand_in::take_transport_events()
{
    // Without a host nothing is counted and the network tick stands still.
    if (!m_host)
    {
        return;
    }
    vx_owned_ptr<host_transport_event> event;
    while (m_host->pop_transport_event(event))
    {
        if (event->kind == e_host_event::message)
        {
            // Relaxed order is enough: the counter stands alone and publishes no other data.
            m_bytes_in.fetch_add(event->data.size(), std::memory_order_relaxed);
        }
    }
    m_network_tick.fetch_add(1, std::memory_order_relaxed);
}

void c_session_stand_in::close_session()
{
    m_host.release();
    m_peer_count = 0;
}
