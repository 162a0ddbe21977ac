/*
 * Runs script text and named script functions in a sandboxed Lua state and turns failures into a
 * bounded list of messages. The state must be set first, because that step also stores the
 * object's address inside the state, where C functions called by a script find it again.
 * Registration, scripts and calls each run under lua_pcall, since a Lua error jumps out of the
 * running C code and needs a protected call to land in. After a failure the message on top of the
 * stack is formatted and kept.
 */
#include "vehicle/microcontroller/lua/c_lua_script.h"

#include <lua.hpp>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

script_value script_value::of_number(double v)
{
    script_value value;
    value.kind = e_script_value_kind::number;
    value.number = v;
    return value;
}

// Fills integer_a. A value of kind integer_b keeps its number in a separate field, and
// lua_push_argument reads the field that the kind names.
script_value script_value::of_integer(std::int64_t v)
{
    script_value value;
    value.kind = e_script_value_kind::integer;
    value.integer_a = v;
    return value;
}

script_value script_value::of_text(vx_string v)
{
    script_value value;
    value.kind = e_script_value_kind::text;
    value.text = std::move(v);
    return value;
}

script_value script_value::of_boolean(bool v)
{
    script_value value;
    value.kind = e_script_value_kind::boolean;
    value.boolean = v;
    return value;
}

c_lua_script::~c_lua_script()
{
    m_state.close();
}

void c_lua_script::close()
{
    m_state.close();
}

// The error jumps to the enclosing protected call, so this must run beneath one; the abort is not
// reached.
void c_lua_script::raise_time_limit(lua_State* state)
{
    luaL_error(state, "max execution time exceeded");
    std::abort();
}

void c_lua_script::set_state(lua_sandbox_state&& state)
{
    m_state = std::move(state);
    if (m_state)
    {
        // The time watch and the extra space both hold this object's address, so the object must
        // stay where it is while the state is open.
        m_state.set_time_watch(this);
        c_lua_script* self = this;
        // The extra space is raw memory in front of the state, hence the memcpy. Lua copies the
        // main thread's area into each new coroutine, so lua_script_of works there too.
        std::memcpy(lua_getextraspace(m_state.get()), &self, sizeof self);
    }
}

c_lua_script* lua_script_of(lua_State* state)
{
    c_lua_script* script = nullptr;
    std::memcpy(&script, lua_getextraspace(state), sizeof script);
    return script;
}

namespace
{

int lua_script_register_protected(lua_State* state)
{
    auto* script = static_cast<c_lua_script*>(lua_touserdata(state, 1));
    // The pointer is taken off so that register_api starts with an empty stack.
    lua_pop(state, 1);
    script->register_api();
    return 0;
}

} // namespace

bool c_lua_script::register_api_protected()
{
    lua_State* state = m_state.get();
    if (state == nullptr)
        return false;
    // Neither push allocates: a light C function and a light userdata.
    lua_pushcfunction(state, lua_script_register_protected);
    lua_pushlightuserdata(state, this);
    if (lua_pcall(state, 1, 0, 0) != LUA_OK)
    {
        record_error();
        return false;
    }
    return true;
}

bool c_lua_script::run_script(const vx_string& text)
{
    lua_State* state = m_state.get();
    // A missing state is an error here, whereas call_global treats it as nothing to do.
    if (state == nullptr)
    {
        keep_error(vx_string("no script state"));
        return false;
    }
    // The chunk is the C text (up to its first NUL) and is also its own name.
    const char* source = text.c_str();
    const std::string_view chunk(source, std::strlen(source));
    // Whichever step fails leaves its message on top of the stack, where record_error looks for
    // it.
    if (lua_sandbox_load_text(state, chunk, source) != LUA_OK ||
        lua_pcall(state, 0, LUA_MULTRET, 0) != LUA_OK)
    {
        record_error();
        return false;
    }
    return true;
}

void c_lua_script::register_library(const char* name, const luaL_Reg* functions, void* user)
{
    lua_State* state = m_state.get();
    lua_createtable(state, 0, 0);
    lua_pushlightuserdata(state, user);
    // All functions of the table share one upvalue, the user pointer. luaL_setfuncs pops it,
    // leaving the table on top for lua_setglobal. These steps allocate and may raise, so they
    // belong inside a protected call.
    luaL_setfuncs(state, functions, 1);
    lua_setglobal(state, name);
}

// Keeps what follows the second-to-last colon: "chunk:12: too long" becomes "12: too long". With
// fewer than two colons the message stays whole. The test for last >= 1 keeps last - 1 from
// wrapping when the only colon is the first character.
vx_string c_lua_script::shorten_error(std::string_view message)
{
    const std::size_t last = message.rfind(':');
    if (last != std::string_view::npos && last >= 1)
    {
        const std::size_t before = message.rfind(':', last - 1);
        if (before != std::string_view::npos)
            return vx_string(message.substr(before + 1));
    }
    return vx_string(message);
}

void c_lua_script::keep_error(vx_string message)
{
    // The oldest messages make room, so the list never exceeds max_errors and ends with the
    // newest.
    while (m_errors.size() >= max_errors)
        m_errors.pop_front();
    m_errors.push_back(std::move(message));
}

void c_lua_script::record_error()
{
    lua_State* state = m_state.get();
    std::string_view message;
    char number[64];
    // With no state, an empty stack or a value that is neither string nor number, the message
    // stays empty and still goes through error_text.
    if (state != nullptr && lua_gettop(state) > 0)
    {
        // Numbers are formatted here rather than converted in place: the conversion allocates,
        // which could fail outside a protected call.
        const int type = lua_type(state, -1);
        if (type == LUA_TSTRING)
        {
            std::size_t length = 0;
            const char* text = lua_tolstring(state, -1, &length);
            // The view points into Lua's own string, which lives while the value is on the stack,
            // so it is used before anything is popped.
            message = std::string_view(text, length);
        }
        else if (type == LUA_TNUMBER)
        {
            if (lua_isinteger(state, -1) != 0)
                std::snprintf(number, sizeof number, "%" PRId64,
                              static_cast<std::int64_t>(lua_tointeger(state, -1)));
            else
                std::snprintf(number, sizeof number, "%.14g", static_cast<double>(lua_tonumber(state, -1)));
            message = number;
        }
    }
    keep_error(error_text(message));
}

namespace
{

struct lua_call_request
{
    const char* name;
    const script_value_list* arguments;
    bool called = false;
};

// Each kind pushes exactly one value, because lua_call is told the number of arguments, not of
// stack slots.
void lua_push_argument(lua_State* state, const script_value& value)
{
    switch (value.kind)
    {
    case e_script_value_kind::number:
        lua_pushnumber(state, static_cast<lua_Number>(value.number));
        break;
    case e_script_value_kind::integer:
        lua_pushinteger(state, static_cast<lua_Integer>(value.integer_a));
        break;
    case e_script_value_kind::integer_b:
        lua_pushinteger(state, static_cast<lua_Integer>(value.integer_b));
        break;
    case e_script_value_kind::text:
        // The length is passed along, so a text with NUL bytes arrives complete.
        lua_pushlstring(state, value.text.c_str(), value.text.view().size());
        break;
    case e_script_value_kind::boolean:
        lua_pushboolean(state, value.boolean ? 1 : 0);
        break;
    case e_script_value_kind::matrix:
        lua_createtable(state, 16, 0);
        for (int i = 0; i < 16; ++i)
        {
            lua_pushnumber(state, static_cast<lua_Number>(value.matrix[static_cast<std::size_t>(i)]));
            // Lua tables count from 1, so matrix element 0 lands at index 1 and element 15 at 16.
            // The call pops the number, leaving the table on top.
            lua_rawseti(state, -2, i + 1);
        }
        break;
    }
}

// The whole call runs inside the protected call, the argument pushes included (they allocate).
int lua_call_global_protected(lua_State* state)
{
    auto& request = *static_cast<lua_call_request*>(lua_touserdata(state, 1));
    lua_pop(state, 1);
    // A script need not define the function: a missing global, or one that is not a function, ends
    // the call without an error.
    if (lua_getglobal(state, request.name) != LUA_TFUNCTION)
    {
        lua_pop(state, 1);
        return 0;
    }
    const int count = static_cast<int>(request.arguments->size());
    luaL_checkstack(state, count, "too many arguments");
    for (const script_value& value : *request.arguments)
        lua_push_argument(state, value);
    request.called = true;
    lua_call(state, count, 0);
    return 0;
}

} // namespace

// True means that no error occurred, not that a function ran.
bool c_lua_script::call_global(const char* name, const script_value_list& arguments)
{
    lua_State* state = m_state.get();
    if (state == nullptr)
        return true;
    lua_call_request request{name, &arguments};
    // This runs outside the protected call, so it uses the check that returns a result;
    // luaL_checkstack would raise. The two slots are for the function and the request.
    if (!lua_checkstack(state, 2))
    {
        keep_error(vx_string("stack overflow"));
        return false;
    }
    lua_pushcfunction(state, lua_call_global_protected);
    lua_pushlightuserdata(state, &request);
    if (lua_pcall(state, 1, 0, 0) != LUA_OK)
    {
        record_error();
        return false;
    }
    return true;
}

void lua_raise_error_at_line(lua_State* state, const char* text)
{
    lua_Debug record{};
    unsigned line = 0;
    // Level 0 is the running C function and level 1 its caller, so this is the script line that
    // made the call. Without a caller the line stays 0.
    if (lua_getstack(state, 1, &record) != 0 && lua_getinfo(state, "l", &record) != 0)
        line = static_cast<unsigned>(record.currentline);
    char message[256];
    std::snprintf(message, sizeof message, "%u: %s", line, text);
    // Passed through "%s" so that a percent sign in the text is not read as a format.
    luaL_error(state, "%s", message);
    // luaL_error does not return.
    std::abort();
}
