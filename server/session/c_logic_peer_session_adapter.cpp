/*
 * Wraps joined peers in reusable views, refilled on each peer_at call, through which game logic
 * reads and moves them.
 */
#include "server/session/c_logic_peer_session_adapter.h"

#include "net/messages/network_messages.h"

#include <stdexcept>

c_logic_peer& c_logic_peer_session_adapter::peer_at(std::uint32_t index)
{
    if (m_host == nullptr)
    {
        throw std::out_of_range("a client's session has no joined peers");
    }
    // With no views yet, index 2 creates three, but only the last gets its peer here.
    while (m_views.size() <= index)
    {
        m_views.emplace_back();
    }
    m_views[index].peer = m_host->joined().at(index);
    m_views[index].network_tick = m_session.network_tick;
    return m_views[index];
}

bool c_logic_peer_session_adapter::peer_view::ride(logic_peer_ride& ride) const
{
    if (peer->vehicle_id == 0)
    {
        // Vehicle id 0 means on foot; ride keeps its old contents.
        return false;
    }
    ride = {peer->vehicle_id, peer->body_id, peer->local_position};
    return true;
}

c_server_to_client_event_list* c_logic_peer_session_adapter::peer_view::update_events()
{
    // Null while the peer has no update message.
    return peer->update_message != nullptr ? &peer->update_message->events : nullptr;
}

void c_logic_peer_session_adapter::peer_view::set_teleported(const vx_vec3d& position)
{
    peer->take_server_move(position, network_tick);
}
