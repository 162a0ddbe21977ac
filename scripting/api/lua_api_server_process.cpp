// server.save, the tutorial flags, the clock, isDev and the seasonal events; and the registration
// of the whole `server` table.

#include "engine/core/clock.h"
#include "engine/core/safe_path.h"
#include "net/messages/client_to_server_requests.h"
#include "scripting/api/lua_api_conventions.h"
#include "scripting/api/lua_api_server.h"
#include "scripting/api/lua_api_server_addons.h"
#include "scripting/api/lua_api_server_components.h"
#include "scripting/api/lua_api_server_disasters.h"
#include "scripting/api/lua_api_server_fire_ai.h"
#include "scripting/api/lua_api_server_map.h"
#include "scripting/api/lua_api_server_objects.h"
#include "scripting/api/lua_api_server_vehicles.h"
#include "scripting/api/lua_api_server_world.h"
#include "scripting/c_playlist_lua_script.h"
#include "settings/c_application_data.h"
#include "settings/c_game_settings.h"
#include "world/scene/script_chat_sink.h"
#include "world/script_operators/script_operations.h"

#include <lua.hpp>

#include <string>

bool server_save_name_allowed(std::string_view name)
{
    if (name.empty() || name.size() > save_name_max_bytes)
        return false;
    for (const char c : name)
    {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '-' && c != '_')
            return false;
    }
    return check_save_name(name) == e_save_name_check::ok;
}

namespace
{

// Asks the session for the save (the named folder once, or the world's own save; the world's save
// name never changes), or where the session cannot save, queues "?save" or "?save <name>" as the
// server's own chat line. A name with anything but letters, digits, '-' and '_' raises before
// anything is queued, so no blank, '?', separator or ".." reaches the command parser or a folder
// name.
int lua_api_server_save(lua_State* state)
{
    const int count = lua_gettop(state);
    if (count != 0 && count != 1)
        lua_raise_error_at_line(state, lua_api_wrong_count);
    const std::string_view name = count == 1 ? lua_api_string(state, 1) : std::string_view();
    if (!name.empty() && !server_save_name_allowed(name))
        lua_raise_error_at_line(state, server_invalid_save_name);
    script_host_record* host = lua_api_host(state);
    if (host == nullptr || host->application == nullptr || host->operations == nullptr ||
        host->session == nullptr)
        return 0;
    c_client_to_server_request_queue* requests = host->session->own_requests();
    // At most one save from the world's scripts in the configured interval; a call within it is
    // dropped, with a console line at most every interval.
    script_api_state& api = host->operations->api;
    const std::uint64_t now = time_now_ms();
    const std::uint64_t interval_ms =
        static_cast<std::uint64_t>(host->application->script_save_interval_s) * 1000u;
    if (api.script_saved && now - api.script_save_ms < interval_ms)
    {
        if (!api.script_save_refusal_written || now - api.script_save_refusal_line_ms >= interval_ms)
        {
            api.script_save_refusal_written = true;
            api.script_save_refusal_line_ms = now;
            host->session->console_line("[WARNING] Add-on \"" + std::string(host->path.view()) +
                                        "\": server.save dropped: scripts may save once every " +
                                        std::to_string(host->application->script_save_interval_s) + " s");
        }
        return 0;
    }
    api.script_saved = true;
    api.script_save_ms = now;
    if (host->session->queue_script_save(name))
        return 0;
    if (requests == nullptr)
        return 0;
    std::string line = "?save";
    if (!name.empty())
        line.append(" ").append(name);
    queue_request_send_chat_message(*requests, vx_string(line));
    return 0;
}

int lua_api_server_get_tutorial(lua_State* state)
{
    if (lua_api_application(state) == nullptr)
        lua_raise_error_at_line(state, "app_data null");
    const script_operations* operations = lua_api_operations(state);
    lua_pushboolean(state, operations != nullptr && operations->api.is_tutorial != 0 ? 1 : 0);
    return 1;
}

int lua_api_server_set_tutorial(lua_State* state)
{
    lua_api_check_count(state, 1);
    const bool on = lua_api_bool(state, 1);
    script_operations* operations = lua_api_operations(state);
    if (lua_api_application(state) != nullptr && operations != nullptr)
        operations->api.is_tutorial = on ? 1 : 0;
    return 0;
}

int lua_api_server_get_video_tutorial(lua_State* state)
{
    if (lua_api_application(state) == nullptr)
        lua_raise_error_at_line(state, "app_data null");
    lua_pushboolean(state, 1);
    return 1;
}

int lua_api_server_get_time_millisec(lua_State* state)
{
    lua_api_check_count(state, 0);
    // The unsigned clock read as signed: negative after 2^31 - 1 ms.
    lua_pushinteger(state, static_cast<lua_Integer>(static_cast<std::int32_t>(time_now_ms())));
    return 1;
}

int lua_api_server_is_dev(lua_State* state)
{
    lua_pushboolean(state, 1);
    return 1;
}

int lua_api_server_get_seasonal_event(lua_State* state)
{
    lua_pushinteger(state, static_cast<lua_Integer>(game_settings_seasonal_event_flags()));
    return 1;
}

} // namespace

const luaL_Reg lua_api_server_process_functions[] = {
    {"save", lua_api_server_save},
    {"getTutorial", lua_api_server_get_tutorial},
    {"setTutorial", lua_api_server_set_tutorial},
    {"getVideoTutorial", lua_api_server_get_video_tutorial},
    {"getTimeMillisec", lua_api_server_get_time_millisec},
    {"isDev", lua_api_server_is_dev},
    {"getSeasonalEvent", lua_api_server_get_seasonal_event},
    {nullptr, nullptr},
};

void lua_api_register_server(lua_State* state, script_host_record* host)
{
    const luaL_Reg* const shares[] = {lua_api_server_message_functions, lua_api_server_player_functions,
                                      lua_api_server_process_functions};
    lua_createtable(state, 0, 0);
    for (const luaL_Reg* functions : shares)
    {
        lua_pushlightuserdata(state, host);
        luaL_setfuncs(state, functions, 1);
    }
    register_lua_api_server_map(state, host);
    register_lua_api_server_vehicles(state, host);
    register_lua_api_server_components(state, host);
    register_lua_api_server_objects(state, host);
    register_lua_api_server_fire_ai(state, host);
    register_lua_api_server_disasters(state, host);
    register_lua_api_server_world(state, host);
    register_lua_api_server_addons(state, host);
    lua_setglobal(state, "server");
}
