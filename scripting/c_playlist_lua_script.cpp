/*
 * Runs one Lua add-on script: builds its sandboxed state, runs its text, calls its global
 * functions, reports errors and moves g_savedata to and from XML. create_state comes first, then
 * run_script, then the callbacks and onTick, which both pass through enter_call. These calls join
 * an addon_call_chain that adds up instructions and nested calls; the count hook tests it and
 * raises a Lua error past the limit. error_state decides whether onTick runs, and on_tick also
 * sends out recorded errors. The matrix helpers convert between Lua tables and vx_mat4d.
 */
#include "scripting/c_playlist_lua_script.h"

#include "engine/core/data_file.h"
#include "engine/core/rate_limited_log.h"
#include "engine/core/safe_path.h"
#include "scripting/addon_files.h"
#include "scripting/api/lua_api_conventions.h"
#include "scripting/api/lua_api_server.h"
#include "scripting/script_data.h"
#include "scripting/script_data_writer.h"
#include "world/scene/script_chat_sink.h"

#include <lua.hpp>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace
{

// The instructions since the last hook (1000) are credited to the chain before the limit is
// tested, so the test sees current work.
void addon_time_watch(lua_State* state, lua_Debug* record)
{
    auto* script = static_cast<c_playlist_lua_script*>(lua_script_of(state));
    if (script == nullptr)
        return;
    if (record != nullptr && record->event == LUA_HOOKCOUNT)
        script->count_instructions(static_cast<std::uint64_t>(lua_gethookcount(state)));
    if (script->hook_over_limit())
        script->raise_time_limit(state);
}

// Signals end of input at once, so lua_load compiles an empty chunk; run_script needs only the
// name Lua gives it.
const char* addon_reader_empty(lua_State*, void*, std::size_t* size)
{
    *size = 0;
    return nullptr;
}

} // namespace

c_playlist_lua_script::c_playlist_lua_script(lua_clock_us clock) : m_clock(std::move(clock)) {}

c_playlist_lua_script::~c_playlist_lua_script()
{
    // The state closes while host and the other members still exist, since members are destroyed
    // after this body.
    close();
}

// A clock passed in must not run backwards: elapsed time is an unsigned difference, which would
// wrap to a huge value and count as over the limit.
std::uint64_t c_playlist_lua_script::now_us() const
{
    return m_clock ? m_clock() : lua_monotonic_us();
}

bool c_playlist_lua_script::hook_over_limit() const
{
    // Work must exceed 100,000,000 (1000 ms at 100,000 instructions each) or time 3,000,000 us; a
    // value equal to its limit still passes.
    const addon_call_chain& calls = chain();
    return m_run_away || calls.stopped || calls.work > addon_limits::call_limit_work ||
           now_us() - calls.start_us > addon_limits::call_wall_limit_ms * 1000u;
}

bool c_playlist_lua_script::call_over_limit() const
{
    // At 1500 ms with little work a guarded built-in is already over its limit, while the count
    // hook lets the call go on until 3000 ms.
    return hook_over_limit() || now_us() - chain().start_us > addon_limits::call_limit_ms * 1000u;
}

void c_playlist_lua_script::raise_time_limit(lua_State* state)
{
    addon_call_chain& calls = chain();
    calls.stopped = true;
    // The blame goes to the script that opened the chain, which need not be the one whose hook
    // fired.
    if (calls.origin != nullptr && calls.origin != this)
        calls.origin->mark_run_away();
    else
        mark_run_away();
    // The nearest Lua frame names the position (a guarded built-in raises from its C frame).
    lua_Debug record{};
    const char* source = "?";
    int line = 0;
    // Level 0 is the running function and higher levels are its callers. A C function has
    // currentline -1 and is passed over; with no Lua frame at all the text starts "?:0: 0:".
    for (int level = 0; lua_getstack(state, level, &record) != 0; ++level)
    {
        if (lua_getinfo(state, "Sl", &record) != 0 && record.currentline >= 0)
        {
            source = record.short_src;
            line = record.currentline;
            break;
        }
    }
    // The same form as an API error: position, then the line again and the text.
    lua_pushfstring(state, "%s:%d: %d: max execution time exceeded (%dms)", source, line, line,
                    static_cast<int>(addon_limits::call_limit_ms));
    lua_error(state);
    // lua_error does not return; this line only keeps the [[noreturn]] promise for the compiler.
    std::abort();
}

// Must run before the caller raises calls.depth, because depth 0 is what marks a new chain. The
// outermost call adds no call_work, each nested one adds 10,000: without any hook, the 10,001st
// nested call brings the work to 100,010,000 and is stopped.
bool c_playlist_lua_script::join_chain()
{
    addon_call_chain& calls = chain();
    if (calls.depth == 0)
    {
        calls.origin = this;
        calls.start_us = now_us();
        calls.work = 0;
        calls.stopped = false;
    }
    else
        calls.work += addon_limits::call_work;
    call_start_us = calls.start_us;
    // Calls that run few instructions each may meet no hook: the chain's work is looked at here too.
    if (!calls.stopped && calls.work > addon_limits::call_limit_work)
    {
        calls.stopped = true;
        calls.origin->mark_run_away();
    }
    return !calls.stopped;
}

bool c_playlist_lua_script::enter_call(const char* name, const script_value_list& arguments)
{
    lua_State* lua = state();
    // Depths 0 to 3 may enter, so a fifth open call is refused. The test comes before join_chain,
    // so a refused call adds no work to the chain.
    if (m_call_depth >= addon_limits::max_call_depth)
    {
        keep_error(vx_string("too many nested script calls"));
        return false;
    }
    addon_call_chain& calls = chain();
    // A call of a stopped chain does not run; only the chain's own script fails for it.
    if (!join_chain())
        return calls.origin != this;
    // A nested call runs while the outer call's values still lie on the same Lua stack, so only
    // the outer one may clear it.
    const bool outer = m_call_depth == 0;
    const int top = outer ? 0 : lua_gettop(lua);
    if (outer)
        lua_settop(lua, 0);
    ++m_call_depth;
    ++calls.depth;
    bool called = call_global(name, arguments);
    // Lowered before the checks below, where depth 0 means that the outermost call has just ended.
    --calls.depth;
    --m_call_depth;
    lua_settop(lua, top);
    // Stopped for the work of the script that started the chain: this script is not to blame.
    if (!called && calls.stopped && calls.origin != this && !m_run_away)
    {
        drop_last_error();
        called = true;
    }
    // The chain was stopped where no hook of this script raised: its call fails all the same.
    if (called && calls.depth == 0 && calls.stopped && calls.origin == this)
    {
        // Example: A's onTick calls into B, B's hook stops the chain and marks A, and A returns
        // before its own next hook. A's call came back as a success and becomes a failure here.
        keep_error(
            vx_string("max execution time exceeded (" + std::to_string(addon_limits::call_limit_ms) + "ms)"));
        called = false;
    }
    return called;
}

bool c_playlist_lua_script::create_state(lua_memory_pool& pool)
{
    close();
    clear_errors();
    error_state = addon_error_none;
    errors_reported = false;
    m_run_away = false;
    in_tick = false;
    m_chunk_prefix = vx_string();
    lua_sandbox_state made = lua_sandbox_state::create(&pool, pool.state_cap());
    if (!made)
    {
        keep_error(vx_string("not enough memory"));
        // on_tick does not clear this state, so onTick stays off until a later create_state
        // succeeds.
        error_state = addon_error_load;
        return false;
    }
    made.set_string_limit(addon_limits::string_bytes);
    set_state(std::move(made));
    // With no chain open, the stopped flag and old start time of the last chain would still be in
    // force for the new state. An open chain keeps its counts.
    if (chain().depth == 0)
    {
        chain().start_us = now_us();
        chain().work = 0;
        chain().stopped = false;
    }
    call_start_us = chain().start_us;
    if (!register_api_protected())
    {
        error_state = addon_error_load;
        return false;
    }
    return true;
}

// The API functions reach host by pointer, so this object must stay at its address while the state
// is open.
void c_playlist_lua_script::register_api()
{
    lua_State* lua = state();
    lua_createtable(lua, 0, 0);
    // Starting with an empty table lets a script index g_savedata even when no saved data was
    // loaded.
    lua_setglobal(lua, "g_savedata");
    register_library("debug", lua_api_debug_functions, &host);
    lua_api_register_server(lua, &host);
    register_library("matrix", lua_api_matrix_functions, &host);
    register_library("property", lua_api_property_functions, &host);
    lua_sandbox_open_libraries(lua);
    // Without this hook a plain Lua loop would add no work to the chain and never be stopped.
    lua_sethook(lua, addon_time_watch, LUA_MASKCOUNT, addon_limits::hook_instruction_count);
}

bool c_playlist_lua_script::run_script(const vx_string& text)
{
    lua_State* lua = state();
    if (lua != nullptr)
    {
        // The position prefix Lua gives this chunk: the name of an empty chunk of the same name.
        lua_settop(lua, 0);
        if (lua_load(lua, addon_reader_empty, nullptr, text.c_str(), "t") == LUA_OK)
        {
            lua_Debug record{};
            // ">S" takes the function off the stack and fills short_src, for example [string "x =
            // 1"]. The empty chunk yields this even when the real text has a syntax error.
            lua_getinfo(lua, ">S", &record);
            m_chunk_prefix = vx_string(record.short_src);
        }
        lua_settop(lua, 0);
    }
    addon_call_chain& calls = chain();
    (void)join_chain();
    // The body counts as an open call, so calls it starts join this chain instead of opening one
    // with fresh limits.
    ++calls.depth;
    const bool ran = c_lua_script::run_script(text);
    --calls.depth;
    if (lua != nullptr)
        lua_settop(lua, 0);
    if (!ran)
        error_state = addon_error_load;
    return ran;
}

// With the prefix [string "x"], the message [string "x"]:12: 12: max execution time exceeded
// (1000ms) becomes 12: max execution time exceeded (1000ms). Without digits and a colon after the
// prefix, the message is returned whole.
vx_string c_playlist_lua_script::error_text(std::string_view message) const
{
    const std::string_view prefix = m_chunk_prefix.view();
    if (!prefix.empty() && message.starts_with(prefix) && message.size() > prefix.size() &&
        message[prefix.size()] == ':')
    {
        std::size_t at = prefix.size() + 1;
        const std::size_t digits = at;
        while (at < message.size() && std::isdigit(static_cast<unsigned char>(message[at])) != 0)
            ++at;
        if (at > digits && at < message.size() && message[at] == ':')
        {
            ++at;
            while (at < message.size() && message[at] == ' ')
                ++at;
            return vx_string(message.substr(at));
        }
    }
    return vx_string(message);
}

bool c_playlist_lua_script::call_callback(const char* name, const script_value_list& arguments)
{
    // A skipped call counts as success, so it sets no error state.
    if (m_run_away || state() == nullptr)
        return true;
    const bool called = enter_call(name, arguments);
    // State 5 must not replace a tick or load failure: on_tick clears state 5 after its report and
    // would let the failed script run again.
    if (!called && error_state == addon_error_none)
        error_state = addon_error_callback;
    return called;
}

// A callback error from before this call leaves out onTick once: this tick reports and clears it,
// and the next runs onTick again. Tick and load errors stay, and errors_reported keeps them from
// being sent every tick.
void c_playlist_lua_script::on_tick(script_chat_sink* chat, rate_limited_log* log, std::int64_t clock_rate)
{
    last_tick_work = 0;
    if (error_state == addon_error_none && !m_run_away && state() != nullptr)
    {
        script_value_list arguments;
        arguments.push_back(script_value::of_integer(clock_rate));
        if (!enter_call("onTick", arguments))
            error_state = addon_error_tick;
        // Read right after the call, because the next outermost call sets the chain's work back to
        // 0.
        last_tick_work = chain().work;
    }
    if (!errors_reported && error_state != addon_error_none)
    {
        for (const vx_string& error : errors())
        {
            const std::string_view cut = addon_cut_utf8(error.view(), addon_limits::chat_error_bytes);
            if (chat != nullptr)
            {
                chat->send_chat(host.path.view(), cut);
                chat->send_chat(addon_error_hint_sender, addon_error_hint);
            }
        }
        // Chat gets every recorded error, the log only the latest one.
        if (log != nullptr && !errors().empty())
        {
            const vx_string& last = errors().at(errors().size() - 1);
            (void)log->write("addon_script",
                             "[ERROR] Add-on \"" + std::string(host.path.view()) + "\": " +
                                 std::string(addon_cut_utf8(last.view(), addon_limits::chat_error_bytes)) +
                                 (m_run_away ? " (stopped)" : ""));
        }
        errors_reported = true;
    }
    // A script that ran away in a callback is cleared here too, but m_run_away stays set and still
    // blocks its calls.
    if (error_state == addon_error_callback)
    {
        clear_errors();
        error_state = addon_error_none;
        errors_reported = false;
    }
}

bool c_playlist_lua_script::serialise_data(vx_archive& archive, std::string& failure)
{
    lua_State* lua = state();
    const vx_serialise_context context;
    script_table_snapshot root;
    if (archive.is_writing())
    {
        if (lua == nullptr)
            return true;
        // Room for the globals table and g_savedata. lua_checkstack returns 0 on failure instead
        // of raising, so the cause can go into failure.
        if (lua_checkstack(lua, 2) == 0)
        {
            failure = "no Lua stack left";
            return false;
        }
        lua_rawgeti(lua, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
        lua_getfield(lua, -1, "g_savedata");
        // A value that is no table skips the walk and leaves root empty. Both slots are popped
        // before the result is tested, so a refused walk also leaves the stack balanced.
        const bool walked = lua_type(lua, -1) != LUA_TTABLE || script_data_walk(lua, -1, root, failure);
        lua_pop(lua, 2);
        if (!walked)
            return false;
        serialise_child_g_savedata(archive, context, archive.root(), root);
        return true;
    }
    serialise_child_g_savedata(archive, context, archive.root(), root);
    if (lua == nullptr)
        return true;
    return script_data_set_global(lua, root, failure);
}

bool c_playlist_lua_script::save_data_text(vx_array<std::uint8_t>& text, std::string& failure)
{
    lua_State* lua = state();
    // Taken before the try block, so that the catch can cut the stack back whatever the failed
    // write left on it.
    const int top = lua != nullptr ? lua_gettop(lua) : 0;
    // The data is measured, then written straight from the table; an allocation that still fails
    // refuses this save (the last saved data stays) rather than ending the process.
    try
    {
        if (lua == nullptr)
            return script_data_write_text(nullptr, 0, text, failure);
        if (lua_checkstack(lua, 2) == 0)
        {
            failure = "no Lua stack left";
            return false;
        }
        lua_rawgeti(lua, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
        lua_getfield(lua, -1, "g_savedata");
        const bool written = script_data_write_text(lua, -1, text, failure);
        lua_settop(lua, top);
        return written;
    }
    catch (const std::bad_alloc&)
    {
        if (lua != nullptr)
            lua_settop(lua, top);
        failure = "not enough memory";
        return false;
    }
}

bool c_playlist_lua_script::load_data_file(vx_fair_mutex& file_lock, std::uint32_t script_id,
                                           const vx_string& save_name, rate_limited_log* log)
{
    const auto print = [&](const std::string& line)
    {
        if (log != nullptr)
            (void)log->write("addon_data",
                             "[ERROR] Add-on \"" + std::string(host.path.view()) + "\": " + line);
    };
    // A world without a save name saves as "autosave_server".
    const std::string_view save =
        save_name.is_empty() ? std::string_view("autosave_server") : save_name.view();
    // The name becomes part of a file path, so it is checked before the path is built.
    if (state() == nullptr || check_save_name(save) != e_save_name_check::ok)
        return false;
    // An empty save name and script_id 3 give "saves/autosave_server/script_data/3.xml".
    const std::string relative =
        "saves/" + std::string(save) + "/script_data/" + std::to_string(script_id) + ".xml";
    vx_string text;
    const e_addon_read read =
        addon_read_text(file_lock, data_location_user, vx_string(std::string_view(relative)), text,
                        script_data_limits::max_text_bytes);
    if (read == e_addon_read::too_large)
        print("\"" + relative + "\" is larger than 64 MiB; g_savedata not loaded");
    if (read != e_addon_read::ok || text.is_empty())
        return false;
    vx_archive archive(e_archive_mode::xml, false);
    // A text that does not parse, or is nested too deep, reads as an empty table.
    (void)archive.load_input(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.c_str()), text.length()));
    std::string failure;
    if (!serialise_data(archive, failure))
    {
        print("g_savedata not loaded from \"" + relative + "\": " + failure);
        return false;
    }
    return true;
}

vx_mat4d lua_check_matrix(lua_State* state, int index)
{
    // A negative index counts from the top, which moves as the loop pushes; with 3 values on the
    // stack, -1 becomes 3.
    if (index < 0)
        index = lua_gettop(state) + index + 1;
    const int type = lua_type(state, index);
    if (type == LUA_TNONE || type == LUA_TNIL)
        lua_raise_error_at_line(state, "matrix was nil");
    // Raising leaves this frame by a long jump: only plain buffers here.
    char text[200];
    if (type != LUA_TTABLE)
    {
        std::snprintf(text, sizeof text, "bad matrix input type: %d", type);
        lua_raise_error_at_line(state, text);
    }
    vx_mat4d matrix;
    for (double& element : matrix.m)
        element = 0.0;
    // Room for the key, its value and the key's copy made below.
    luaL_checkstack(state, 3, "matrix");
    lua_pushnil(state);
    while (lua_next(state, index) != 0)
    {
        // An integer key is its own number (what its text would read as: a negative one is out of
        // range either way); any other key is read from its text.
        unsigned long key = 0ul;
        if (lua_isinteger(state, -2) != 0)
        {
            const lua_Integer number = lua_tointeger(state, -2);
            key = number >= 1 && number <= 16 ? static_cast<unsigned long>(number) : 0ul;
        }
        else
        {
            // lua_tostring turns a number into text in place, which would confuse lua_next, so a
            // copy is converted. The text key "3" fills m[2]; text that starts with no number
            // gives 0 and is ignored.
            lua_pushvalue(state, -2);
            const char* key_text = lua_tostring(state, -1);
            key = key_text != nullptr ? std::strtoul(key_text, nullptr, 10) : 0ul;
            lua_pop(state, 1);
        }
        // Text that reads as a number passes too, so "2.5" is stored as 2.5. This test comes
        // before the range test, so a bad value raises even under an ignored key.
        if (lua_isnumber(state, -1) == 0)
        {
            const char* value_text = lua_tostring(state, -1);
            std::snprintf(text, sizeof text, "bad value in matrix: %s",
                          value_text != nullptr ? value_text : "");
            lua_raise_error_at_line(state, text);
        }
        if (key >= 1 && key <= 16)
            matrix.m[key - 1] = static_cast<double>(lua_tonumber(state, -1));
        // Removes the value but keeps the key, from which lua_next continues.
        lua_pop(state, 1);
    }
    return matrix;
}

// Leaves one new table on the stack, with the mapping lua_check_matrix reads: key 1 holds m[0] and
// key 16 holds m[15].
void lua_push_matrix(lua_State* state, const vx_mat4d& matrix)
{
    lua_createtable(state, 16, 0);
    for (int k = 1; k <= 16; ++k)
    {
        lua_pushnumber(state, static_cast<lua_Number>(matrix.m[k - 1]));
        lua_rawseti(state, -2, k);
    }
}
