#pragma once
// c_client_game: the client program's game: c_application_state_game in the client role over a
// world of its own (the running states' world hooks, states provider and the client's event
// application, assembled as the world test client assembles them), driven by the connection's
// session. update runs once per frame on the main thread (the ticks run on the update thread
// once the simulation state runs); forward_input hands the frame's window and pad input to the
// application state.

#include "client/app/c_client_connection.h"
#include "client/app/c_input_forwarder.h"
#include "engine/core/vx_log_output.h"
#include "engine/platform/root/vx_platform.h"
#include "engine/platform/root/vx_platform_input.h"
#include "scripting/operations/c_script_operators.h"
#include "settings/c_application_data.h"

#include <cstdint>
#include <memory>
#include <vector>

class c_application_state_game;
class c_client_event_application;
class c_scene_peer_session;
class c_logic_state_provider;
class c_simulation_presentation;
class c_wardrobe_presentation;
class c_renderer;
class vx_platform_api;
class vx_resource_manager;

class c_client_game
{
public:
    c_client_game();
    ~c_client_game();
    c_client_game(const c_client_game&) = delete;
    c_client_game& operator=(const c_client_game&) = delete;

    // Builds the world and the states over the connection's session (connect first). With a window
    // platform and resources the simulation state's screens are made and drawn with them.
    void build(c_client_connection& connection, vx_platform_api* window_platform = nullptr,
               vx_resource_manager* resources = nullptr, c_renderer* renderer = nullptr);
    // One frame: the application state's update, then the simulation state's queued UI actions
    // (the overlay's, and the first entry's `queue_ui_actions`).
    void update();
    // Draws the simulation state's screens over the frame while it is current.
    void draw_screens();
    // The game's own GPU objects (the frame records' uploads run on its manager): created and
    // updated on the GL thread, before the frame that draws them.
    void update_gpu_resources(vx_fair_mutex& file_lock);
    // The current state's own frame under the status line: the wardrobe's, or the simulation
    // state's game view (the frame pipeline, the debug views and the overlay).
    void draw_state_frame();
    // Ids pressed in order when the simulation state is first entered.
    void queue_ui_actions(std::vector<std::uint32_t> ids) { m_first_actions = std::move(ids); }
    // The window's queues and the pads' button events of this frame; the pointer is in window
    // pixels of a window `width` by `height`.
    void forward_input(vx_platform_input& input, std::int32_t width, std::int32_t height);
    // Stops the ticks and lets the world go (before the connection closes).
    void release();

    [[nodiscard]] bool built() const { return m_game != nullptr; }
    // The simulation state is current.
    [[nodiscard]] bool in_world() const;
    // The wardrobe state is current.
    [[nodiscard]] bool in_wardrobe() const;
    [[nodiscard]] c_application_state_game* state() { return m_game.get(); }
    [[nodiscard]] c_application_data& application() { return m_application; }

private:
    console_log_output m_log;
    vx_platform m_platform;
    c_application_data m_application;
    // Outlives the logic and the world.
    c_script_operators m_script_operators;
    std::shared_ptr<c_scene_peer_session> m_scene_peers;
    std::unique_ptr<c_application_state_game> m_game;
    std::unique_ptr<c_client_event_application> m_events;
    c_input_forwarder m_forwarder;
    c_logic_state_provider* m_states = nullptr;
    c_simulation_presentation* m_screens = nullptr;
    c_wardrobe_presentation* m_wardrobe = nullptr;
    std::vector<std::uint32_t> m_first_actions;
    bool m_entered = false;
    std::int32_t m_width = 1;
    std::int32_t m_height = 1;
    // The game view drew the overlay this frame.
    bool m_view_drawn = false;
};
