#pragma once
// playlist_script_list: the world's running add-on scripts in creation order. A script's position
// is its script index. Every Lua state is used on the tick thread only.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "game/application/c_addon_notifications.h"
#include "scripting/addon_player_output_budget.h"
#include "scripting/component_action_shares.h"
#include "scripting/http_request_lists.h"
#include "scripting/playlist_script.h"
#include "vehicle/microcontroller/lua/lua_sandbox.h"
#include "world/events/script_event.h"

#include <cstdint>
#include <mutex>
#include <thread>

class c_application_data;
class script_component_operations;
class script_http_operations;
class script_operations;
class rate_limited_log;
class script_chat_sink;
class vx_fair_mutex;
class vx_network_api;

// What starting and ticking the scripts reach.
struct addon_script_context
{
    vx_fair_mutex& file_lock;
    c_application_data* application = nullptr;
    script_operations* operations = nullptr;
    // Console lines; null: none.
    rate_limited_log* log = nullptr;
    // Error reports, and the session the started scripts' API reaches; null: none. A started
    // script keeps it, so it outlives the scripts.
    script_chat_sink* chat = nullptr;
    // Passed to the component actions' operations; null: none.
    vx_network_api* peers = nullptr;
};

// The world's scripts hear the world through it: each fan-out (playlist_script_list_fan_out.cpp)
// calls the callback of its name on every script in list order. Fan-outs belong to the thread that
// runs the script phase; one raised from inside a callback nests at most fan_out_depth_limit deep.
class playlist_script_list final : public c_addon_notifications
{
    // Before the scripts: every state closes before the pool goes.
    lua_memory_pool m_pool{addon_limits::pool_bytes, addon_limits::state_bytes};

public:
    playlist_script_list() = default;
    ~playlist_script_list();
    playlist_script_list(const playlist_script_list&) = delete;
    playlist_script_list& operator=(const playlist_script_list&) = delete;

    // New world: a script from the add-on's script record with the next id; none for empty text.
    playlist_script* add_from_playlist(const playlist_script& source, std::int32_t store);
    // Reads "script.lua" again (through the folder check; a refused path gets no state), fills the
    // host record, makes a new state and runs the text; then, unless `skip_data`, its saved data
    // of the save `save_name` becomes its `g_savedata`.
    void start_script(const addon_script_context& context, playlist_script& script, bool skip_data,
                      std::int32_t index, const vx_string& save_name);
    void start_all(const addon_script_context& context, bool skip_data, const vx_string& save_name);
    // onDestroy and close for every script, then each starts again (errors cleared) with its saved
    // data, then onCreate(false). Ids, paths and order stay.
    void reload_all(const addon_script_context& context, const vx_string& save_name);
    // onCreate(is_world_create) for every script in list order.
    void on_create_all(bool is_world_create);
    // The onTick step: every script in list order with the in-tick flag and its duration, then the
    // time budget (see end_budget_window).
    void tick_scripts(const addon_script_context& context, std::int64_t clock_rate);
    // Ticks and wall time of one budget window.
    static constexpr std::uint32_t budget_window_ticks = 30;
    static constexpr std::uint64_t budget_window_ms = 1000;
    // A script's onTick costs its work (its instructions and the calls it started, at
    // addon_limits::instructions_per_ms), or its thread time divided by
    // addon_limits::last_resort_factor when that is more: a busy machine stops no honest script.
    // At the end of a window (budget_window_ticks ticks or budget_window_ms, the first reached):
    // while the scripts together took more than the budget (ms per tick from the application,
    // addon_limits::default_budget_ms without one), a script over its share (the budget divided
    // among the running scripts) is warned with one console line; one still over in the next
    // window is stopped until reloaded, with one console line and a chat line to the admins.
    void end_budget_window(const addon_script_context& context);
    // onDestroy, then close, for every script in list order. The list stays.
    void release();

    // Waiting script events; one more is dropped with a console line.
    static constexpr std::uint32_t script_event_limit = 4096;
    // Script events delivered in one phase; the rest wait for the next.
    static constexpr std::uint32_t phase_delivery_limit = 4096;
    // Queued component actions; one more is dropped with a console line.
    static constexpr std::uint32_t component_action_limit = 4096;
    // The part of the list one add-on may hold.
    static constexpr std::uint32_t component_action_share = component_action_limit / 4;
    // Fan-outs raised from inside callbacks, the outermost counted.
    static constexpr std::int32_t fan_out_depth_limit = 4;
    // Passes a component action stays in the list.
    static constexpr std::uint32_t component_action_passes = 7;

    // The script phase of one logic tick: the script events (those queued meanwhile too, up to
    // phase_delivery_limit), every script's onTick, the HTTP requests, one pass over the component
    // actions.
    void run_script_phase(const addon_script_context& context, std::int64_t clock_rate);
    // Script HTTP: queues a GET of the request text to 127.0.0.1 on the port; the reply reaches
    // every script's httpReply from a later playlists_http_update.
    void playlists_http_get(std::int32_t port, const vx_string& request);
    // One posting and the delivery of the finished requests, through the operations' reply
    // dispatch (the scripts' own fan-out while there are no operations).
    void playlists_http_update();
    // One pass over the component actions through the operations.
    void run_component_actions(script_component_operations& operations, vx_network_api* peers);
    // Appends with age 0; null (and a console line) when the list is full.
    queued_component_action* queue_component_action(const queued_component_action& action);

    void queue_script_event(const script_event& event) override;
    // The fan-out of one held-back event.
    void deliver_script_event(const script_event& event);

    void playlists_on_create(bool is_world_create);
    void playlists_on_destroy();
    void playlists_on_player_join(const c_addon_player& player) override;
    void playlists_on_player_leave(const c_addon_player& player) override;
    void playlists_on_player_die(const c_addon_player& player) override;
    void playlists_on_player_respawn(const c_addon_player& player) override;
    void playlists_on_chat_message(std::uint16_t peer_id, const vx_string& name,
                                   const vx_string& text) override;
    void playlists_on_custom_command(const vx_string& text, std::span<const std::string_view> tokens,
                                     std::uint16_t peer_id, bool admin, bool authorised) override;
    void playlists_on_toggle_map(std::uint16_t peer_id, bool is_open) override;
    void playlists_on_player_sit(std::uint16_t peer_id, std::int32_t vehicle_id,
                                 const vx_string& seat) override;
    void playlists_on_character_sit(std::uint32_t object_id, std::int32_t vehicle_id,
                                    const vx_string& seat) override;
    void playlists_on_creature_sit(std::uint32_t object_id, std::int32_t vehicle_id,
                                   const vx_string& seat) override;
    void playlists_on_player_unsit(std::uint16_t peer_id, std::int32_t vehicle_id,
                                   const vx_string& seat) override;
    void playlists_on_character_unsit(std::uint32_t object_id, std::int32_t vehicle_id,
                                      const vx_string& seat) override;
    void playlists_on_creature_unsit(std::uint32_t object_id, std::int32_t vehicle_id,
                                     const vx_string& seat) override;
    void playlists_on_character_pickup(std::uint32_t carrier_id, std::uint32_t carried_id) override;
    void playlists_on_creature_pickup(std::uint32_t carrier_id, std::uint32_t creature_id,
                                      std::int32_t creature_kind) override;
    void playlists_on_equipment_pickup(std::uint32_t character_id, std::uint32_t object_id,
                                       std::int32_t item_type) override;
    void playlists_on_equipment_drop(std::uint32_t character_id, std::uint32_t object_id,
                                     std::int32_t item_type) override;
    void playlists_on_vehicle_spawn(std::uint32_t vehicle_id, std::int32_t peer_id, const vx_vec3d& position,
                                    std::int32_t cost) override;
    void playlists_on_vehicle_load(std::uint32_t vehicle_id);
    void playlists_on_vehicle_unload(std::uint32_t vehicle_id);
    void playlists_on_vehicle_teleport(std::uint32_t vehicle_id, std::int32_t peer_id,
                                       const vx_vec3d& position) override;
    void playlists_on_vehicle_despawn(std::uint32_t vehicle_id, std::int32_t peer_id) override;
    // From another thread the report waits for the next script phase.
    void playlists_on_vehicle_damaged(std::uint32_t vehicle_id, float damage, const vx_vec3i& voxel,
                                      std::int32_t body_id) override;
    void playlists_on_object_load(std::uint32_t object_id);
    void playlists_on_object_unload(std::uint32_t object_id);
    void playlists_on_button_press(std::uint32_t vehicle_id, std::uint16_t peer_id, const vx_string& name,
                                   bool pressed) override;
    void playlists_on_spawn_addon_component(std::uint32_t id, const vx_string& display_name,
                                            const vx_string& type_name, std::int32_t addon_index);
    void playlists_on_fire_extinguished(const vx_vec3d& position) override;
    void playlists_on_forest_fire_spawned(std::int32_t objective_id, const vx_vec3d& position);
    void playlists_on_forest_fire_extinguished(std::int32_t objective_id, const vx_vec3d& position);
    void playlists_on_oil_spill(std::int32_t tile_x, std::int32_t tile_y, float change, float amount,
                                std::int32_t vehicle_id) override;
    void playlists_on_tsunami(const vx_mat4d& transform, float magnitude) override;
    void playlists_on_whirlpool(const vx_mat4d& transform, float magnitude) override;
    void playlists_on_meteor(const vx_mat4d& transform, float magnitude) override;
    void playlists_on_tornado(const vx_mat4d& transform) override;
    void playlists_on_volcano(const vx_mat4d& transform) override;
    void playlists_on_http_reply(std::int32_t port, const vx_string& request, const vx_string& reply);

    // Held-back events in queue order.
    vx_ring_array<script_event> script_events;
    // Component actions in the order they were queued.
    vx_ring_array<queued_component_action> component_actions;
    // What each add-on holds of component_actions.
    component_action_shares component_shares;
    // Console lines of the caps; null: none.
    rate_limited_log* log = nullptr;

    vx_ring_array<vx_owned_ptr<playlist_script>> scripts;
    std::uint32_t next_script_id = 0;
    // The requests of every script; a reload leaves them, the world's release empties them.
    http_request_lists http;
    // Where replies are dispatched; set when the scripts start.
    script_http_operations* http_operations = nullptr;
    // Output all scripts sent in this tick (see addon_limits::world_output_bytes_per_tick).
    std::uint64_t output_bytes_this_tick = 0;
    // What all scripts send each player.
    addon_player_output_budget player_output;
    // The calls into the scripts open now: one chain, whose work belongs to its outermost script.
    addon_call_chain call_chain;
    // The current budget window: its ticks, its start (wall ms), and all scripts' onTick time.
    std::uint32_t budget_ticks = 0;
    std::uint64_t budget_start_ms = 0;
    std::uint64_t budget_spent_us = 0;
    // The clock of the budget (microseconds of the thread's CPU time); empty: lua_monotonic_us.
    lua_clock_us budget_clock;

    [[nodiscard]] lua_memory_pool& pool() { return m_pool; }

private:
    // The vehicle damage reported from another thread, delivered at the start of the next phase.
    struct pending_damage
    {
        std::uint32_t vehicle_id = 0;
        float damage = 0.0f;
        vx_vec3i voxel;
        std::int32_t body_id = 0;
    };

    template <typename Call>
    void fan_out(const char* callback, Call&& call);
    void print_cap(const char* topic, const char* line);
    [[nodiscard]] bool on_tick_thread() const;
    void deliver_pending_damage();

    std::int32_t m_fan_out_depth = 0;
    // The thread that ran the last script phase; none before the first.
    std::thread::id m_tick_thread;
    std::mutex m_pending_damage_lock;
    vx_ring_array<pending_damage> m_pending_damage;
};
