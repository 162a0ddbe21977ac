#pragma once
// c_logic_state_provider: the server process's game states and logic. States 0 (the simulation,
// which owns the game logic over the process's world), 2 (the wardrobe) and 3 (spawning) are real;
// 1 and 4 are base states. Every server tick runs the logic through the simulation state, with the session's
// peers for its broadcasts and the world tick's events. Every game-to-logic event goes to the
// logic's dispatch; its requests go on the local client's queue. The simulation state's build
// starts the world (from its save or new); the provider supervises saves: the logic's saves (the
// save event's among them) start through it, and each tick follows the running save first.

#include "engine/core/rate_limited_log.h"
#include "game/application/c_game_state_provider.h"
#include "game/logic/c_game_logic.h"
#include "game/logic/c_logic_peer_session.h"
#include "game/logic/c_logic_scene_world.h"
#include "game/logic/c_server_request_work.h"
#include "game/logic/character_vital_reports.h"
#include "game/logic/vehicle_upload.h"
#include "game/states/running/c_game_state_character_editor.h"
#include "game/states/running/c_game_state_simulation.h"
#include "game/states/running/c_game_state_spawning.h"
#include "game/states/running/c_scene_server_hooks.h"
#include "world/scene/c_save_supervisor.h"
#include "world/scene/c_scene_peer_session.h"

#include <functional>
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
               c_resource_manager_deferred& deferred_events_b) override;
    [[nodiscard]] bool simulation_running() const override
    {
        return m_simulation != nullptr && m_simulation->running();
    }
    [[nodiscard]] bool player_list_refresh_requested() const override
    {
        return m_states.player_list_refresh_requested();
    }
    void handle_game_event(c_event_game_to_logic& event) override;
    // Hands the event to the simulation state's handler.
    void handle_logic_event(c_event_logic_to_game& event) override;

    void bind_event_queues(game_to_logic_queue& game_events, logic_to_game_queue& logic_events) override;
    void bind_request_queue(c_client_to_server_request_queue& requests) override
    {
        m_requests = &requests;
        m_logic_world.links.requests = &requests;
    }
    void tick_simulation(std::uint64_t network_tick, bool foreground) override;
    void flush_simulation_frames() override;
    void reset_view_camera_modes() override;
    [[nodiscard]] bool start_world(vx_platform* platform, c_application_data& application) override;
    void allow_spawn() override;
    [[nodiscard]] std::int32_t spawn_phase() const override;
    // Events 24 and 25 go to the logic's appliers.
    void apply_loopback_event(const c_server_to_client_event& event) override;
    [[nodiscard]] c_simulation_input_view simulation_input() const override;
    void toggle_creative_menu() override;
    void release_interaction_targets() override;
    void bind_ui_hooks(c_application_ui_hooks& ui) override;
    // A player's uploaded vehicle; dropped before the world started. False while the tick's decode
    // budget is spent.
    bool spawn_uploaded_vehicle(c_network_message_client_to_server_request_spawn_vehicle& message) override;
    // The add-ons that hear of uploaded vehicles.
    // They also hear of the players' deaths, respawns and items.
    void bind_upload_addons(c_addon_notifications& addons)
    {
        m_upload_addons = &addons;
        // The logic's appliers raise the seat, pick-up and world callbacks.
        m_logic_world.links.addons = &addons;
        if (m_simulation != nullptr && m_script_operations != nullptr)
            m_script_operations->bind_addons(&addons);
        if (m_request_work)
            m_request_work->set_addons(&addons);
        bind_request_work_links();
    }
    // What makes the simulation state's presentation where a window exists; headless without.
    void set_presentation_maker(std::function<std::unique_ptr<c_state_presentation>()> maker)
    {
        m_presentation_maker = std::move(maker);
    }
    // What makes the wardrobe's presentation where a window exists; the base form without.
    void
    set_wardrobe_presentation_maker(std::function<std::unique_ptr<c_character_editor_presentation>()> maker)
    {
        m_wardrobe_presentation_maker = std::move(maker);
    }
    // The script operations the simulation's logic acts through; plugged in before the states are
    // made, they outlive the provider. Without them the scripts act on nothing.
    void bind_script_operations(logic_script_operations& operations) { m_script_operations = &operations; }
    // The server's request work over the world and the peers; null before the states are made.
    [[nodiscard]] c_server_request_work* request_work()
    {
        return m_simulation && m_request_work ? &*m_request_work : nullptr;
    }

    [[nodiscard]] c_save_supervisor& saves() { return m_saves; }

    // Null before the states are made.
    [[nodiscard]] c_game_logic* logic() { return m_simulation ? &m_simulation->logic() : nullptr; }
    // The logic's world and its view of the peers, for the server events' application.
    [[nodiscard]] c_logic_world& logic_world() { return m_logic_world; }
    [[nodiscard]] c_logic_peer_session* logic_peers() { return m_logic_peers.get(); }
    [[nodiscard]] c_game_state_simulation* simulation() { return m_simulation; }
    [[nodiscard]] c_game_state_spawning* spawning() { return m_spawning; }
    [[nodiscard]] c_game_state_character_editor* character_editor() { return m_character_editor; }

private:
    c_game_state_stand_in_provider m_states;
    c_scene_server_hooks& m_world;
    std::shared_ptr<c_scene_peer_session> m_scene_peers;
    std::shared_ptr<c_logic_peer_session> m_logic_peers;
    c_logic_scene_world m_logic_world;
    logic_to_game_queue* m_logic_events = nullptr;
    game_to_logic_queue* m_game_events = nullptr;
    c_client_to_server_request_queue* m_requests = nullptr;
    vx_log_output& m_log;
    // The refusals of requested add-on locations.
    rate_limited_log m_addon_lines;
    // Where the answers of "?save" go; none when null.
    std::shared_ptr<c_save_chat_sink> m_save_chat;
    c_save_supervisor m_saves;
    // Made by make_state, owned by the application state, which destroys them before this.
    c_game_state_simulation* m_simulation = nullptr;
    c_application_ui_hooks* m_ui = nullptr;
    std::function<std::unique_ptr<c_state_presentation>()> m_presentation_maker;
    c_game_state_spawning* m_spawning = nullptr;
    c_game_state_character_editor* m_character_editor = nullptr;
    std::function<std::unique_ptr<c_character_editor_presentation>()> m_wardrobe_presentation_maker;
    // Set by start_world; the save context needs both.
    vx_platform* m_platform = nullptr;
    c_application_data* m_application = nullptr;

    // Uploads: each peer's interval and lines, the tick's decodes, the console lines.
    vehicle_upload_gate m_upload_gate;
    rate_limited_log m_upload_lines{m_log};
    c_addon_notifications* m_upload_addons = nullptr;
    logic_script_operations* m_script_operations = nullptr;
    // Made with the provider when it has the session's peers.
    std::optional<c_server_request_work> m_request_work;
    // The characters the logic simulates here report through the request work.
    std::optional<work_vital_reports> m_vital_reports;

    // Null until the world started.
    [[nodiscard]] std::optional<c_save_supervisor_context> save_context();
    // The request work's settings, file lock, add-ons, lines and character ejection.
    void bind_request_work_links();
};
