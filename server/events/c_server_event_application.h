#pragma once
// c_server_event_application: apply_server_events wired to this process: the game application
// state's members, the session's player list, the world and the simulation state's logic. The
// parts that change while the states are made (the logic, the spawning state and the simulation
// state's flags) are read again for every update.

#include "engine/core/rate_limited_log.h"
#include "game/server_events/c_server_event_applier.h"

#include <memory>

class c_application_state_game;
class c_logic_state_provider;
class c_network_session;

// apply_server_events on the authority's own client: the weather's override changes also go to
// the host session's joined peers.
void apply_server_events(c_server_event_state& state, vx_platform* platform, c_network_session& network,
                         c_resource_manager_deferred& deferred_events, c_server_to_client_event_list& events,
                         c_application_data& application);

class c_server_event_application
{
public:
    c_server_event_application(c_application_state_game& game, c_network_session& session,
                               c_logic_state_provider& states, c_scene& scene,
                               std::shared_ptr<c_scene_peer_session> scene_peers);

    // One update's events; nothing without application data.
    void apply(vx_platform* platform, c_application_data* application, c_server_to_client_event_list& events);

    [[nodiscard]] c_server_event_state& state() { return m_state; }

private:
    c_application_state_game& m_game;
    c_network_session& m_session;
    c_logic_state_provider& m_states;
    std::shared_ptr<c_scene_peer_session> m_scene_peers;
    c_server_event_state m_state;
    rate_limited_log m_log;
};
