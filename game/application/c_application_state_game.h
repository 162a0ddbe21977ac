#pragma once
// c_application_state_game: the one application state of the process. It owns the five game
// states, the world (through c_scene_hooks), the two event queues between presentation and logic,
// the two deferred resource queues and the update thread "update", and it drives the server ticks.
//
// The server builds it once the session has started, then calls update() once per main-loop
// iteration. The tick driver step_session runs at most one server tick per call at tick_rate ticks
// per second; it runs on the main thread, or on the update thread while the simulation state is
// current and running.
//
// Headless: no UI, atlas, sprite, version label, material or game resource is made; the deferred
// resource events are executed at build and shutdown, and discarded (destroys carried out) every
// frame. The ticks run only the transport intake, the drain of the logic's events and the sends
// until the world and its logic exist.

#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/core/vx_worker_thread.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "engine/platform/gpu/vx_resource_manager.h"
#include "engine/platform/root/vx_platform_input.h"
#include "game/application/c_addon_notifications.h"
#include "game/application/c_application_ui_hooks.h"
#include "game/application/c_game_message_rings.h"
#include "game/application/c_game_state_provider.h"
#include "game/application/c_scene_hooks.h"
#include "game/application/c_session_hooks.h"
#include "game/states/c_game_render_assets.h"
#include "game/states/c_game_state.h"
#include "net/messages/character_input_state.h"
#include "world/events/event_queues.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class vx_network_api;
class vx_log_output;

// The pace of a client applying buffered server updates.
struct c_update_pacing
{
    // Milliseconds per update.
    std::uint32_t period_ms = 16;
    // Updates to apply in this call.
    std::uint32_t count = 0;
};

// `buffered` updates waiting, `elapsed_ms` since the last one applied (at most 100) and the
// server's measured tick length: the period follows the server's tick length (1 to 100 ms) and
// moves toward 16 ms while more than 4 updates wait, when the elapsed time is also stretched to
// catch up; at most 10 updates per call.
[[nodiscard]] c_update_pacing client_update_pacing(std::uint32_t buffered, std::uint32_t elapsed_ms,
                                                   float server_tick_length);

// The simulation state's input block: written by the presentation side, turned into requests
// by collect_local_requests, both under its lock.
struct c_local_input
{
    vx_fair_mutex lock;
    c_character_input_state state;
};

// The objects the application state works with. Each null hook gets its stand-in.
struct c_application_state_game_parts
{
    std::unique_ptr<c_scene_hooks> scene;
    std::unique_ptr<c_session_hooks> session;
    std::unique_ptr<c_game_state_provider> states;
    // The api whose closed objects the ticks collect; may be null.
    vx_network_api* network = nullptr;
    // Milliseconds, wrapping at 2^32; time_now_ms when empty.
    std::function<std::uint32_t()> clock;
    // The add-ons told of players joining and leaving; none when null.
    std::unique_ptr<c_addon_notifications> addons;
    // The add-ons as the world holds them (not owned; it outlives the ticks); wins over `addons`.
    c_addon_notifications* addons_in_world = nullptr;
    // The request handling of the tick, one request message at a time; the messages are dropped
    // unhandled while it is empty.
    std::function<void(c_network_message_client_to_server_request&)> request_handler;
    // The application of one server update's events (the server's own and a client's); the
    // caller frees the update afterwards. While it is empty only ready-to-spawn and the relayed
    // vehicle button and keypad uses are applied.
    std::function<void(vx_platform*, c_application_data*, c_server_to_client_event_list&)> event_application;
    // Where the application state's console lines go; none when null.
    vx_log_output* log = nullptr;
    // The UI the input handlers ask; the stand-in when null.
    std::unique_ptr<c_application_ui_hooks> ui;
};

class c_application_state_game
{
public:
    static constexpr const char* door_sound_a_file = "audio/fx2/marlinvale_door_open_03.ogg";
    static constexpr const char* door_sound_b_file = "audio/fx2/marlinvale_door_open_02.ogg";
    static constexpr std::uint32_t update_thread_period_ms = 16;
    // The tick driver's backlog is cut to two periods or this, the longer: the main loop makes up
    // a late frame by running its next frames at once, and the ticks owed must still be there
    // when it does, or those frames run none.
    static constexpr std::uint32_t tick_backlog_floor_ms = 100;

    // The thread "update": runs the tick driver every 16 ms under its own step lock, sleeping for
    // the rest of each period.
    class update_thread final : public vx_thread_object
    {
    public:
        explicit update_thread(c_application_state_game& owner);
        ~update_thread() override;

        void update();
        // Held for each run of the tick driver.
        [[nodiscard]] vx_fair_mutex::guard lock_steps() { return m_step_lock.lock(); }

    protected:
        void on_thread_loop() override { update(); }

    private:
        c_application_state_game& m_owner;
        vx_fair_mutex m_step_lock;
    };

    explicit c_application_state_game(c_application_state_game_parts parts = {});
    ~c_application_state_game();
    c_application_state_game(const c_application_state_game&) = delete;
    c_application_state_game& operator=(const c_application_state_game&) = delete;

    void build(vx_platform* platform, c_application_data& application);
    // After build: the world from its save or a new one; false when start-up must stop.
    // Then new characters appear at the start island's fast-travel point.
    [[nodiscard]] bool start_world(vx_platform* platform, c_application_data& application)
    {
        if (!m_states->start_world(platform, application))
        {
            return false;
        }
        spawn_position = {0.0, 8.0, 0.0};
        if (const std::optional<vx_vec3d> spawn = m_scene->start_island_spawn(spawn_position))
        {
            spawn_position = *spawn;
        }
        return true;
    }
    void release(vx_platform* platform, c_application_data& application);
    void shutdown();
    // Once per main-loop iteration.
    void update(vx_platform* platform, c_application_data& application);
    void on_char(std::uint32_t character);

    // ---- input, once per frame on the main thread (c_application_state_game_input.cpp). Keys are
    // engine key codes (0 to 104; others are dropped), action 1 a press; pads 0 to 7 with
    // buttons 0 to 47 (others are ignored); a value that is not finite reads 0.
    void on_key(std::int32_t key, std::int32_t action);
    void on_key_press(std::int32_t key);
    // The pointer in -1..1 and the wheel's steps; the state gets the movement since the last
    // position (none for the first one after forget_pointer).
    void on_mouse_move(float x, float y, float wheel);
    void forget_pointer() { m_has_pointer = false; }
    void on_mouse_button(std::int32_t button, std::int32_t action);
    void on_gamepad_axes(const vx_gamepad_state& pad);
    void on_action(const vx_gamepad_state& pad, std::int32_t button, std::int32_t action);
    // What no UI or state took: the pause, photo mode and creative menu actions, then the input
    // record's buttons.
    void handle_bound_key(std::int32_t key, std::int32_t action);
    void handle_bound_mouse_button(std::int32_t button, std::int32_t action);
    void handle_bound_pad_button(std::int32_t pad, std::int32_t button, std::int32_t action);
    // The input record's button bits from the bindings of the bit table, under the input lock.
    void update_input_buttons_key(std::int32_t key, std::int32_t action);
    void update_input_buttons_mouse(std::int32_t button, std::int32_t action);
    void update_input_buttons_pad(std::int32_t pad, std::int32_t button, std::int32_t action);
    // The pause action.
    void toggle_pause();
    // Zeroes the input record and marks all of it changed, so that the zeros are sent; takes the
    // input lock.
    void reset_input();
    [[nodiscard]] c_application_ui_hooks& ui() { return *m_ui; }
    // The pause menu's page: 0 closed, 1 open (kept here until the pause menu exists), and its
    // countdown.
    std::int32_t pause_menu_page = 0;
    std::int32_t pause_menu_countdown = 0;

    // The tick driver.
    void step_session();
    // One tick of the authority (server_tick.cpp).
    void server_tick();
    // One tick of a client; `update_rate` takes the updates applied per second.
    void client_tick(std::uint32_t& update_rate);
    // Received vehicle data and workbench contents, front first, each deleted once handled.
    void process_vehicle_messages();
    // The local player's requests of this tick, pushed onto `target`.
    void collect_local_requests(c_client_to_server_request_queue& target);
    // The identity service's late verdict on a ticket: a refusal removes the player next tick.
    // Any thread.
    void auth_ticket_callback(std::uint64_t steam_id, std::int32_t response);
    void start_update_thread();
    void stop_update_thread();
    void switch_state(vx_platform* platform, c_application_data& application);
    // Asks the logic to save the world: into its own save, or with a name into that folder once
    // (the world's save name stays).
    void queue_save_scene(const vx_string& name = vx_string());
    // Replaces the request handling of the tick (before the ticks start).
    void set_request_handler(std::function<void(c_network_message_client_to_server_request&)> handler)
    {
        m_request_handler = std::move(handler);
    }
    // Replaces the application of server updates (before the ticks start).
    void set_event_application(
        std::function<void(vx_platform*, c_application_data*, c_server_to_client_event_list&)> application)
    {
        m_event_application = std::move(application);
    }
    // The add-ons told of players and their chat.
    [[nodiscard]] c_addon_notifications& addons() { return *m_addons_view; }

    // Authority ticks per second (0 acts as 1).
    void set_tick_rate(std::uint32_t rate);
    [[nodiscard]] std::uint32_t tick_rate();
    [[nodiscard]] std::uint32_t measured_tick_rate();
    // Server ticks run so far.
    [[nodiscard]] std::uint64_t server_tick_count() const { return m_server_ticks; }

    [[nodiscard]] c_scene_hooks& scene() { return *m_scene; }
    [[nodiscard]] c_session_hooks& session() { return *m_session; }
    [[nodiscard]] c_game_state* current_state() const { return m_current_state; }
    [[nodiscard]] std::int32_t current_state_index() const { return m_switch.current; }
    [[nodiscard]] c_game_state* game_state(e_game_state_index index) const;
    [[nodiscard]] bool update_thread_running() const { return m_update_thread_running; }
    // Holds the update thread's ticks (uncontended while it does not run): the world stays still.
    [[nodiscard]] vx_fair_mutex::guard lock_ticks() { return m_update_thread.lock_steps(); }
    // The GL thread's resource manager the deferred lists run on.
    [[nodiscard]] vx_resource_manager& resource_manager() { return m_resource_manager; }

    // 1: the update thread may run the ticks while the simulation state is current. Off on a
    // dedicated server, where every tick runs on the main thread.
    bool use_update_thread = true;
    // When set, release starts a new hosted session.
    bool host_after_release = false;
    // A player's process: the world's render objects are made on the GL thread, never dropped.
    bool draws_world = false;
    // A test aid: step_session runs a server tick on every call, whatever the time.
    bool unpaced_ticks = false;
    // A test aid: when not 0, the ticks' period in ms in place of the tick rate's.
    std::uint32_t tick_period_ms = 0;
    bool set_loaded_sent = false;
    // The state a step asks for; switch_state applies it.
    game_state_switch& state_switch() { return m_switch; }
    // The rings in which received messages wait for their step.
    c_game_message_rings rings;
    // Every 16th tick sends statistics, every transform_period-th the peers' transforms.
    std::uint32_t stats_counter = 0;
    std::uint32_t transform_counter = 0;
    std::uint32_t transform_period = 10;
    // Client tick pacing and rate.
    std::uint32_t last_update_time = 0;
    vx_ring_array<std::uint32_t> update_times;
    std::uint32_t client_update_rate = 62;
    // Local requests: the input block, chat lines and voice packets waiting to go, requests queued
    // by other parts of the game, and the two periodic counters.
    c_local_input local_input;
    vx_ring_array<vx_string> chat_outbox;
    struct voice_packet
    {
        vx_array<std::uint8_t> audio;
        std::uint32_t value = 0;
    };
    vx_ring_array<voice_packet> voice_outbox;
    c_client_to_server_request_queue outgoing_requests;
    bool voice_state = false;
    std::uint32_t voice_state_counter = 0;
    std::uint32_t net_stats_counter = 0;
    // Set once the revealed-map mask was cleared for the clear_fow setting.
    bool fog_cleared = false;
    // Everyone joined is asleep (the world clock runs fast); a join wakes everyone.
    bool all_asleep = false;
    // Where new player characters appear: the start island's spawn point once the world started.
    vx_vec3d spawn_position{0.0, 8.0, 0.0};
    std::uint32_t last_tick_time = 0;
    std::uint32_t previous_tick_start = 0;
    // Milliseconds between this tick and the previous one, at most 100.
    std::uint32_t tick_interval = 0;
    vx_string door_sound_a;
    vx_string door_sound_b;
    game_to_logic_queue game_to_logic_events;
    logic_to_game_queue logic_to_game_events;
    c_resource_manager_deferred deferred_events;
    c_resource_manager_deferred deferred_events_b;
    // Filled and released only by a client's renderer.
    c_game_render_assets render_assets;

private:
    [[nodiscard]] std::uint32_t now() const { return m_clock(); }
    template <typename Matches>
    void handle_bound_input(const Matches& matches, std::int32_t action);
    template <typename Matches>
    void update_input_buttons(const Matches& matches, std::int32_t action);

    void drain_logic_events();
    // One server update's events, through the event application.
    void apply_server_update(c_server_to_client_event_list& events);
    void flush_deferred_events();
    // The end of update: the queued render events run or go, by draws_world.
    void settle_deferred_events();

    // The client world of the process: the scene's part of the server's messages.
    [[nodiscard]] c_client_world_hooks& client_world();
    // What a join snapshot takes of the world this tick.
    void fill_join_world(c_join_world& join);

    vx_resource_manager m_resource_manager;
    // Ids whose ticket the identity service refused after admission; appended to by its
    // callback on another thread.
    vx_fair_mutex m_auth_failed_lock;
    vx_ring_array<std::uint64_t> m_auth_failed_steam_ids;
    std::unique_ptr<c_scene_hooks> m_scene;
    std::unique_ptr<c_session_hooks> m_session;
    std::unique_ptr<c_game_state_provider> m_states;
    vx_network_api* m_network = nullptr;
    std::function<std::uint32_t()> m_clock;
    std::unique_ptr<c_addon_notifications> m_addons;
    c_addon_notifications* m_addons_view = nullptr;
    std::function<void(c_network_message_client_to_server_request&)> m_request_handler;
    std::function<void(vx_platform*, c_application_data*, c_server_to_client_event_list&)>
        m_event_application;
    vx_log_output* m_log = nullptr;
    std::unique_ptr<c_application_ui_hooks> m_ui;
    bool m_has_pointer = false;
    float m_pointer_x = 0.0f;
    float m_pointer_y = 0.0f;
    std::unique_ptr<c_client_world_hooks> m_client_world;
    vx_platform* m_platform = nullptr;
    c_application_data* m_application = nullptr;

    bool m_update_thread_running = false;
    vx_ring_array<std::unique_ptr<c_game_state>> m_game_states;
    c_game_state* m_current_state = nullptr;
    game_state_switch m_switch;
    std::uint64_t m_server_ticks = 0;
    std::uint32_t m_tick_rate = 60;
    vx_fair_mutex m_tick_rate_lock;
    std::uint32_t m_measured_tick_rate = 60;
    vx_fair_mutex m_measured_rate_lock;
    // Built last, stopped first.
    update_thread m_update_thread{*this};
};
