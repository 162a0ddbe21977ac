/*
 * Fills one c_server_event_state for a client process and hands it to apply_server_events at each
 * update. The constructor stores the pointers and callbacks that stay fixed and installs two
 * request callbacks on the scene. Each apply call first reads again what the game states may have
 * replaced, then passes the events on. The game and the scene are held by address or reference
 * only, so both must outlive their use here.
 */
#include "game/server_events/c_client_event_application.h"

#include "game/application/c_application_state_game.h"
#include "game/server_events/server_events_vehicles.h"
#include "game/server_events/server_events_world.h"
#include "game/session/c_client_session.h"
#include "game/states/running/c_logic_state_provider.h"
#include "world/scene/c_scene.h"

c_client_event_application::c_client_event_application(c_application_state_game& game,
                                                       c_client_session& session,
                                                       c_logic_state_provider& states, c_scene& scene,
                                                       std::shared_ptr<c_scene_peer_session> scene_peers,
                                                       vx_log_output& log)
    : m_game(game), m_session(session), m_states(states), m_scene_peers(std::move(scene_peers)), m_log(log)
{
    m_state.log = &m_log;
    m_state.state_switch = &game.state_switch();
    m_state.set_tick_rate = [&game](std::uint32_t rate) { game.set_tick_rate(rate); };
    m_state.logic_to_game_events = &game.logic_to_game_events;
    m_state.requests = &game.outgoing_requests;
    m_state.scene = &scene;
    // Taken from the member because the parameter was moved from and is empty by now. The member's
    // share keeps the object alive behind this raw pointer.
    m_state.scene_peers = m_scene_peers.get();
    // Both role flags start as true in c_server_event_state, so a client has to clear them.
    m_state.is_authority = false;
    m_state.is_dedicated_server = false;
    // The records mirror the server's from the first event on: the player's own character is
    // spawned before the scene's first tick would set the role.
    scene.objects.is_authority = false;
    scene.ropes.is_authority = false;
    // Finished vehicle loads ask for their vehicle's state, finished tile loads for the tile's.
    scene.vehicle_state_requests = [&game](std::uint32_t vehicle_id)
    { queue_request_get_vehicle_state(game.outgoing_requests, vehicle_id); };
    // Captures only the game, as the vehicle callback does, so neither depends on this object's
    // lifetime.
    scene.tile_state_requests = [&game](std::int32_t tile_x, std::int32_t tile_z)
    { queue_request_update_tile_state(game.outgoing_requests, tile_x, tile_z); };
}

void c_client_event_application::apply(vx_platform* platform, c_application_data* application,
                                       c_server_to_client_event_list& events)
{
    if (application == nullptr)
        return;
    m_state.transform_period = m_game.transform_period;
    m_state.logic = m_states.logic();
    m_state.logic_world = &m_states.logic_world();
    m_state.logic_peers = m_states.logic_peers();
    m_state.spawning = m_states.spawning();
    // Without a simulation state both flags keep their values from the last update that had one.
    if (const c_game_state_simulation* simulation = m_states.simulation())
    {
        m_state.photo_mode = simulation->photo_mode_active;
        m_state.player_list_shown = simulation->show_network_ui;
    }
    apply_server_events(m_state, platform, m_session, m_game.deferred_events, events, *application);
}
