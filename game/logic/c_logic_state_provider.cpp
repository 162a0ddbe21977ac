#include "game/logic/c_logic_state_provider.h"

#include "net/messages/network_roles.h"

c_logic_state_provider::c_logic_state_provider(c_scene_server_hooks& world,
                                               std::shared_ptr<c_scene_peer_session> scene_peers,
                                               std::shared_ptr<c_logic_peer_session> logic_peers)
    : m_world(world), m_scene_peers(std::move(scene_peers)), m_logic_peers(std::move(logic_peers)),
      m_logic_world(world.scene(), m_scene_peers.get())
{
}

void c_logic_state_provider::bind_event_queues(game_to_logic_queue&, logic_to_game_queue& logic_events)
{
    m_logic_events = &logic_events;
}

void c_logic_state_provider::tick_simulation(std::uint64_t, bool)
{
    if (m_logic_events == nullptr || !m_logic_peers)
    {
        return;
    }
    if (!m_logic)
    {
        m_logic.emplace(m_logic_world, logic_role{network_is_authority(), is_dedicated_server()});
    }
    // The server tick ended the step first; its wait is this tick's sample.
    if (const std::optional<std::uint64_t> sample = m_world.take_wait_sample())
    {
        m_logic->add_physics_wait_sample(*sample);
    }
    m_logic->tick(*m_logic_peers, *m_logic_events, logic_tick_settings{});
}
