/*
 * Forwards the steps of a session tick to m_session, which holds the state they share. Four of
 * them, the client flush, the server messages, the removal of departed peers and the tick number,
 * call publish() after the session call, so it runs on the state the step leaves behind. The
 * departed characters are handled differently: their list is taken out of the session and walked
 * here.
 */
#include "server/session/c_session_hooks_adapter.h"

void c_session_hooks_adapter::queue_local_client_messages(bool& set_loaded_sent,
                                                          const local_request_collector& collect)
{
    m_session.queue_local_client_messages(set_loaded_sent, collect);
}

void c_session_hooks_adapter::flush_local_client()
{
    m_session.flush_local_client();
    publish();
}

void c_session_hooks_adapter::open_updates(std::uint32_t interval_ms)
{
    m_session.open_updates(interval_ms);
}

void c_session_hooks_adapter::update_peer_positions(const body_transform_lookup& lookup)
{
    m_session.update_peer_positions(lookup);
}

void c_session_hooks_adapter::process_server_messages(c_game_message_rings& rings,
                                                      c_client_world_hooks& world, std::uint32_t now_ms)
{
    m_session.process_server_messages(rings, world, now_ms);
    publish();
}

void c_session_hooks_adapter::process_peer_messages(c_game_message_rings& rings,
                                                    const c_handshake_world& world,
                                                    c_addon_notifications& addons, std::uint32_t now_ms)
{
    m_session.process_peer_messages(rings, world, addons, now_ms);
}

void c_session_hooks_adapter::broadcast(bool statistics, bool transforms, std::uint32_t measured_tick_rate)
{
    m_session.broadcast(statistics, transforms, measured_tick_rate);
}

void c_session_hooks_adapter::remove_departed(std::span<const std::uint64_t> auth_failed,
                                              c_addon_notifications& addons)
{
    m_session.remove_departed(auth_failed, addons);
    publish();
}

void c_session_hooks_adapter::clear_update_messages()
{
    m_session.clear_update_messages();
}

void c_session_hooks_adapter::take_departed_characters(const std::function<void(c_object_record&)>& settle)
{
    // Moved into a local first, so the loop walks its own array even if settle makes the session's
    // list change. Only the pointers move; settle works on the records themselves.
    vx_ring_array<c_object_record*> departed = std::move(m_session.departed_characters);
    for (c_object_record* record : departed)
    {
        // Null entries are passed over. With an empty settle the list is still taken from the
        // session, but nothing is called, as calling an empty std::function would throw.
        if (record != nullptr && settle)
        {
            settle(*record);
        }
    }
}

bool c_session_hooks_adapter::has_server_connection() const
{
    return m_session.has_server_connection();
}

void c_session_hooks_adapter::queue_client_requests(bool& set_loaded_sent,
                                                    const local_request_collector& collect)
{
    m_session.queue_client_requests(set_loaded_sent, collect);
}

void c_session_hooks_adapter::set_network_tick(std::uint32_t tick)
{
    m_session.network_tick = tick;
    publish();
}
