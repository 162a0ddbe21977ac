#pragma once
// placement_caller_scope: names the calling add-on and the API function to the operations for the
// length of one call, so that a refused spawn or placement says who asked and what an add-on
// spawns is counted as its own.

#include "scripting/api/lua_api_conventions.h"
#include "scripting/c_playlist_lua_script.h"
#include "world/script_operators/script_api_state.h"

#include <string_view>

struct lua_State;

class placement_caller_scope
{
public:
    placement_caller_scope(lua_State* state, script_api_state& api, std::string_view function) : m_api(api)
    {
        const script_host_record* host = lua_api_host(state);
        m_api.calling_addon = host != nullptr ? host->path.view() : std::string_view();
        m_api.calling_function = function;
    }
    ~placement_caller_scope()
    {
        m_api.calling_addon = {};
        m_api.calling_function = {};
    }
    placement_caller_scope(const placement_caller_scope&) = delete;
    placement_caller_scope& operator=(const placement_caller_scope&) = delete;

private:
    script_api_state& m_api;
};
