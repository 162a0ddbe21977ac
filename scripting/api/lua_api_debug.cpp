/*
 * Gives scripts debug.log and limits how much it can write. A logged value passes through the
 * add-on's own byte budget when its host record is known, then through the line budget of the one
 * shared output, and only then to the sink or standard error. Both budgets restart when the second
 * of the given clock changes, and one mutex covers both, including the counters kept in the host
 * record.
 */
#include "scripting/api/lua_api_debug.h"

#include "engine/core/clock.h"
#include "scripting/api/lua_api_conventions.h"
#include "scripting/c_playlist_lua_script.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <string>

void lua_api_debug_output::emit(std::string_view bytes)
{
    if (sink)
        sink(bytes);
    else
    {
        (void)std::fwrite(bytes.data(), 1, bytes.size(), stderr);
        (void)std::fflush(stderr);
    }
}

bool lua_api_debug_output::write_locked(std::string_view line, std::uint64_t now_ms)
{
    const std::uint64_t second = now_ms / 1000u;
    if (second != m_second)
    {
        // Goes straight to emit, so the notice takes none of the new second's lines. It waits for
        // a later line: after a burst followed by silence, nothing is written.
        if (m_dropped > 0)
            emit("debug.log: " + std::to_string(m_dropped) + " lines dropped\n");
        m_second = second;
        m_lines = 0;
        m_dropped = 0;
    }
    if (m_lines >= max_lines_per_second)
    {
        ++m_dropped;
        return false;
    }
    ++m_lines;
    emit(line);
    return true;
}

bool lua_api_debug_output::write(std::string_view text, std::uint64_t now_ms)
{
    // Held through emit, so a sink must not call write on the same output: std::mutex is not
    // recursive.
    const std::lock_guard<std::mutex> guard(m_lock);
    std::string line(text.substr(0, max_line_bytes));
    line += '\n';
    return write_locked(line, now_ms);
}

bool lua_api_debug_output::write(std::string_view text, std::uint64_t now_ms, script_host_record& host)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    const std::uint64_t second = now_ms / 1000u;
    if (second != host.debug_log_second)
    {
        if (host.debug_log_dropped > 0)
            emit("[WARNING] Add-on \"" + std::string(host.path.view()) + "\": debug.log over " +
                 std::to_string(addon_limits::debug_log_bytes_per_second) + " bytes a second; " +
                 std::to_string(host.debug_log_dropped) + " bytes dropped\n");
        host.debug_log_second = second;
        host.debug_log_bytes = 0;
        host.debug_log_dropped = 0;
    }
    // Counts what will be written, not what was passed: a 5000-byte text costs 4096 + 1 = 4097
    // bytes.
    const std::size_t bytes = std::min(text.size(), max_line_bytes) + 1;
    if (host.debug_log_bytes + bytes > addon_limits::debug_log_bytes_per_second)
    {
        host.debug_log_dropped += bytes;
        return false;
    }
    std::string line(text.substr(0, max_line_bytes));
    line += '\n';
    // The add-on is charged only once the shared limit lets the line through; a line refused here
    // counts in m_dropped, not in the add-on's dropped bytes.
    if (!write_locked(line, now_ms))
        return false;
    host.debug_log_bytes += bytes;
    return true;
}

bool lua_api_debug_output::write(std::string_view text)
{
    return write(text, time_now_ns() / 1'000'000u);
}

lua_api_debug_output& lua_api_debug_log()
{
    static lua_api_debug_output output;
    return output;
}

namespace
{

// debug.log(text): a string or a number; anything else is ignored.
int lua_api_debug_log_line(lua_State* state)
{
    lua_api_check_count(state, 1);
    const int type = lua_type(state, 1);
    if (type != LUA_TSTRING && type != LUA_TNUMBER)
        return 0;
    const std::string_view text = lua_api_string(state, 1);
    if (script_host_record* host = lua_api_host(state))
        (void)lua_api_debug_log().write(text, time_now_ns() / 1'000'000u, *host);
    else
        (void)lua_api_debug_log().write(text);
    return 0;
}

} // namespace

const luaL_Reg lua_api_debug_functions[] = {{"log", lua_api_debug_log_line}, {nullptr, nullptr}};
