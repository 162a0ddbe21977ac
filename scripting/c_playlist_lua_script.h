#pragma once
// c_playlist_lua_script: the host of one running add-on script. A Lua state over the shared
// sandbox (text chunks only, capped allocator, guarded pattern functions) with the server API
// registered, the record the API reaches the world through, the error state and the time watch.
//
// Errors are kept as the text after Lua's chunk position ("[string \"...\"]:12:"), leading
// blanks trimmed; a text without that position is kept whole.
//
// A call is measured in work: the Lua instructions it runs (the count hook) and a fixed amount for
// each call into a script it starts. Past call_limit_work, or past call_wall_limit_ms of the
// thread's time (the last resort for work the hook cannot see), it is stopped at the next hook (or
// by a guarded built-in) with the error "<line>: max execution time exceeded (1000ms)"; the script
// then gets no further calls until it is started again (it would stall the tick each time).
//
// A call can start calls into the same script or others (server.command runs every add-on's
// onCustomCommand, a despawn runs onVehicleDespawn): all of them are one chain whose work and time
// belong to the script of the outermost call. A chain over its limit stops that script; the calls
// it started fail quietly (their scripts are not to blame) and no further call of the chain runs.
// A nested call leaves the outer call's Lua stack as it was. Beyond max_call_depth open calls into
// one script a further one is refused with the error "too many nested script calls".

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/vx_array.h"
#include "engine/core/vx_string.h"
#include "engine/serialise/vx_archive.h"
#include "vehicle/microcontroller/lua/c_lua_script.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

class addon_player_output_budget;
class component_action_shares;
class c_application_data;
class script_operations;
class rate_limited_log;
class script_chat_sink;
class vx_fair_mutex;

namespace addon_limits
{

// Bytes one add-on state may hold.
inline constexpr std::size_t state_bytes = 64u * 1024u * 1024u;
// The longest string an add-on may make (HTTP replies are at most 1 MiB).
inline constexpr std::size_t string_bytes = 4u * 1024u * 1024u;
// Bytes all add-on states of one world may hold together.
inline constexpr std::size_t pool_bytes = 2048u * 1024u * 1024u;
// The longest one call into an add-on script may run: the time its error names, and the work
// (instructions) a machine does in that time at instructions_per_ms.
inline constexpr std::uint64_t call_limit_ms = 1000;
inline constexpr std::uint64_t instructions_per_ms = 100'000;
inline constexpr std::uint64_t call_limit_work = call_limit_ms * instructions_per_ms;
// The work a call a script starts in a script counts beyond its instructions (the host's calling,
// the arguments).
inline constexpr std::uint64_t call_work = 10'000;
// The thread time after which a call is stopped whatever its work: the last resort.
inline constexpr std::uint64_t last_resort_factor = 3;
inline constexpr std::uint64_t call_wall_limit_ms = last_resort_factor * call_limit_ms;
// Instructions between two runs of the time watch.
inline constexpr int hook_instruction_count = 1000;
// Calls into one script that may be open at once (the outer call and those its API calls start).
inline constexpr std::int32_t max_call_depth = 4;
// Bytes of a recorded error that go to chat.
inline constexpr std::size_t chat_error_bytes = 512;
// Output (chat, notifications, popups, map objects) one add-on may send in one tick, counted as
// 64 bytes a call and its texts; beyond it a call's output is dropped.
inline constexpr std::uint64_t output_bytes_per_tick = 256u * 1024u;
// Output all add-ons of a world may send in one tick (each peer's share of an update stays far
// below its message block).
inline constexpr std::uint64_t world_output_bytes_per_tick = 1024u * 1024u;
// The Lua time all add-ons' onTick calls may take per tick when no application gives one.
inline constexpr std::uint32_t default_budget_ms = 8;
// One console line per add-on about dropped output at most this often.
inline constexpr std::uint64_t output_line_interval_ms = 10'000;
// Bytes of `debug.log` lines one add-on may write in a second; the rest of the second's lines are
// dropped, and one line says how many bytes were.
inline constexpr std::uint64_t debug_log_bytes_per_second = 8u * 1024u;

} // namespace addon_limits

// The hint that follows each reported error.
inline constexpr const char* addon_error_hint_sender = "[Server]";
inline constexpr const char* addon_error_hint =
    "If your game has recently updated; ?reload_scripts may fix errors in the default scripts!";

// What every API function reaches through its upvalue.
struct script_host_record
{
    c_application_data* application = nullptr;
    // Null until the script operations exist.
    script_operations* operations = nullptr;
    vx_fair_mutex* file_lock = nullptr;
    // The scripts' view of the session (peers, administration, the server's own requests); null
    // without one.
    script_chat_sink* session = nullptr;
    vx_string path;
    std::int32_t store = 4;
    // The peer of the latest custom command (65535: none); -1 before the first.
    std::int32_t command_peer_id = -1;
    std::int32_t script_count = 1;
    std::int32_t script_index = -1;
    // Output of this tick: the add-on's own, and the world's total (null: none); the tick phase
    // sets both to zero.
    std::uint64_t output_bytes = 0;
    std::uint64_t* world_output_bytes = nullptr;
    // What each add-on holds of the world's queued component actions (null: not counted), and the
    // changes refused since the last console line about them, and that line's time.
    component_action_shares* component_shares = nullptr;
    std::uint64_t component_dropped = 0;
    std::uint64_t component_line_ms = 0;
    bool component_line_written = false;
    // Calls whose output was dropped since the last console line, and that line's time.
    std::uint64_t output_dropped = 0;
    std::uint64_t output_line_ms = 0;
    bool output_line_written = false;
    // What all add-ons of the world send each player (null: no player budget).
    addon_player_output_budget* player_output = nullptr;
    // Calls dropped for some player since the last console line about it, and that line's time.
    std::uint64_t player_output_dropped = 0;
    std::uint64_t player_output_line_ms = 0;
    bool player_output_line_written = false;
    // `debug.log` of the current second (wall seconds): bytes written and bytes dropped.
    std::uint64_t debug_log_second = 0;
    std::uint64_t debug_log_bytes = 0;
    std::uint64_t debug_log_dropped = 0;
};

class c_playlist_lua_script;

// One chain of calls into the add-on scripts: the outermost call and every call it starts.
struct addon_call_chain
{
    // The script of the outermost call, which the chain's work belongs to.
    c_playlist_lua_script* origin = nullptr;
    // Calls open in the chain.
    std::int32_t depth = 0;
    // The outermost call's start on the scripts' clock.
    std::uint64_t start_us = 0;
    // Instructions run and addon_limits::call_work for each call started inside the chain.
    std::uint64_t work = 0;
    // The chain went over its limit: nothing of it runs any more.
    bool stopped = false;
};

enum e_addon_error_state : std::int32_t
{
    addon_error_none = 0,
    addon_error_tick = 2,
    addon_error_load = 3,
    addon_error_callback = 5,
};

class c_playlist_lua_script final : public c_lua_script
{
public:
    c_playlist_lua_script() = default;
    // The clock of the time watch (microseconds); empty: the monotonic clock.
    explicit c_playlist_lua_script(lua_clock_us clock);
    ~c_playlist_lua_script() override;

    // Makes a new state over the pool (closing the old one), registers the API and installs the
    // time watch. Errors, state and flags start afresh. False, with the error recorded and state 3,
    // when the state cannot be made or registration fails.
    bool create_state(lua_memory_pool& pool);
    // Stamps the call start and runs the text; state 3 on failure.
    bool run_script(const vx_string& text) override;
    void register_api() override;
    [[nodiscard]] vx_string error_text(std::string_view message) const override;

    // A callback other than onTick: nothing once the script has run away; on failure state 5 (a
    // script already failed keeps its state).
    bool call_callback(const char* name, const script_value_list& arguments);
    // onTick with the clock rate, then the error report to every joined peer (and one console line
    // when a log is given). Errors of a callback are cleared after their report.
    void on_tick(script_chat_sink* chat, rate_limited_log* log, std::int64_t clock_rate);

    // One callback each (c_playlist_lua_script_callbacks.cpp): nothing unless the script defines
    // the global function; a failed call sets state 5. Peer ids marked "or none" pass 65535 as -1.
    void on_create(bool is_world_create);
    void on_destroy();
    void on_player_join(std::uint64_t steam_id, const vx_string& name, std::uint16_t peer_id, bool is_admin,
                        bool is_auth);
    void on_player_leave(std::uint64_t steam_id, const vx_string& name, std::uint16_t peer_id, bool is_admin,
                         bool is_auth);
    void on_player_die(std::uint64_t steam_id, const vx_string& name, std::uint16_t peer_id, bool is_admin,
                       bool is_auth);
    void on_player_respawn(std::uint16_t peer_id);
    void on_chat_message(std::uint16_t peer_id, const vx_string& sender, const vx_string& message);
    // Also keeps the peer id, zero-extended, as the host record's command peer id.
    void on_custom_command(const vx_string& message, std::uint16_t peer_id, bool is_admin, bool is_auth,
                           std::span<const std::string_view> words);
    void on_toggle_map(std::uint16_t peer_id, bool is_open);
    void on_player_sit(std::uint16_t peer_id, std::int32_t vehicle_id, const vx_string& seat);
    void on_character_sit(std::uint32_t object_id, std::int32_t vehicle_id, const vx_string& seat);
    void on_creature_sit(std::uint32_t object_id, std::int32_t vehicle_id, const vx_string& seat);
    void on_player_unsit(std::uint16_t peer_id, std::int32_t vehicle_id, const vx_string& seat);
    void on_character_unsit(std::uint32_t object_id, std::int32_t vehicle_id, const vx_string& seat);
    void on_creature_unsit(std::uint32_t object_id, std::int32_t vehicle_id, const vx_string& seat);
    void on_character_pickup(std::uint32_t carrier_id, std::uint32_t carried_id);
    void on_creature_pickup(std::uint32_t carrier_id, std::uint32_t creature_id, std::int32_t creature_kind);
    void on_equipment_pickup(std::uint32_t character_id, std::uint32_t equipment_id, std::int32_t kind);
    void on_equipment_drop(std::uint32_t character_id, std::uint32_t equipment_id, std::int32_t kind);
    void on_vehicle_spawn(std::uint32_t vehicle_id, std::int32_t peer_id, const vx_vec3d& position,
                          std::int32_t cost);
    void on_vehicle_load(std::uint32_t vehicle_id);
    void on_vehicle_unload(std::uint32_t vehicle_id);
    void on_vehicle_teleport(std::uint32_t vehicle_id, std::int32_t peer_id, const vx_vec3d& position);
    void on_vehicle_despawn(std::uint32_t vehicle_id, std::int32_t peer_id);
    void on_vehicle_damaged(std::uint32_t vehicle_id, float damage, const vx_vec3i& voxel,
                            std::int32_t body_id);
    void on_object_load(std::uint32_t object_id);
    void on_object_unload(std::uint32_t object_id);
    void on_button_press(std::uint32_t vehicle_id, std::int32_t peer_id, const vx_string& button,
                         bool is_pressed);
    void on_spawn_addon_component(std::uint32_t id, const vx_string& display_name, const vx_string& type_name,
                                  std::int32_t addon_index);
    void on_fire_extinguished(const vx_vec3d& position);
    void on_forest_fire_spawned(std::uint32_t objective_id, const vx_vec3d& position);
    void on_forest_fire_extinguished(std::uint32_t objective_id, const vx_vec3d& position);
    void on_oil_spill(std::int32_t tile_x, std::int32_t tile_y, float change, float amount,
                      std::int32_t vehicle_id);
    void on_tsunami(const vx_mat4d& transform, float magnitude);
    void on_whirlpool(const vx_mat4d& transform, float magnitude);
    void on_meteor(const vx_mat4d& transform, float magnitude);
    void on_tornado(const vx_mat4d& transform);
    void on_volcano(const vx_mat4d& transform);
    void on_http_reply(std::int32_t port, const vx_string& request, const vx_string& reply);

    // The XML text of the global `g_savedata` (a value that is no table saves as an empty table;
    // without a state the document holds no "g_savedata"). False, with the cause in `failure`,
    // when the table is refused by the walk's limits; `text` is then untouched.
    bool save_data_text(vx_array<std::uint8_t>& text, std::string& failure);
    // Reads "saves/<save_name>/script_data/<script_id>.xml" below the user data folder (an empty
    // name reads "autosave_server", where such a world saves) and makes it the global
    // `g_savedata`. False when the file is missing, refused (too large, a console line) or the
    // state cannot hold it (a console line); `g_savedata` then stays as it was.
    bool load_data_file(vx_fair_mutex& file_lock, std::uint32_t script_id, const vx_string& save_name,
                        rate_limited_log* log);
    // Between the global `g_savedata` and the archive: writing walks the table, reading replaces
    // it. False, with the cause in `failure`, when either side refuses.
    bool serialise_data(vx_archive& archive, std::string& failure);

    // The watch the guarded built-ins ask (their work is time the hook cannot count): over the
    // limit once the chain's work or its time passed the limit, once the chain was stopped, or
    // once run away.
    [[nodiscard]] bool call_over_limit() const override;
    // The count hook's watch: the same, with the time only as the last resort
    // (call_wall_limit_ms), so a busy machine does not stop an honest script.
    [[nodiscard]] bool hook_over_limit() const;
    // Stops the chain, marks its script run away, and raises "<position>:<line>: <line>: max
    // execution time exceeded (1000ms)" at the nearest Lua frame.
    [[noreturn]] void raise_time_limit(lua_State* state) override;
    // Instructions the count hook saw run.
    void count_instructions(std::uint64_t count) { chain().work += count; }
    // The chain this script's calls join: the world's, shared by its scripts (set by the list), or
    // the script's own.
    void set_call_chain(addon_call_chain* chain) { m_shared_chain = chain; }
    [[nodiscard]] addon_call_chain& chain() const
    {
        return m_shared_chain != nullptr ? *m_shared_chain : m_own_chain;
    }
    // A call into the script is open.
    [[nodiscard]] bool in_call() const { return m_call_depth > 0; }
    [[nodiscard]] std::int32_t call_depth() const { return m_call_depth; }

    // The watch found the call over its limit; it gets no further calls.
    [[nodiscard]] bool has_run_away() const { return m_run_away; }
    void mark_run_away() { m_run_away = true; }
    // Lua's position prefix of the script's chunk ("[string \"...\"]"), set when the text runs.
    [[nodiscard]] const vx_string& chunk_prefix() const { return m_chunk_prefix; }
    [[nodiscard]] std::uint64_t now_us() const;

    script_host_record host;
    bool in_tick = false;
    std::int32_t error_state = addon_error_none;
    bool errors_reported = false;
    std::uint64_t call_start_us = 0;
    std::uint64_t last_tick_duration_ns = 0;
    // The work of the last onTick call and all it started (0 when it was not called).
    std::uint64_t last_tick_work = 0;

private:
    // Runs one global through call_global as a call into the script: the outermost call clears
    // the stack and stamps the clock; a nested one keeps both and restores the stack's top. False,
    // with the error recorded, when the call fails or is one too deep.
    bool enter_call(const char* name, const script_value_list& arguments);

    // Starts a chain when none is open; the call's work is counted either way. False when the
    // chain was stopped (no call of it runs any more).
    bool join_chain();

    lua_clock_us m_clock;
    addon_call_chain* m_shared_chain = nullptr;
    mutable addon_call_chain m_own_chain;
    std::int32_t m_call_depth = 0;
    // Lua's position prefix of this script's chunk ("[string \"...\"]").
    vx_string m_chunk_prefix;
    bool m_run_away = false;
};

// Raises "<line of the calling Lua function>: <text>"; Lua puts its chunk position in front.
// (Declared with the base host.)

// Reads a 4x4 matrix argument (column-major, keys 1..16): "matrix was nil" for nil or none,
// "bad value in matrix: <value>" for a value that is no number, "bad matrix input type: <type>"
// for anything but a table. Keys outside 1..16 are ignored. The stack is left as it was.
[[nodiscard]] vx_mat4d lua_check_matrix(lua_State* state, int index);
// Pushes a new table with keys 1..16 set to the elements as floats.
void lua_push_matrix(lua_State* state, const vx_mat4d& matrix);
