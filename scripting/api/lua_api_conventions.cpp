/*
 * Provides the shared plumbing of Lua API functions: reading arguments, finding the host record,
 * metering output and pushing results. The argument readers turn unsuitable values into neutral
 * ones, except the matrix reader and the count check, which raise. Output passes two gates in
 * order, the per-tick shares of the add-on and the world, then the share of each receiving player.
 * The gates keep their counters in the host record, or behind pointers it holds, so they carry
 * over from call to call.
 */
#include "scripting/api/lua_api_conventions.h"

#include "engine/core/clock.h"
#include "scripting/addon_player_output_budget.h"
#include "scripting/c_playlist_lua_script.h"
#include "world/scene/script_chat_sink.h"

#include <lua.hpp>

#include <cmath>
#include <string>
#include <vector>

void lua_api_check_count(lua_State* state, int count)
{
    if (lua_gettop(state) != count)
        lua_raise_error_at_line(state, lua_api_wrong_count);
}

std::int64_t lua_api_integer(lua_State* state, int index)
{
    int is_integer = 0;
    const lua_Integer value = lua_tointegerx(state, index, &is_integer);
    // 3.0 reads as 3, while 3.5 and "abc" read as 0, so a caller cannot tell a bad argument from a
    // real 0.
    return is_integer != 0 ? static_cast<std::int64_t>(value) : 0;
}

std::uint32_t lua_api_id(lua_State* state, int index)
{
    // Going through unsigned keeps the low bits by modulo: -1 becomes 4294967295.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(lua_api_integer(state, index)));
}

std::uint16_t lua_api_peer_id(lua_State* state, int index)
{
    // Higher bits are dropped, so 65537 names peer 1.
    return static_cast<std::uint16_t>(static_cast<std::uint64_t>(lua_api_integer(state, index)));
}

double lua_api_number(lua_State* state, int index)
{
    int is_number = 0;
    const lua_Number value = lua_tonumberx(state, index, &is_number);
    return is_number != 0 ? static_cast<double>(value) : 0.0;
}

float lua_api_float(lua_State* state, int index)
{
    return static_cast<float>(lua_api_number(state, index));
}

bool lua_api_bool(lua_State* state, int index)
{
    return lua_toboolean(state, index) != 0;
}

std::string_view lua_api_string(lua_State* state, int index)
{
    const int type = lua_type(state, index);
    // The type is tested first because lua_tolstring rewrites a number in its stack slot. The
    // explicit length keeps zero bytes inside a string.
    if (type != LUA_TSTRING && type != LUA_TNUMBER)
        return {};
    std::size_t length = 0;
    const char* text = lua_tolstring(state, index, &length);
    return text != nullptr ? std::string_view(text, length) : std::string_view();
}

vx_mat4d lua_api_matrix(lua_State* state, int index)
{
    return lua_check_matrix(state, index);
}

bool lua_api_finite(const vx_mat4d& matrix)
{
    for (const double element : matrix.m)
    {
        if (!std::isfinite(element))
            return false;
    }
    return true;
}

script_host_record* lua_api_host(lua_State* state)
{
    // Functions using this must be registered as closures with the host pointer as their first
    // upvalue; lua_touserdata gives null for a value that is not userdata.
    return static_cast<script_host_record*>(lua_touserdata(state, lua_upvalueindex(1)));
}

namespace
{

// A call's output as the budgets count it: 64 bytes and its string arguments.
std::uint64_t lua_api_output_bytes(lua_State* state)
{
    // Strings of 10 and 20 bytes make 94. The fixed part gives a call without strings a cost as
    // well.
    std::uint64_t bytes = 64;
    const int count = lua_gettop(state);
    for (int i = 1; i <= count; ++i)
    {
        // A number already read through lua_api_string has become a string in its slot and is
        // counted by its text.
        if (lua_type(state, i) == LUA_TSTRING)
            bytes += lua_rawlen(state, i);
    }
    return bytes;
}

// Whether the line about dropped output is due (none yet, or the interval passed); stamps it.
bool lua_api_output_line_due(bool& written, std::uint64_t& line_ms)
{
    const std::uint64_t now = time_now_ms();
    // The flag is needed beside the time so that the first line is written whatever the clock
    // shows.
    if (written && now - line_ms < addon_limits::output_line_interval_ms)
        return false;
    written = true;
    line_ms = now;
    return true;
}

// The peers of an output to `peer_id` that have room for `bytes`, their room taken. Every
// joined peer is reached when all have room (`all`); peers without room are counted in `skipped`.
std::vector<std::uint16_t> lua_api_output_receivers(script_host_record& host, std::uint16_t peer_id,
                                                    std::uint64_t bytes, bool& all, std::uint32_t& skipped)
{
    std::vector<std::uint16_t> receivers;
    all = true;
    const std::uint64_t now = time_now_ms();
    const std::uint32_t count = host.session->peer_count();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const script_peer peer = host.session->peer_at(i);
        if (!peer.is_joined || (peer_id != 0xFFFF && peer.peer_id != peer_id))
            continue;
        // take charges the peer at once, before anything is sent, so each returned receiver has
        // already paid and must not be charged again.
        if (host.player_output->take(peer.peer_id, bytes, now))
            receivers.push_back(peer.peer_id);
        else
        {
            all = false;
            ++skipped;
        }
    }
    return receivers;
}

} // namespace

bool lua_api_take_output(lua_State* state)
{
    script_host_record* host = lua_api_host(state);
    // Without a host record there is no share to charge, so the output is let through.
    if (host == nullptr)
        return true;
    const std::uint64_t bytes = lua_api_output_bytes(state);
    // Both shares are tested before either is charged; a call refused by the world's share does
    // not use up the add-on's own.
    const bool own_room = host->output_bytes + bytes <= addon_limits::output_bytes_per_tick;
    // A null world counter means that only the add-on's own share applies.
    const bool world_room = host->world_output_bytes == nullptr ||
                            *host->world_output_bytes + bytes <= addon_limits::world_output_bytes_per_tick;
    if (own_room && world_room)
    {
        host->output_bytes += bytes;
        if (host->world_output_bytes != nullptr)
            *host->world_output_bytes += bytes;
        return true;
    }
    // The count gathers between console lines and is reset only once a line has reported it, so
    // drops during the quiet interval show up in the next line.
    ++host->output_dropped;
    if (host->session != nullptr && lua_api_output_line_due(host->output_line_written, host->output_line_ms))
    {
        host->session->console_line("[WARNING] Add-on \"" + std::string(host->path.view()) +
                                    "\": script output over its share of the tick; " +
                                    std::to_string(host->output_dropped) + " calls dropped");
        host->output_dropped = 0;
    }
    return false;
}

bool lua_api_send_output(lua_State* state, std::uint16_t peer_id, const script_event_maker& make)
{
    script_host_record* host = lua_api_host(state);
    // The session is tested before the take, so a call that has nowhere to go costs nothing.
    if (host == nullptr || host->session == nullptr || !lua_api_take_output(state))
        return false;
    // Without a player budget the tick shares are the only limit.
    if (host->player_output == nullptr)
    {
        host->session->send_events(peer_id, make);
        return true;
    }
    bool all = true;
    std::uint32_t skipped = 0;
    // The stack is measured again and is unchanged since the first gate, so both gates charge the
    // same size.
    const std::vector<std::uint16_t> receivers =
        lua_api_output_receivers(*host, peer_id, lua_api_output_bytes(state), all, skipped);
    // With room for everyone the original peer id is passed on, so a broadcast stays one
    // send_events call. Otherwise each peer that paid is addressed alone, and the rest get nothing
    // from this call.
    if (all)
        host->session->send_events(peer_id, make);
    else
    {
        for (const std::uint16_t receiver : receivers)
            host->session->send_events(receiver, make);
    }
    if (skipped == 0)
        return !receivers.empty() || all;
    // Counts calls, not players: one call that skips three peers adds one.
    ++host->player_output_dropped;
    if (lua_api_output_line_due(host->player_output_line_written, host->player_output_line_ms))
    {
        host->session->console_line(
            "[WARNING] Add-on \"" + std::string(host->path.view()) + "\": output to players over " +
            std::to_string(addon_player_output_budget::bytes_per_second) + " bytes a second each; " +
            std::to_string(host->player_output_dropped) + " calls dropped for some players");
        host->player_output_dropped = 0;
    }
    // Reached only when some peer was skipped; true if at least one other was sent the output.
    return !receivers.empty();
}

script_operations* lua_api_operations(lua_State* state)
{
    script_host_record* host = lua_api_host(state);
    return host != nullptr ? host->operations : nullptr;
}

c_application_data* lua_api_application(lua_State* state)
{
    script_host_record* host = lua_api_host(state);
    return host != nullptr ? host->application : nullptr;
}

int lua_api_push_string_result(lua_State* state, std::string_view text, bool found)
{
    // The value goes on the stack before the flag, and both are pushed in either case, so a script
    // gets two results with the flag second.
    if (found)
        lua_pushlstring(state, text.data(), text.size());
    else
        lua_pushliteral(state, "");
    lua_pushboolean(state, found ? 1 : 0);
    return 2;
}

int lua_api_push_matrix_result(lua_State* state, const vx_mat4d& matrix, bool found)
{
    // A default-made matrix stands for not found, so whatever the caller's matrix holds then does
    // not reach the script.
    lua_push_matrix(state, found ? matrix : vx_mat4d());
    lua_pushboolean(state, found ? 1 : 0);
    return 2;
}

int lua_api_push_id_result(lua_State* state, std::int64_t id, bool found)
{
    // Since -1 could also be a stored value, the flag is what decides whether the id counts.
    lua_pushinteger(state, static_cast<lua_Integer>(found ? id : -1));
    lua_pushboolean(state, found ? 1 : 0);
    return 2;
}

int lua_api_push_number_result(lua_State* state, double number, bool found)
{
    lua_pushnumber(state, static_cast<lua_Number>(found ? number : 0.0));
    lua_pushboolean(state, found ? 1 : 0);
    return 2;
}

int lua_api_push_table_result(lua_State* state, bool found)
{
    // When found, the caller's table must be on top of the stack: the flag lands directly above it
    // and the returned 2 covers both.
    if (!found)
        lua_pushnil(state);
    lua_pushboolean(state, found ? 1 : 0);
    return 2;
}
