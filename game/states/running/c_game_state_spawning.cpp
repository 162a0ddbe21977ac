/*
 * Takes a player from entering the state to being placed in the world, as a sequence of phases
 * advanced by update_tick. on_enter announces the wait and resets the sequence, and allow_spawn
 * opens it. The ticks then wait for a minimum time and for loading to finish, place the characters
 * and request the next state. Without a world the phases do not advance.
 */
#include "game/states/running/c_game_state_spawning.h"

#include "net/messages/client_to_server_requests.h"

#include <utility>

// A missing presentation is replaced by a headless one, so m_presentation can be used without null
// checks. The world may stay empty until build.
c_game_state_spawning::c_game_state_spawning(c_resource_manager_deferred* resource_manager,
                                             vx_render_context* render_context, c_spawning_state_parts parts)
    : c_game_state(resource_manager, render_context), m_authority(parts.authority),
      m_dedicated_server(parts.dedicated_server), m_simulation(parts.simulation), m_requests(parts.requests),
      m_presentation(parts.presentation ? std::move(parts.presentation)
                                        : std::make_unique<c_state_presentation_headless>()),
      m_world(std::move(parts.world))
{
}

void c_game_state_spawning::build(vx_platform* platform, vx_render_context* render_context,
                                  c_application_data* app_data, c_scene* world, logic_to_game_queue&)
{
    // A world passed to the constructor wins over the scene given here.
    if (!m_world && world != nullptr)
    {
        m_world = std::make_unique<c_spawning_scene_world>(*world);
    }
    m_presentation->build(platform, render_context, app_data, world);
}

void c_game_state_spawning::on_enter(vx_platform*, c_application_data*, game_state_switch&)
{
    if (m_requests != nullptr)
    {
        m_requests->push(vx_make_owned<c_client_to_server_request_notify_waiting_to_spawn>());
    }
    m_countdown = minimum_wait_ticks;
    m_phase = e_spawn_phase::waiting_for_server;
    if (m_world)
    {
        m_world->hold_environment_audio();
    }
}

// Counts only after on_enter, which resets the phase. Repeated calls are ignored and cannot send a
// later phase back.
void c_game_state_spawning::allow_spawn()
{
    if (m_phase == e_spawn_phase::waiting_for_server)
    {
        m_phase = e_spawn_phase::waiting_for_world;
    }
}

void c_game_state_spawning::update_tick(vx_platform*, c_application_data*, game_state_switch& state_switch,
                                        game_to_logic_queue&, logic_to_game_queue&)
{
    m_presentation->update();
    if (!m_world)
    {
        return;
    }
    // The authority's own tick keeps the logic and the streaming running.
    if (!m_authority)
    {
        m_world->update_client_streaming();
    }
    switch (m_phase)
    {
    case e_spawn_phase::waiting_for_server:
        break;
    case e_spawn_phase::waiting_for_world:
    {
        // The countdown starts with the server's permission and runs on while tiles load, so the
        // two waits overlap. With a count of 3 and nothing loading, the third tick moves on.
        if (m_countdown > 0)
        {
            --m_countdown;
        }
        // The local tile matters only to a client without authority, the same case that updates
        // its streaming above.
        const bool held = (!m_authority && m_world->local_tile_loading()) || m_world->load_groups_pending() ||
                          m_world->tiles_loading();
        if (!held && m_countdown == 0)
        {
            m_phase = e_spawn_phase::placing_characters;
        }
        break;
    }
    case e_spawn_phase::placing_characters:
        m_world->place_characters();
        m_phase = e_spawn_phase::done;
        break;
    // The phase stays here, so the request is repeated on every further tick of this state.
    case e_spawn_phase::done:
        // A dedicated server's own client never chooses a look: it goes to the simulation, and
        // the game data's look flag is left as it is. A player who has not chosen one yet goes
        // to the wardrobe first.
        state_switch.request(!m_dedicated_server && !m_world->local_look_chosen()
                                 ? e_game_state_index::character_editor
                                 : e_game_state_index::simulation);
        break;
    }
}

void c_game_state_spawning::render(vx_render_context* render_context, vx_render_pipeline&,
                                   const vx_view_size&, game_to_logic_queue&)
{
    m_presentation->render(render_context);
}
