#pragma once
// c_playlist_lua_script: the host of one running add-on script. A Lua state over the shared
// sandbox (text chunks only, capped allocator, guarded pattern functions) with the server API
// registered, the record the API reaches the world through, the error state and the time watch.
//
// Errors are kept as the text after Lua's chunk position ("[string \"...\"]:12:"), leading
// blanks trimmed; a text without that position is kept whole.
//
// A call that runs longer than add_on_call_limit_ms is stopped at the next hook with the error
// "<line>: max execution time exceeded (1000ms)"; the script then gets no further calls until it
// is started again (it would stall the tick each time).

#include "engine/core/math/vx_mat.h"
#include "engine/core/vx_array.h"
#include "engine/core/vx_string.h"
#include "engine/serialise/vx_archive.h"
#include "vehicle/microcontroller/lua/c_lua_script.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class c_application_data;
class c_script_operators_base;
class rate_limited_log;
class script_chat_sink;
class vx_fair_mutex;

namespace addon_limits
{

// Bytes one add-on state may hold.
inline constexpr std::size_t state_bytes = 64u * 1024u * 1024u;
// Bytes all add-on states of one world may hold together.
inline constexpr std::size_t pool_bytes = 2048u * 1024u * 1024u;
// The longest one call into an add-on script may run.
inline constexpr std::uint64_t call_limit_ms = 1000;
// Instructions between two runs of the time watch.
inline constexpr int hook_instruction_count = 1000;
// Bytes of a recorded error that go to chat.
inline constexpr std::size_t chat_error_bytes = 512;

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
    c_script_operators_base* operations = nullptr;
    vx_fair_mutex* file_lock = nullptr;
    vx_string path;
    std::int32_t store = 4;
    // The peer of the latest custom command (65535: none); -1 before the first.
    std::int32_t command_peer_id = -1;
    std::int32_t script_count = 1;
    std::int32_t script_index = -1;
    // The peers' side of the session while the script phase runs; null outside it.
    script_chat_sink* session = nullptr;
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

private:
    lua_clock_us m_clock;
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
