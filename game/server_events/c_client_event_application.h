#pragma once
// c_client_event_application: apply_server_events wired to a client process: the game application
// state's members, the client's session with its player list, the world and the simulation
// state's logic. It reaches no host session: a client has no peers to send to. The parts that
// change while the states are made (the logic, the spawning state and the simulation state's
// flags) are read again for every update.

#include "engine/core/rate_limited_log.h"
#include "game/server_events/c_server_event_applier.h"

#include <memory>

class c_application_state_game;
class c_logic_state_provider;

class c_client_event_application
{
public:
    c_client_event_application(c_application_state_game& game, c_client_session& session,
                               c_logic_state_provider& states, c_scene& scene,
                               std::shared_ptr<c_scene_peer_session> scene_peers, vx_log_output& log);

    // One update's events; nothing without application data.
    void apply(vx_platform* platform, c_application_data* application, c_server_to_client_event_list& events);

    [[nodiscard]] c_server_event_state& state() { return m_state; }

private:
    c_application_state_game& m_game;
    c_client_session& m_session;
    c_logic_state_provider& m_states;
    std::shared_ptr<c_scene_peer_session> m_scene_peers;
    c_server_event_state m_state;
    rate_limited_log m_log;
};
