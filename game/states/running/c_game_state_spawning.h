#pragma once
// c_game_state_spawning: game state 3, the loading screen between joining (or being sent to a new
// place) and playing, and the state the application starts in. On entry it tells the server the
// player waits to spawn; once the server answers (allow_spawn) it waits at least 30 ticks and
// until the world around the player has streamed in, places the characters, and hands over to
// the character editor (a look not yet chosen) or to the simulation. The server's own client goes
// through it like any player; on a dedicated server it always hands over to the simulation.

#include "game/states/c_game_state.h"
#include "game/states/running/c_spawning_world.h"
#include "game/states/running/c_state_presentation.h"
#include "net/messages/c_client_to_server_request.h"

#include <cstdint>
#include <memory>

class c_game_state_simulation;

enum class e_spawn_phase : std::int32_t
{
    waiting_for_server = 0,
    waiting_for_world = 1,
    placing_characters = 2,
    done = 3,
};

struct c_spawning_state_parts
{
    // The process: the authority keeps the world streaming in its own tick; a dedicated server
    // has no local look and goes to the simulation.
    bool authority = true;
    bool dedicated_server = true;
    c_game_state_simulation* simulation = nullptr;
    // Where the waiting-to-spawn request goes; none when null.
    c_client_to_server_request_queue* requests = nullptr;
    // Headless when null.
    std::unique_ptr<c_state_presentation> presentation;
    // Made over the world given to build when null.
    std::unique_ptr<c_spawning_world> world;
};

class c_game_state_spawning final : public c_game_state
{
public:
    static constexpr std::int32_t minimum_wait_ticks = 30;

    c_game_state_spawning(c_resource_manager_deferred* resource_manager, vx_render_context* render_context,
                          c_spawning_state_parts parts);

    void build(vx_platform* platform, vx_render_context* render_context, c_application_data* app_data,
               c_scene* world, logic_to_game_queue& logic_events) override;
    void on_enter(vx_platform* platform, c_application_data* app_data,
                  game_state_switch& state_switch) override;
    void update_tick(vx_platform* platform, c_application_data* app_data, game_state_switch& state_switch,
                     game_to_logic_queue& game_events, logic_to_game_queue& logic_events) override;
    void render(vx_render_context* render_context, vx_render_pipeline& pipeline, const vx_view_size& view,
                game_to_logic_queue& game_events) override;

    // The server's answer: phase 0 becomes 1; any other phase stays.
    void allow_spawn();

    [[nodiscard]] e_spawn_phase spawn_phase() const { return m_phase; }
    // The state whose logic restores the characters' attachments.
    [[nodiscard]] c_game_state_simulation* simulation_state() const { return m_simulation; }
    [[nodiscard]] std::int32_t countdown() const { return m_countdown; }

private:
    bool m_authority;
    bool m_dedicated_server;
    c_game_state_simulation* m_simulation;
    c_client_to_server_request_queue* m_requests;
    std::unique_ptr<c_state_presentation> m_presentation;
    std::unique_ptr<c_spawning_world> m_world;
    std::int32_t m_countdown = 0;
    e_spawn_phase m_phase = e_spawn_phase::waiting_for_server;
};
