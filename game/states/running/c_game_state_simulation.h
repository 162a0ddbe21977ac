#pragma once
// c_game_state_simulation: game state 0, in which the world is played. It owns the game logic
// (whose tick the server and client ticks run, not update_tick), the input state the key handlers
// fill under its lock, the debug switches, and its presentation (HUD, overlay, map, camera),
// which is headless on the server. Its build starts the session (the world from its save, or a
// new one) and keeps the result for the caller; its release waits for a running save and then
// removes "working_server".
//
// The same steps run on every process; only the presentation differs.

#include "engine/core/vx_array.h"
#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_string.h"
#include "game/logic/c_game_logic.h"
#include "game/states/c_game_state.h"
#include "game/states/running/c_game_view_camera.h"
#include "game/states/running/c_interactable_label_table.h"
#include "game/states/running/c_state_presentation.h"
#include "game/states/running/world_popup.h"
#include "net/messages/c_client_to_server_request.h"
#include "world/events/c_event_logic_to_game.h"
#include "world/events/map_render_data.h"
#include "world/scene/c_game_session_start.h"

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>

class c_application_ui_hooks;
struct input_action;
class c_save_supervisor;
class c_save_chat_sink;
class vx_log_output;
class vx_network_api;
class vx_resource_manager;
class rate_limited_log;

// The held inputs the key and button handlers fill and the logic reads each tick.
struct simulation_input_state
{
    std::array<std::uint8_t, 64> held{};
    // Kept by a reset.
    std::uint8_t input_enabled = 0;
    std::array<std::uint8_t, 4> further{};

    // Zeroes the held inputs and sets the further bytes to 1, 255, 1, 1.
    void reset();
};

// The HUD's message line, filled by the handling of logic events.
struct c_hud_message
{
    bool shown = false;
    vx_string text;
    std::int32_t kind = 1;
    std::array<std::uint8_t, 3> small_fields{};
    float value = 100.0f;
    // The looked-at target's tooltip as the last logic event gave it.
    interactable_tooltip_data tooltip;
};

// The keypad's target: the component whose value boxes it edits; vehicle id 0 when none.
struct keypad_target
{
    std::int32_t vehicle_id = 0;
    std::int32_t body_index = 0;
    vx_vec3i voxel{};
};

// The weather display values of the HUD.
struct weather_display_values
{
    std::array<std::int32_t, 4> world{};
    float world_value = 0.0f;
    float time_of_day = 0.0f;
    std::array<float, 3> listener_weather{};
    bool is_override_weather_off = false;
    float listener_wind = 0.0f;
    bool is_tornado_active = false;
};

// An edit box's text read as a number: a decimal float (as atof reads its leading part), 0 when
// empty, not finite or beyond the float range.
[[nodiscard]] float ui_edit_number(std::string_view text);
// The same as a decimal integer (as atoi), 0 when empty or outside the 32-bit range.
[[nodiscard]] std::int32_t ui_edit_integer(std::string_view text);

// What the simulation state is made with besides the two render references.
struct c_simulation_state_parts
{
    // The world as the logic sees it, and the process's roles.
    c_logic_world* logic_world = nullptr;
    logic_role role;
    // The world's save supervision (start, poll, the pending autosave), kept by the states' maker.
    c_save_supervisor* saves = nullptr;
    // Where the state's requests to the server go; none when null.
    c_client_to_server_request_queue* requests = nullptr;
    // The save's chat answers and failure lines; none when null.
    c_save_chat_sink* save_chat = nullptr;
    vx_log_output* log = nullptr;
    // Headless when null.
    std::unique_ptr<c_state_presentation> presentation;
};

class c_game_state_simulation final : public c_game_state
{
public:
    static constexpr std::uint32_t component_type_count = 60;
    static constexpr const char* working_folder = "working_server";

    c_game_state_simulation(c_resource_manager_deferred* resource_manager, vx_render_context* render_context,
                            c_simulation_state_parts parts);
    ~c_game_state_simulation() override;

    void build(vx_platform* platform, vx_render_context* render_context, c_application_data* app_data,
               c_scene* world, logic_to_game_queue& logic_events) override;
    void release(vx_platform* platform, c_application_data* app_data) override;
    void on_enter(vx_platform* platform, c_application_data* app_data,
                  game_state_switch& state_switch) override;
    void on_leave(vx_platform* platform, c_application_data* app_data,
                  game_state_switch& state_switch) override;

    [[nodiscard]] c_game_logic& logic() { return m_logic; }
    [[nodiscard]] c_state_presentation& presentation() { return *m_presentation; }
    // Where the state's console lines go; null for none.
    [[nodiscard]] vx_log_output* log() const { return m_log; }

    // ---- events of the logic and UI actions (main thread; c_game_state_simulation_events.cpp,
    // c_game_state_simulation_actions.cpp)
    // One popped event, which stays the caller's. The player list reads the session (may be null).
    void handle_logic_event(vx_platform* platform, c_application_data* data, vx_network_api* session,
                            game_to_logic_queue& game_events, c_event_logic_to_game& event);
    void handle_ui_action(vx_platform* platform, c_application_data* data, game_state_switch& state_switch,
                          game_to_logic_queue& game_events, std::uint32_t action) override;
    // The notification system's callback: a notification of kind 0 or 11 wakes a sleeping player.
    static void on_notification(std::int32_t kind, c_game_state_simulation& state);
    // The tab column shows when `visible`, with exactly the panel dev_panel_index selects.
    static void show_dev_panel(c_game_state_simulation& state, bool visible);
    static void fill_interactable_label(c_interactable_label_table& table, std::string_view text);
    // Moves the element to the world position's place on the screen (x scaled by the aspect);
    // true when the point was clamped to the screen's edge.
    static bool place_world_label(const world_label_camera& camera, const vx_vec3d& position,
                                  vx_vec2& element);
    // The UI actions queued since the last drain (the client's --ui-actions among them).
    ui_action_queue pending_ui_actions;
    [[nodiscard]] c_save_supervisor& saves() { return m_saves; }
    // What build's session start gave; empty when it did not run (no world or no platform).
    [[nodiscard]] std::optional<e_session_start_result> session_start() const { return m_session_start; }
    [[nodiscard]] c_scene* world() const { return m_world; }

    // ---- the game view (main thread; c_game_state_simulation_render.cpp)
    void render(vx_render_context* render_context, vx_render_pipeline& pipeline, const vx_view_size& view,
                game_to_logic_queue& game_events) override;
    // The frame: the logic's pending record taken over, then drawn by the presentation; with no
    // record, or with the full-screen map open, a 10 ms sleep.
    void render_view(game_to_logic_queue& game_events);
    // Steps 1-3: under the frame lock, a pending record becomes the current one (the previous one
    // is deleted), its deferred events run in order on gpu_resources and the camera takes its
    // block. The current record, or null.
    c_logic_frame_record* take_frame();
    // Drops the logic's records unless the physics debug view keeps them (the update thread
    // starts).
    void flush_frames();
    // The GL thread's resource manager the records' events run on; null: they are dropped with
    // the record.
    vx_resource_manager* gpu_resources = nullptr;
    // The render's idle sleep; tests replace it.
    std::function<void(std::uint32_t)> frame_sleep;
    static constexpr std::uint32_t idle_sleep_ms = 10;

    // ---- input (main thread of a process with a window; c_game_state_simulation_input.cpp)
    bool on_char(game_state_switch& state_switch, game_to_logic_queue& game_events,
                 std::uint32_t character) override;
    bool on_key(game_state_switch& state_switch, game_to_logic_queue& game_events, std::int32_t key,
                std::int32_t action) override;
    void on_key_press(game_state_switch& state_switch, game_to_logic_queue& game_events,
                      std::int32_t key) override;
    void on_mouse_move(game_state_switch& state_switch, game_to_logic_queue& game_events, float dx, float dy,
                       float wheel) override;
    void on_mouse_button(game_state_switch& state_switch, game_to_logic_queue& game_events,
                         std::int32_t button, std::int32_t action) override;
    void on_gamepad_axes(game_state_switch& state_switch, game_to_logic_queue& game_events,
                         const vx_gamepad_state& pad) override;
    void on_action(game_state_switch& state_switch, game_to_logic_queue& game_events,
                   const vx_gamepad_state& pad, std::int32_t button, std::int32_t action) override;
    [[nodiscard]] bool is_mouse_look_active() override;
    // The bound-input handlers of a key, a mouse button (pad id -1 both) and a pad button.
    void handle_bound_key(game_to_logic_queue& game_events, std::int32_t key, std::int32_t action);
    void handle_bound_mouse_button(game_to_logic_queue& game_events, std::int32_t button,
                                   std::int32_t action);
    void handle_bound_pad_button(game_to_logic_queue& game_events, std::int32_t pad, std::int32_t button,
                                 std::int32_t action);
    // The UI the handlers ask; the stand-in's answers while null.
    c_application_ui_hooks* ui = nullptr;

    // Members in their order: built in it and destroyed in reverse, so the logic goes last of
    // what the state owns.
    c_application_data* app_data = nullptr;

private:
    c_game_logic m_logic;
    // The HUD, overlay, map, screen batch, profilers, camera and version label.
    std::unique_ptr<c_state_presentation> m_presentation;

public:
    // Guarded by input_lock: the tick thread reads it.
    simulation_input_state input_state;
    vx_fair_mutex input_lock;
    bool right_mouse_held = false;
    bool labels_detailed_held = false;
    bool show_network_ui = false;
    std::uint32_t debug_view_flags = 0;
    bool show_driving_controls = false;
    bool ocean_render_enabled = false;
    std::uint32_t dev_panel_index = 0;
    // One switch per vehicle component type; 60 zeros after build.
    vx_array<std::uint8_t> component_debug_flags;
    c_hud_message hud_message;
    vx_string benchmark_path;
    bool photo_mode_active = false;
    bool photo_mode_controls_hidden = false;
    bool noclip_enabled = false;
    bool is_in_bed = false;
    bool free_look_held = false;

    // What the handling of logic events stores.
    std::array<float, 4> wave_values{};
    bool voice_chat_active = false;
    bool death_screen = false;
    bool saving_game = false;
    bool face_mask_visible = false;
    bool trim_visible = false;
    bool rogue_mode_ended = false;
    bool player_list_refresh_pending = false;
    weather_display_values weather_ui;
    std::array<float, 4> trim_values{};
    // The stat bars' last values (NaN: none yet).
    std::array<float, 4> stat_bar_values{
        std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(),
        std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()};
    // The creative menu's weather, time and wind override values.
    std::array<std::uint8_t, 3> creative_overrides{};
    keypad_target keypad;
    // Owned; null until the first map render data.
    vx_owned_ptr<map_render_data> map_render;
    // The script popups, at most max_world_popups.
    static constexpr std::uint32_t max_world_popups = 1024;
    vx_ring_array<vx_owned_ptr<world_popup>> world_labels;
    c_interactable_label_table tooltip_text;
    std::uint64_t active_research = 0;
    std::uint64_t map_island_reference = 0;
    vx_mat4d map_player_transform{};
    vx_mat3 map_heading{};
    // The developer overlay: the tab column's visibility, the pause button's label, the recorder.
    bool dev_tabs_visible = false;
    vx_string dev_pause_label{"||"};
    bool recorder_record = false;
    bool recorder_clear_requested = false;
    bool recorder_replay_requested = false;

    // F2's physics debug view: 0 or 1.
    std::uint32_t vehicle_debug_mode = 0;
    c_game_view_camera view_camera;
    // Set while the state is current.
    bool in_world = false;
    bool creative_menu_open = false;
    // The input-blocked flag, the two panels that block movement input and the further flag.
    bool input_blocked = false;
    bool movement_panels_shown = false;
    bool further_input_block = false;
    bool hotbar_holds_input = false;
    bool sprint_held = false;
    bool trim_held = false;
    bool emote_wheel_held = false;
    bool quick_chat_held = false;
    bool voice_chat_held = false;
    bool zoom_held = false;
    bool seated = false;
    // The emote wheel's pointer selection.
    bool emote_wheel_armed = false;
    float emote_wheel_distance = 0.0f;
    std::int32_t emote_wheel_sector = 0;

    // The running flag that lets the application state tick on its update thread: clear while the
    // full-screen map is open (the ticks then run on the main thread).
    [[nodiscard]] bool running() const;

private:
    // The handlers' common steps once a binding matched (steps 1 to 10), `matches` telling
    // whether an action's binding of the variant's kind is this input.
    template <typename Matches>
    void handle_bound_input(game_to_logic_queue& game_events, const Matches& matches, std::int32_t action,
                            bool pad);
    [[nodiscard]] c_application_ui_hooks& ui_hooks() const;

    c_save_supervisor& m_saves;
    c_client_to_server_request_queue* m_requests;
    c_save_chat_sink* m_save_chat;
    vx_log_output* m_log;
    c_scene* m_world = nullptr;
    vx_platform* m_platform = nullptr;
    std::optional<e_session_start_result> m_session_start;
    std::unique_ptr<rate_limited_log> m_lines;
    friend struct simulation_event_handlers;
    friend struct simulation_action_handlers;
    // Releases every popup whose ui id is `ui_id`, keeping the others' order.
    void remove_popups(std::int32_t ui_id);
    // The popup list's cap and the map events without render data give a line.
    void write_line(std::string_view topic, std::string_view line);
};
