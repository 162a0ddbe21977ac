#pragma once
// c_game_state_provider: what the game application state needs of the game states and the game
// logic: the five states it builds, the simulation state's running flag, and the two event
// handlers (the logic's for game-to-logic events, the simulation state's for logic-to-game ones).
// The caller owns each event and deletes it after the handler returns.
//
// c_game_state_stand_in_provider makes five base states that do nothing (the vehicle editor is
// only constructed and destroyed); its logic deletes its events and does nothing else. The
// simulation never runs, so the spawning state stays current and the ticks run on the main thread.

#include "game/states/c_game_state.h"
#include "net/messages/c_client_to_server_request.h"
#include "net/messages/network_messages.h"
#include "world/events/event_queues.h"

#include <memory>

class vx_platform;
class c_application_data;
class c_event_game_to_logic;
class c_event_logic_to_game;

class c_application_ui_hooks;

// What the application state's input handlers read of the simulation state.
struct c_simulation_input_view
{
    bool in_world = false;
    bool photo_mode = false;
    bool creative_menu_open = false;
    // The input_enabled byte of its held inputs.
    bool input_active = false;
    // Either blocking panel shown, or the further blocking flag.
    bool movement_blocked = false;
    // The hotkey bar holds the input for itself.
    bool hotbar_holds_input = false;
    // The game view camera's free look is held.
    bool free_look_held = false;
};

class c_game_state_provider
{
public:
    virtual ~c_game_state_provider() = default;

    // The state of this index, or null when it cannot be made (the mission editor may be missing).
    [[nodiscard]] virtual std::unique_ptr<c_game_state>
    make_state(e_game_state_index index, c_resource_manager_deferred& deferred_events,
               c_resource_manager_deferred& deferred_events_b) = 0;
    // The simulation state's running flag: the update thread runs the ticks only while it is set.
    [[nodiscard]] virtual bool simulation_running() const = 0;
    // The simulation state's player-list refresh flag (set when network statistics arrive).
    [[nodiscard]] virtual bool player_list_refresh_requested() const = 0;
    virtual void handle_game_event(c_event_game_to_logic& event) = 0;
    virtual void handle_logic_event(c_event_logic_to_game& event) = 0;

    // ---- the logic's steps of the ticks; each default does nothing, as there is no logic ----
    // After the world is built: the world from the save the application data names, or a new
    // one. False when a save exists but cannot be loaded; start-up must then stop.
    [[nodiscard]] virtual bool start_world(vx_platform* /*platform*/, c_application_data& /*application*/)
    {
        return true;
    }
    // The application state's two event queues, given once when the state is made.
    virtual void bind_event_queues(game_to_logic_queue& /*game_events*/,
                                   logic_to_game_queue& /*logic_events*/)
    {
    }
    // The local client's outgoing requests, given once before the states are made.
    virtual void bind_request_queue(c_client_to_server_request_queue& /*requests*/) {}
    // The server's ready-to-spawn answer to the local player, for the spawning state.
    virtual void allow_spawn() {}
    // The spawning state's phase (3: done, and without a spawning state).
    [[nodiscard]] virtual std::int32_t spawn_phase() const { return 3; }
    // One logic tick at this network tick; `foreground` while the simulation state is current.
    virtual void tick_simulation(std::uint64_t /*network_tick*/, bool /*foreground*/) {}
    // The simulation state's logic takes the network tick without ticking.
    virtual void set_network_tick(std::uint64_t /*network_tick*/) {}
    virtual void open_workbench(c_network_message_server_to_client_use_workbench& /*message*/) {}
    // False leaves the upload waiting at the front of the ring for the next tick.
    virtual bool spawn_uploaded_vehicle(c_network_message_client_to_server_request_spawn_vehicle& /*message*/)
    {
        return true;
    }
    // An event of peer 0's update that the world applies as every client does (the relayed uses
    // of vehicle buttons and keypads); others are ignored.
    virtual void apply_loopback_event(const c_server_to_client_event& /*event*/) {}

    // ---- the input handlers' view of the simulation state (main thread)
    [[nodiscard]] virtual c_simulation_input_view simulation_input() const { return {}; }
    virtual void toggle_creative_menu() {}
    // The simulation state's two held interaction targets are let go.
    virtual void release_interaction_targets() {}
    // The UI the simulation state's handlers ask, given once when the states are made.
    virtual void bind_ui_hooks(c_application_ui_hooks& /*ui*/) {}
    // The update thread starts: the logic's frame records are flushed unless the physics debug
    // view keeps them.
    virtual void flush_simulation_frames() {}
    // The game is left: the view camera's mode flags and held zoom key clear.
    virtual void reset_view_camera_modes() {}
};

class c_game_state_stand_in_provider final : public c_game_state_provider
{
public:
    [[nodiscard]] std::unique_ptr<c_game_state>
    make_state(e_game_state_index index, c_resource_manager_deferred& deferred_events,
               c_resource_manager_deferred& deferred_events_b) override;
    [[nodiscard]] bool simulation_running() const override { return false; }
    [[nodiscard]] bool player_list_refresh_requested() const override { return false; }
    void handle_game_event(c_event_game_to_logic&) override {}
    void handle_logic_event(c_event_logic_to_game&) override {}
};
