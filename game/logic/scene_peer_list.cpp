/*
 * Holds raw peer pointers for one pass, so an index names the same peer from one list call until
 * the next list or clear.
 */
#include "game/logic/scene_peer_list.h"

#include "world/scene/c_scene_peer_session.h"

void scene_peer_list::list(c_scene_peer_session* session)
{
    m_peers.clear();
    if (session != nullptr)
        for_each_peer(*session, [&](c_scene_peer& peer) { m_peers.push_back(&peer); });
}

std::uint16_t scene_peer_list::id(std::uint32_t index) const
{
    return m_peers.at(index)->peer_id();
}

void scene_peer_list::send(std::uint32_t index, vx_owned_ptr<c_server_to_client_event> event)
{
    m_peers.at(index)->append_update_event(std::move(event));
}
