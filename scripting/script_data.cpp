#include "scripting/script_data.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

void script_value_snapshot::serialise(vx_archive& archive, vx_xml_node* node)
{
    archive.serialise_s32(node, "key_type", key_type, 2);
    archive.serialise_s32(node, "type", type, 0);
    archive.serialise_string(node, "name", name, "");
    archive.serialise_string(node, "value", value, "");
}

script_table_snapshot::script_table_snapshot() = default;
script_table_snapshot::~script_table_snapshot() = default;
script_table_snapshot::script_table_snapshot(const script_table_snapshot& other) = default;
script_table_snapshot::script_table_snapshot(script_table_snapshot&& other) noexcept = default;
script_table_snapshot& script_table_snapshot::operator=(const script_table_snapshot& other) = default;
script_table_snapshot& script_table_snapshot::operator=(script_table_snapshot&& other) noexcept = default;

void script_table_snapshot::serialise(const vx_serialise_context& context, vx_archive& archive,
                                      vx_xml_node* node)
{
    archive.serialise_s32(node, "key_type", key_type, 2);
    archive.serialise_string(node, "name", name, "");
    archive.serialise_list(node, "var", "v", values);
    archive.serialise_list(context, node, "table", "t", tables);
}

void serialise_child_g_savedata(vx_archive& archive, const vx_serialise_context& context, vx_xml_node* parent,
                                script_table_snapshot& root)
{
    archive.serialise_child(context, parent, "g_savedata", root);
}

std::string script_data_number_text(lua_State* state, int index)
{
    if (lua_type(state, index) != LUA_TNUMBER)
        return {};
    char text[64];
    if (lua_isinteger(state, index) != 0)
    {
        std::snprintf(text, sizeof text, LUA_INTEGER_FMT,
                      static_cast<LUAI_UACINT>(lua_tointeger(state, index)));
        return text;
    }
    // Lua's float form: "%.14g", and ".0" after a text that looks like an integer.
    std::snprintf(text, sizeof text, LUA_NUMBER_FMT, static_cast<LUAI_UACNUMBER>(lua_tonumber(state, index)));
    std::string out(text);
    if (out.find_first_not_of("-0123456789") == std::string::npos)
        out += ".0";
    return out;
}

std::int64_t script_data_key_integer(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r')))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        negative = text[at++] == '-';
    constexpr std::int64_t top = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    bool saturated = false;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
    {
        const std::int64_t digit = text[at] - '0';
        if (value > (top - digit) / 10)
        {
            saturated = true;
            break;
        }
        value = value * 10 + digit;
    }
    if (saturated)
        return negative ? std::numeric_limits<std::int64_t>::min() : top;
    return negative ? -value : value;
}

namespace
{

// Elements' own bytes of text beside their key and value ("<v key_type=... />").
constexpr std::uint64_t script_data_element_bytes = 48;
// The longest key path a failure names.
constexpr std::size_t script_data_path_bytes = 200;

struct script_walk
{
    lua_State* state = nullptr;
    // Tables of the current path from the root, and their keys.
    std::vector<const void*> tables;
    std::vector<std::string> keys;
    std::uint64_t entries = 0;
    std::uint64_t bytes = 0;
    std::string failure;

    [[nodiscard]] std::string path_with(std::string_view last) const
    {
        std::string path;
        for (const std::string& key : keys)
        {
            path += key;
            path += '.';
        }
        path += last;
        if (path.size() > script_data_path_bytes)
            path = path.substr(0, script_data_path_bytes) + "...";
        return path;
    }
};

// The key's text: Lua's string form of a number or a string; empty for any other key.
std::string script_key_text(lua_State* state, int index)
{
    if (lua_type(state, index) == LUA_TNUMBER)
        return script_data_number_text(state, index);
    if (lua_type(state, index) == LUA_TSTRING)
    {
        std::size_t length = 0;
        const char* text = lua_tolstring(state, index, &length);
        return std::string(text, length);
    }
    return {};
}

// The table at the top of the stack into `out`; the stack is as it was on return.
bool script_walk_table(script_walk& walk, script_table_snapshot& out)
{
    lua_State* state = walk.state;
    if (lua_checkstack(state, 4) == 0)
    {
        walk.failure = "no Lua stack left at '" + walk.path_with("") + "'";
        return false;
    }
    const int table = lua_gettop(state);
    lua_pushnil(state);
    while (lua_next(state, table) != 0)
    {
        const std::int32_t key_type = lua_type(state, -2) == LUA_TNUMBER ? 0 : 2;
        std::string key = script_key_text(state, -2);
        if (++walk.entries > script_data_limits::max_entries)
        {
            walk.failure = "more than " + std::to_string(script_data_limits::max_entries) + " entries";
            lua_pop(state, 2);
            return false;
        }
        walk.bytes += script_data_element_bytes + key.size();
        const int type = lua_type(state, -1);
        if (type == LUA_TTABLE)
        {
            const void* child = lua_topointer(state, -1);
            const bool repeated =
                std::find(walk.tables.begin(), walk.tables.end(), child) != walk.tables.end();
            std::string failure;
            if (repeated)
                failure = "table '" + walk.path_with(key) + "' holds itself";
            else if (walk.tables.size() >= script_data_limits::max_depth + 1)
                failure = "tables nested deeper than " + std::to_string(script_data_limits::max_depth) +
                          " levels at '" + walk.path_with(key) + "'";
            if (!failure.empty())
            {
                walk.failure = std::move(failure);
                lua_pop(state, 2);
                return false;
            }
            script_table_snapshot& snapshot = out.tables.emplace_back();
            snapshot.key_type = key_type;
            snapshot.name = vx_string(std::string_view(key));
            walk.tables.push_back(child);
            walk.keys.push_back(std::move(key));
            const bool walked = script_walk_table(walk, snapshot);
            walk.tables.pop_back();
            walk.keys.pop_back();
            if (!walked)
            {
                lua_pop(state, 2);
                return false;
            }
        }
        else
        {
            script_value_snapshot& entry = out.values.emplace_back();
            entry.key_type = key_type;
            entry.name = vx_string(std::string_view(key));
            if (type == LUA_TNUMBER)
                entry.value = vx_string(std::string_view(script_data_number_text(state, -1)));
            else if (type == LUA_TSTRING)
            {
                entry.type = 2;
                // Up to the first zero byte.
                entry.value = vx_string(lua_tostring(state, -1));
            }
            else if (type == LUA_TBOOLEAN)
            {
                entry.type = 3;
                entry.value = lua_toboolean(state, -1) != 0 ? "true" : "false";
            }
            walk.bytes += entry.value.length();
        }
        lua_pop(state, 1);
        if (walk.bytes > script_data_limits::max_text_bytes)
        {
            walk.failure =
                "more than " + std::to_string(script_data_limits::max_text_bytes >> 20) + " MiB of text";
            lua_pop(state, 1);
            return false;
        }
    }
    return true;
}

// Raising leaves these frames by a long jump: they own nothing.
void script_build_table(lua_State* state, const script_table_snapshot& snapshot)
{
    luaL_checkstack(state, 4, "g_savedata nested too deep");
    lua_createtable(state, 0, 0);
    const auto set_key = [state](std::int32_t key_type, const vx_string& name)
    {
        // The value is at the top, the table below it.
        if (key_type == 0)
            lua_rawseti(state, -2, static_cast<lua_Integer>(script_data_key_integer(name.view())));
        else
        {
            lua_pushlstring(state, name.c_str(), name.length());
            lua_insert(state, -2);
            lua_rawset(state, -3);
        }
    };
    for (const script_value_snapshot& entry : snapshot.values)
    {
        if (entry.type == 2)
            lua_pushlstring(state, entry.value.c_str(), entry.value.length());
        else if (entry.type == 0)
            lua_pushnumber(state, entry.value.is_empty() ? 0.0 : std::strtod(entry.value.c_str(), nullptr));
        else if (entry.type == 3)
            lua_pushboolean(state, entry.value.view() == "true" ? 1 : 0);
        else
            continue;
        set_key(entry.key_type, entry.name);
    }
    for (const script_table_snapshot& child : snapshot.tables)
    {
        script_build_table(state, child);
        set_key(child.key_type, child.name);
    }
}

int script_build_global(lua_State* state)
{
    const auto* root = static_cast<const script_table_snapshot*>(lua_touserdata(state, 1));
    script_build_table(state, *root);
    lua_setglobal(state, "g_savedata");
    return 0;
}

} // namespace

bool script_data_walk(lua_State* state, int index, script_table_snapshot& out, std::string& failure)
{
    out = script_table_snapshot();
    if (lua_checkstack(state, 1) == 0)
    {
        failure = "no Lua stack left";
        return false;
    }
    script_walk walk;
    walk.state = state;
    lua_pushvalue(state, index);
    walk.tables.push_back(lua_topointer(state, -1));
    const bool walked = script_walk_table(walk, out);
    lua_pop(state, 1);
    if (!walked)
        failure = std::move(walk.failure);
    return walked;
}

bool script_data_set_global(lua_State* state, const script_table_snapshot& root, std::string& failure)
{
    const int top = lua_gettop(state);
    if (lua_checkstack(state, 2) == 0)
    {
        failure = "no Lua stack left";
        return false;
    }
    lua_pushcfunction(state, script_build_global);
    lua_pushlightuserdata(state, const_cast<script_table_snapshot*>(&root));
    const int status = lua_pcall(state, 1, 0, 0);
    if (status != LUA_OK)
    {
        const char* message = lua_tostring(state, -1);
        failure = message != nullptr ? message : (status == LUA_ERRMEM ? "not enough memory" : "error");
        lua_settop(state, top);
        return false;
    }
    lua_settop(state, top);
    return true;
}
