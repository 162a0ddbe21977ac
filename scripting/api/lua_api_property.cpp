#include "scripting/addon_files.h"
#include "scripting/api/lua_api_conventions.h"
#include "scripting/c_playlist_lua_script.h"
#include "settings/c_application_data.h"

#include <lua.hpp>

#include <optional>

namespace
{

// The next chosen value of this add-on: the first active entry of its resolved path with a value
// left gives its front value, which is taken.
std::optional<addon_property_value> lua_api_next_property(lua_State* state)
{
    script_host_record* host = lua_api_host(state);
    if (host == nullptr || host->application == nullptr)
        return std::nullopt;
    const vx_string resolved = addon_resolved_path(host->store, host->path);
    for (c_server_playlist& entry : host->application->playlists)
    {
        if (entry.path.view() == resolved.view() && !entry.property_values.empty())
            return entry.property_values.pop_front();
    }
    return std::nullopt;
}

// property.checkbox(name, default)
int lua_api_property_checkbox(lua_State* state)
{
    lua_api_check_count(state, 2);
    const bool fallback = lua_api_bool(state, 2);
    const std::optional<addon_property_value> value = lua_api_next_property(state);
    lua_pushboolean(state, (value ? value->checked : fallback) ? 1 : 0);
    return 1;
}

// property.slider(name, min, max, step, default)
int lua_api_property_slider(lua_State* state)
{
    lua_api_check_count(state, 5);
    const float fallback = lua_api_float(state, 5);
    const std::optional<addon_property_value> value = lua_api_next_property(state);
    lua_pushnumber(state, static_cast<lua_Number>(value ? value->number : fallback));
    return 1;
}

} // namespace

const luaL_Reg lua_api_property_functions[] = {
    {"checkbox", lua_api_property_checkbox}, {"slider", lua_api_property_slider}, {nullptr, nullptr}};
