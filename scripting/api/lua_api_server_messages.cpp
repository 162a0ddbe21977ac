// server.announce, notify, command, getPlaylistPath / getAddonPath and httpGet.

#include "scripting/addon_files.h"
#include "scripting/api/lua_api_conventions.h"
#include "scripting/api/lua_api_server.h"
#include "scripting/c_playlist_lua_script.h"
#include "world/scene/script_chat_sink.h"
#include "world/script_operators/script_operations.h"

#include "net/messages/server_to_client_event_pushes.h"

#include <lua.hpp>

#include <cmath>
#include <limits>

// This is a view, not a copy, so it must not outlive the text passed in. The callers below pass
// Lua string arguments, which stay on the stack until the call returns.
std::string_view server_text(std::string_view text)
{
    return addon_cut_utf8(text, server_text_max_bytes);
}

namespace
{

// The call's output to the peer the 16-bit id selects (every joined one for 65535), when the host
// record has its application data and session; within the add-on's and the players' budgets.
void server_message_send(lua_State* state, std::uint16_t peer_id, const script_event_maker& make)
{
    // With a part missing the call ends quietly here: make is not run and the script gets no
    // error.
    const script_host_record* host = lua_api_host(state);
    if (host == nullptr || host->application == nullptr || host->session == nullptr)
        return;
    (void)lua_api_send_output(state, peer_id, make);
}

// A wrong argument count returns silently here, where notify raises through lua_api_check_count.
// Two arguments address every joined peer; a third names one peer.
int lua_api_server_announce(lua_State* state)
{
    const int count = lua_gettop(state);
    if (count != 2 && count != 3)
        return 0;
    const std::string_view name = server_text(lua_api_string(state, 1));
    const std::string_view message = server_text(lua_api_string(state, 2));
    const std::uint16_t peer_id = count == 3 ? lua_api_peer_id(state, 3) : server_every_peer;
    server_message_send(state, peer_id,
                        [&](c_server_to_client_event_list& events)
                        { queue_event_chat_message(events, vx_string(name), vx_string(message)); });
    return 0;
}

int lua_api_server_notify(lua_State* state)
{
    lua_api_check_count(state, 4);
    const std::uint16_t peer_id = lua_api_peer_id(state, 1);
    const std::string_view title = server_text(lua_api_string(state, 2));
    const std::string_view text = server_text(lua_api_string(state, 3));
    // Only the low 32 bits are kept, by way of unsigned: 4294967297 gives 1 and -1 gives
    // 4294967295.
    const auto kind = static_cast<std::uint32_t>(static_cast<std::uint64_t>(lua_api_integer(state, 4)));
    server_message_send(
        state, peer_id,
        [&](c_server_to_client_event_list& events)
        { queue_event_add_hud_notification(events, vx_string(title), vx_string(text), vx_x32::of(kind)); });
    return 0;
}

int lua_api_server_command(lua_State* state)
{
    if (lua_gettop(state) != 1)
        return 0;
    const std::string_view text = server_text(lua_api_string(state, 1));
    script_operations* operations = lua_api_operations(state);
    if (lua_api_application(state) == nullptr || operations == nullptr)
        return 0;
    operations->world.run_custom_command(vx_string(text));
    return 0;
}

int lua_api_server_addon_path(lua_State* state)
{
    lua_api_check_count(state, 2);
    const std::string_view name = lua_api_string(state, 1);
    const bool is_rom = lua_api_bool(state, 2);
    script_operations* operations = lua_api_operations(state);
    // Raises where the other functions of this group return quietly. The lines below use
    // operations unchecked, so they rely on the raise not returning.
    if (operations == nullptr)
        lua_raise_error_at_line(state, "Scene uninitialized");
    const vx_string path = operations->addons.get_addon_path(vx_string(name), is_rom);
    lua_pushlstring(state, path.view().data(), path.view().size());
    // The text "none" marks a failed lookup: the script then gets "none" and false. Other texts
    // come with true.
    lua_pushboolean(state, path.view() != "none" ? 1 : 0);
    return 2;
}

// The port as a number truncated toward zero, kept in 32 bits; a value that is not finite or too
// large for any integer reads 0.
std::uint32_t server_http_port(double value)
{
    // std::trunc passes NaN and infinity through, so one test on the result catches them. The
    // limit is 2^63, which a double holds exactly; it is excluded above and allowed as -2^63
    // below, because a cast from outside that range is undefined.
    const double whole = std::trunc(value);
    constexpr double limit = 9223372036854775808.0;
    if (!std::isfinite(whole) || whole >= limit || whole < -limit)
        return 0;
    // Going through the signed type keeps negatives defined: -1.5 becomes -1, then 4294967295, and
    // 8080.9 becomes 8080. The caller's cast to int32 turns 4294967295 back into -1.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(whole)));
}

int lua_api_server_http_get(lua_State* state)
{
    lua_api_check_count(state, 2);
    const std::uint32_t port = server_http_port(lua_api_number(state, 1));
    const std::string_view request = lua_api_string(state, 2);
    // The request is passed on at its full length, without the cut that server_text makes. Nothing
    // is returned to the script, whether or not the request was handed over.
    if (script_operations* operations = lua_api_operations(state))
        operations->http.http_get(static_cast<std::int32_t>(port), vx_string(request));
    return 0;
}

} // namespace

// Both path names run the same function, so their results cannot differ. The null pair ends the
// list and must stay last.
const luaL_Reg lua_api_server_message_functions[] = {
    {"announce", lua_api_server_announce},
    {"notify", lua_api_server_notify},
    {"command", lua_api_server_command},
    {"getPlaylistPath", lua_api_server_addon_path},
    {"getAddonPath", lua_api_server_addon_path},
    {"httpGet", lua_api_server_http_get},
    {nullptr, nullptr},
};
