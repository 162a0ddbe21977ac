#pragma once
// c_logic_state_provider: the server process's game states and logic. The five game states are
// the base states; the logic is c_game_logic over the process's world (c_scene_server_hooks),
// ticked by every server tick, with the session's peers for its broadcasts and the world tick's
// events. The logic is made at its first tick or event, once the process roles are set. Every
// game-to-logic event goes to the logic's dispatch; its requests go on the local client's queue.
// The provider also starts the world (from its save or new) and supervises saves: the logic's
// saves (the save event's among them) start through it, and each tick follows the running save
// first.

#include "game/logic/c_game_logic.h"
#include "game/logic/c_logic_peer_session.h"
#include "game/logic/c_logic_scene_world.h"
#include "server/app/c_game_state_provider.h"
#include "world/scene/c_save_supervisor.h"
#include "world/scene/c_scene_peer_session.h"
#include "world/scene/c_scene_server_hooks.h"

#include <memory>
#include <optional>

class c_logic_state_provider final : public c_game_state_provider
{
public:
    c_logic_state_provider(c_scene_server_hooks& world, std::shared_ptr<c_scene_peer_session> scene_peers,
                           std::shared_ptr<c_logic_peer_session> logic_peers, vx_log_output& log,
                           std::shared_ptr<c_save_chat_sink> save_chat = {});
    ~c_logic_state_provider() override;

    [[nodiscard]] std::unique_ptr<c_game_state>
    make_state(e_game_state_index index, c_resource_manager_deferred& deferred_events,
               c_resource_manager_deferred& deferred_events_b) override
    {
        return m_states.make_state(index, deferred_events, deferred_events_b);
    }
    [[nodiscard]] bool simulation_running() const override { return m_states.simulation_running(); }
    [[nodiscard]] bool player_list_refresh_requested() const override
    {
        return m_states.player_list_refresh_requested();
    }
    void handle_game_event(c_event_game_to_logic& event) override;
    void handle_logic_event(c_event_logic_to_game&) override {}

    void bind_event_queues(game_to_logic_queue& game_events, logic_to_game_queue& logic_events) override;
    void bind_request_queue(c_client_to_server_request_queue& requests) override;
    void tick_simulation(std::uint64_t network_tick, bool foreground) override;
    [[nodiscard]] bool start_world(vx_platform* platform, c_application_data& application) override;

    [[nodiscard]] c_save_supervisor& saves() { return m_saves; }

    // Null before the first tick.
    [[nodiscard]] c_game_logic* logic() { return m_logic ? &*m_logic : nullptr; }

private:
    c_game_state_stand_in_provider m_states;
    c_scene_server_hooks& m_world;
    std::shared_ptr<c_scene_peer_session> m_scene_peers;
    std::shared_ptr<c_logic_peer_session> m_logic_peers;
    c_logic_scene_world m_logic_world;
    std::optional<c_game_logic> m_logic;
    logic_to_game_queue* m_logic_events = nullptr;
    vx_log_output& m_log;
    // Where the answers of "?save" go; none when null.
    std::shared_ptr<c_save_chat_sink> m_save_chat;
    c_save_supervisor m_saves;
    // Set by start_world; the save context needs both.
    vx_platform* m_platform = nullptr;
    c_application_data* m_application = nullptr;

    // The logic is made at the first tick or event, once the process roles are set.
    void ensure_logic();
    // Null until the world started.
    [[nodiscard]] std::optional<c_save_supervisor_context> save_context();
};
