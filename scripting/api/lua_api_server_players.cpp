// server.getPlayers, the lookups by peer id, setPlayerPos, and the six administration functions.
//
// Lookups walk every peer record of the session (pending, loading and joined, peer 0 included)
// and take the first whose id equals the argument's low 16 bits. Without application data or a
// session they find nothing.

#include "scripting/api/lua_api_conventions.h"
#include "scripting/api/lua_api_server.h"
#include "scripting/c_playlist_lua_script.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/scene/script_chat_sink.h"

#include "net/messages/server_to_client_event_pushes.h"

#include <lua.hpp>

#include <cmath>
#include <optional>
#include <string>

namespace
{

// Gives the session only when application data is present too, so a host record with a session but
// no application counts as having none. Callers have to test the result for null.
script_chat_sink* server_player_session(lua_State* state)
{
    script_host_record* host = lua_api_host(state);
    if (host == nullptr || host->application == nullptr)
        return nullptr;
    return host->session;
}

// Returns a copy of the record rather than an index, so a caller can keep it while it goes on to
// use the session. When two records share an id, the one with the lower index wins.
std::optional<script_peer> server_find_peer(lua_State* state, std::uint16_t peer_id)
{
    const script_chat_sink* session = server_player_session(state);
    if (session == nullptr)
        return std::nullopt;
    const std::uint32_t count = session->peer_count();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        script_peer peer = session->peer_at(i);
        if (peer.peer_id == peer_id)
            return peer;
    }
    return std::nullopt;
}

// Raises when application data is missing, but a missing session only gives an empty list.
int lua_api_server_get_players(lua_State* state)
{
    lua_api_check_count(state, 0);
    if (lua_api_application(state) == nullptr)
        lua_raise_error_at_line(state, "appdata uninitialized");
    const script_chat_sink* session = server_player_session(state);
    // A count of 0 also keeps the loop below from touching a null session.
    const std::uint32_t count = session != nullptr ? session->peer_count() : 0;
    lua_createtable(state, static_cast<int>(count), 0);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const script_peer peer = session->peer_at(i);
        // Six is the most keys one record can get: id, name, admin, auth, steam_id and object_id.
        // The number only reserves room, so leaving out the optional ones does no harm.
        lua_createtable(state, 0, 6);
        lua_pushinteger(state, peer.peer_id);
        lua_setfield(state, -2, "id");
        // An unnamed peer gets no "name" key, so a script reads nil there and not an empty string.
        if (!peer.name.empty())
        {
            lua_pushlstring(state, peer.name.data(), peer.name.size());
            lua_setfield(state, -2, "name");
        }
        lua_pushboolean(state, peer.is_admin ? 1 : 0);
        lua_setfield(state, -2, "admin");
        lua_pushboolean(state, peer.is_auth ? 1 : 0);
        lua_setfield(state, -2, "auth");
        lua_pushinteger(state, static_cast<lua_Integer>(peer.steam_id));
        lua_setfield(state, -2, "steam_id");
        // Without a player the key is left out; a script must test object_id for nil before using
        // it.
        if (peer.has_player)
        {
            lua_pushinteger(state, static_cast<lua_Integer>(peer.character_id));
            lua_setfield(state, -2, "object_id");
        }
        // Lua lists start at 1, so the peer at index 0 is stored under key 1. The key is a
        // position in the list, not the peer id. The call pops the record and leaves the list on
        // top for the next round.
        lua_rawseti(state, -2, static_cast<lua_Integer>(i) + 1);
    }
    return 1;
}

// A peer whose name is empty still counts as found; only the flag tells it from an unknown id.
int lua_api_server_get_player_name(lua_State* state)
{
    lua_api_check_count(state, 1);
    const std::optional<script_peer> peer = server_find_peer(state, lua_api_peer_id(state, 1));
    return lua_api_push_string_result(state, peer ? peer->name : std::string_view(), peer.has_value());
}

int lua_api_server_get_player_pos(lua_State* state)
{
    lua_api_check_count(state, 1);
    const std::optional<script_peer> peer = server_find_peer(state, lua_api_peer_id(state, 1));
    vx_mat4d transform;
    if (peer)
    {
        // Elements 12, 13 and 14 hold the translation, the same ones setPlayerPos reads, so a
        // matrix from here can be passed back there. The other elements keep their default values
        // and say nothing about where the player faces.
        transform.m[12] = peer->world_position.x;
        transform.m[13] = peer->world_position.y;
        transform.m[14] = peer->world_position.z;
    }
    return lua_api_push_matrix_result(state, transform, peer.has_value());
}

// The result tells whether the peer has joined, not whether it was moved: a position with a NaN or
// infinite coordinate still gives true for a joined peer, though no event is queued.
int lua_api_server_set_player_pos(lua_State* state)
{
    lua_api_check_count(state, 2);
    const std::uint16_t peer_id = lua_api_peer_id(state, 1);
    const vx_mat4d transform = lua_api_matrix(state, 2);
    script_chat_sink* session = server_player_session(state);
    if (session == nullptr)
    {
        lua_pushboolean(state, 0);
        return 1;
    }
    const vx_vec3d position{transform.m[12], transform.m[13], transform.m[14]};
    // Tested once here but applied inside the visit, because the visit must run either way to find
    // out whether the peer is there.
    const bool finite = std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z);
    bool found = false;
    session->visit_joined_updates(
        [&](std::uint16_t joined_id, c_server_to_client_event_list& events)
        {
            // Once true it stays true, so later peers in the visit cannot reset it. The event
            // names the peer to be moved, not the owner of the list: with peers 0, 3 and 5 visited
            // and 3 as the target, all three lists get an event for peer 3.
            found = found || joined_id == peer_id;
            // Every joined peer moves the player's character; peer 0 applies it like a client.
            if (finite)
                queue_event_teleport_player(events, peer_id, position, false);
        });
    // A joined peer without an update this tick still counts.
    if (!found)
    {
        const std::uint32_t count = session->peer_count();
        for (std::uint32_t i = 0; i < count && !found; ++i)
        {
            // Unlike server_find_peer this also asks for is_joined, so a peer that is still
            // pending or loading gives false.
            const script_peer peer = session->peer_at(i);
            found = peer.is_joined && peer.peer_id == peer_id;
        }
    }
    lua_pushboolean(state, found ? 1 : 0);
    return 1;
}

// An unknown peer and a known peer without a player give the same result, id 0 and not found.
int lua_api_server_get_player_character_id(lua_State* state)
{
    lua_api_check_count(state, 1);
    const std::optional<script_peer> peer = server_find_peer(state, lua_api_peer_id(state, 1));
    const bool found = peer && peer->has_player;
    return lua_api_push_id_result(state, found ? peer->character_id : 0, found);
}

int lua_api_server_get_player_look_direction(lua_State* state)
{
    lua_api_check_count(state, 1);
    const std::optional<script_peer> peer = server_find_peer(state, lua_api_peer_id(state, 1));
    // Null for an unknown peer, for one without a player, and for a player whose character pointer
    // is null. In the last case getPlayerCharacterID still reports an id while this function
    // reports false.
    const c_scene_object_character* character = peer && peer->has_player ? peer->character : nullptr;
    vx_vec3 direction;
    if (character != nullptr)
    {
        // Turns the forward axis, +z, by the look rotation; normalising then brings the result
        // back to unit length.
        direction = character->look_rotation(false) * vx_vec3(0.0f, 0.0f, 1.0f);
        direction.normalise();
    }
    lua_pushnumber(state, static_cast<lua_Number>(direction.x));
    lua_pushnumber(state, static_cast<lua_Number>(direction.y));
    lua_pushnumber(state, static_cast<lua_Number>(direction.z));
    lua_pushboolean(state, character != nullptr ? 1 : 0);
    // Four values in every case, x, y, z and the flag, so scripts can unpack them without checking
    // first.
    return 4;
}

// ---- administration

enum class e_server_admin_operation
{
    kick,
    ban,
    add_admin,
    remove_admin,
    add_auth,
    remove_auth,
};

const char* server_admin_function_name(e_server_admin_operation operation)
{
    // There is no default case, so a compiler that warns about unhandled enumerators can point at
    // a missing name. The return after the switch covers values outside the enumeration.
    switch (operation)
    {
    case e_server_admin_operation::kick:
        return "server.kickPlayer";
    case e_server_admin_operation::ban:
        return "server.banPlayer";
    case e_server_admin_operation::add_admin:
        return "server.addAdmin";
    case e_server_admin_operation::remove_admin:
        return "server.removeAdmin";
    case e_server_admin_operation::add_auth:
        return "server.addAuth";
    case e_server_admin_operation::remove_auth:
        return "server.removeAuth";
    }
    return "";
}

// One console line naming the add-on, the function and its target, then the session's own
// operation, which applies its rules (peer 0 ignored, admins never kicked or banned). Nothing
// happens without application data, operations or a session.
int server_administer(lua_State* state, e_server_admin_operation operation)
{
    lua_api_check_count(state, 1);
    const std::uint16_t peer_id = lua_api_peer_id(state, 1);
    script_host_record* host = lua_api_host(state);
    // The file lock is required for every operation, so a kick does nothing without one either,
    // though it does not use it.
    if (host == nullptr || host->application == nullptr || host->operations == nullptr ||
        host->session == nullptr || host->file_lock == nullptr)
        return 0;
    script_chat_sink& session = *host->session;
    // Looked up only for the console line. An unknown id does not stop the operation, which is
    // still handed to the session.
    const std::optional<script_peer> target = server_find_peer(state, peer_id);
    // The id shown is the one left after narrowing to 16 bits: an argument of 65543 appears as
    // peer 7.
    std::string line = "Add-on \"" + std::string(host->path.view()) + "\" " +
                       server_admin_function_name(operation) + ": peer " + std::to_string(peer_id);
    if (target)
        line += " \"" + std::string(target->name) + "\"";
    else
        line += " (no such peer)";
    // Written before the operation, so the request is on record even when the session ignores it.
    session.console_line(line);
    // Only passed on here, not taken; kick is the one operation that does without it.
    vx_fair_mutex& file_lock = *host->file_lock;
    switch (operation)
    {
    case e_server_admin_operation::kick:
        session.kick_peer(peer_id);
        break;
    case e_server_admin_operation::ban:
        session.ban_peer(file_lock, peer_id);
        break;
    case e_server_admin_operation::add_admin:
        session.add_admin(file_lock, peer_id);
        break;
    case e_server_admin_operation::remove_admin:
        session.remove_admin(file_lock, peer_id);
        break;
    case e_server_admin_operation::add_auth:
        session.add_auth(file_lock, peer_id);
        break;
    case e_server_admin_operation::remove_auth:
        session.remove_auth(file_lock, peer_id);
        break;
    }
    // No results: a script cannot tell from the call whether anything happened.
    return 0;
}

// Lua calls functions that take nothing but the state, so each operation needs its own small
// function to fix the enumerator.
int lua_api_server_kick_player(lua_State* state)
{
    return server_administer(state, e_server_admin_operation::kick);
}

int lua_api_server_ban_player(lua_State* state)
{
    return server_administer(state, e_server_admin_operation::ban);
}

int lua_api_server_add_admin(lua_State* state)
{
    return server_administer(state, e_server_admin_operation::add_admin);
}

int lua_api_server_remove_admin(lua_State* state)
{
    return server_administer(state, e_server_admin_operation::remove_admin);
}

int lua_api_server_add_auth(lua_State* state)
{
    return server_administer(state, e_server_admin_operation::add_auth);
}

int lua_api_server_remove_auth(lua_State* state)
{
    return server_administer(state, e_server_admin_operation::remove_auth);
}

} // namespace

// The names of the six administration functions also appear in server_admin_function_name for the
// console line; rename them in both places.
const luaL_Reg lua_api_server_player_functions[] = {
    {"getPlayers", lua_api_server_get_players},
    {"getPlayerName", lua_api_server_get_player_name},
    {"getPlayerPos", lua_api_server_get_player_pos},
    {"setPlayerPos", lua_api_server_set_player_pos},
    {"getPlayerCharacterID", lua_api_server_get_player_character_id},
    {"getPlayerLookDirection", lua_api_server_get_player_look_direction},
    {"kickPlayer", lua_api_server_kick_player},
    {"banPlayer", lua_api_server_ban_player},
    {"addAdmin", lua_api_server_add_admin},
    {"removeAdmin", lua_api_server_remove_admin},
    {"addAuth", lua_api_server_add_auth},
    {"removeAuth", lua_api_server_remove_auth},
    {nullptr, nullptr},
};
