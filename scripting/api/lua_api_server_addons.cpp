/*
 * Lets scripts look up add-ons, locations and zones and spawn locations or components. The
 * functions read and check Lua arguments, fetch the world's operations through the host record,
 * and leave the work to operations->addons, which often pushes its results onto the Lua stack
 * itself. The code here therefore has to keep the number of values on the stack in step with the
 * number it returns. When no operations are available, most functions return no values, while some
 * return a failure result or raise an error.
 */
#include "scripting/api/lua_api_server_addons.h"

#include "engine/core/math/scalar.h"
#include "scripting/api/lua_api_conventions.h"
#include "scripting/c_playlist_lua_script.h"
#include "vehicle/microcontroller/lua/c_lua_script.h"
#include "world/script_operators/script_operations.h"

#include <lua.hpp>

#include <cmath>
#include <string_view>

namespace
{

// An index from Lua: truncated toward zero; negative, not a number or beyond 32 bits is out of
// range (the largest unsigned value, which no list reaches).
std::uint32_t index_argument(lua_State* state, int index)
{
    // NaN is tested on the original double because it cannot be recognised once converted to an
    // integer. For example 3 stays 3, while -1 and NaN both become 0xFFFFFFFF, which the
    // operations then treat like an index past the end.
    const double number = lua_api_number(state, index);
    const std::int32_t value = checked_int32(number);
    return std::isnan(number) || value < 0 ? 0xFFFFFFFFU : static_cast<std::uint32_t>(value);
}

// Turns the internal -1 for "not found" into the pair scripts see: -1 gives (4294967295, false)
// and 0 gives (0, true). Index 0 is a valid hit, so scripts should test the flag rather than the
// number.
int push_index_result(lua_State* state, std::int64_t index)
{
    const bool found = index >= 0;
    lua_pushinteger(state, found ? index : lua_api_index_not_found);
    lua_pushboolean(state, found ? 1 : 0);
    return 2;
}

// For functions that accept two argument counts; lua_api_check_count compares with a single one.
void raise_count_unless(lua_State* state, bool allowed)
{
    if (!allowed)
        lua_raise_error_at_line(state, lua_api_wrong_count);
}

// The calling script's own add-on in the world's list; -1 when it is not in it.
std::int64_t current_addon(lua_State* state, script_operations& operations)
{
    const script_host_record* host = lua_api_host(state);
    if (host == nullptr)
        return -1;
    // The operation answers on the Lua stack, so a hit is recognised by the stack having grown.
    // The index must be read before lua_settop removes it, and restoring the top keeps the lookup
    // invisible to callers, which push their own results afterwards.
    const int top = lua_gettop(state);
    operations.addons.push_addon_index_by_path(state, host->path, host->store);
    std::int64_t index = -1;
    if (lua_gettop(state) > top)
        index = lua_tointeger(state, -1);
    lua_settop(state, top);
    return index;
}

int server_get_addon_count(lua_State* state)
{
    lua_api_check_count(state, 0);
    script_operations* operations = lua_api_operations(state);
    // Returning 0 here means no Lua results, so the script reads nil, not a count of zero.
    if (operations == nullptr)
        return 0;
    operations->addons.push_addon_count(state);
    return 1;
}

int server_get_addon_data(lua_State* state)
{
    lua_api_check_count(state, 1);
    // Arguments are read before the operations are fetched, so a bad argument is dealt with the
    // same way whether or not there is a world.
    const std::uint32_t addon = index_argument(state, 1);
    script_operations* operations = lua_api_operations(state);
    if (operations == nullptr)
        return 0;
    (void)operations->addons.push_addon_data(state, addon);
    // One result is returned whatever the operation reported, so push_addon_data has to leave one
    // value on the stack for an index out of range too; otherwise the script would get its own
    // argument back.
    return 1;
}

int server_get_addon_index(lua_State* state)
{
    const int count = lua_gettop(state);
    raise_count_unless(state, count == 0 || count == 1);
    script_operations* operations = lua_api_operations(state);
    if (operations == nullptr)
        return 0;
    // No argument asks for the calling add-on itself, one argument asks by name. Both forms give
    // an index and a flag.
    if (count == 0)
        return push_index_result(state, current_addon(state, *operations));
    return push_index_result(state,
                             operations->addons.find_addon_by_name(vx_string(lua_api_string(state, 1))));
}

int server_get_playlist_index_by_name(lua_State* state)
{
    lua_api_check_count(state, 1);
    script_operations* operations = lua_api_operations(state);
    if (operations == nullptr)
        return 0;
    return push_index_result(state,
                             operations->addons.find_addon_by_name(vx_string(lua_api_string(state, 1))));
}

int server_get_playlist_index_current(lua_State* state)
{
    lua_api_check_count(state, 0);
    script_operations* operations = lua_api_operations(state);
    if (operations == nullptr)
        return 0;
    const std::int64_t index = current_addon(state, *operations);
    // Gives the index alone, without the flag that getAddonIndex adds, so 4294967295 is the
    // script's only sign that the add-on is not in the list.
    lua_pushinteger(state, index >= 0 ? index : lua_api_index_not_found);
    return 1;
}

int server_get_location_index(lua_State* state)
{
    lua_api_check_count(state, 2);
    const std::uint32_t addon = index_argument(state, 1);
    const vx_string name(lua_api_string(state, 2));
    script_operations* operations = lua_api_operations(state);
    if (operations == nullptr)
        return 0;
    return push_index_result(state, operations->addons.find_location_by_name(addon, name));
}

int server_get_location_data(lua_State* state)
{
    lua_api_check_count(state, 2);
    const std::uint32_t addon = index_argument(state, 1);
    const std::uint32_t location = index_argument(state, 2);
    script_operations* operations = lua_api_operations(state);
    if (operations == nullptr)
        return 0;
    // The operation runs while the argument is evaluated, so its value is on the stack before the
    // flag goes on top. The script receives (data, flag), and the fixed count of 2 needs the
    // operation to push exactly one value on failure as well.
    lua_pushboolean(state, operations->addons.push_location_data(state, addon, location) ? 1 : 0);
    return 2;
}

int server_get_location_component_data(lua_State* state)
{
    lua_api_check_count(state, 3);
    const std::uint32_t addon = index_argument(state, 1);
    const std::uint32_t location = index_argument(state, 2);
    const std::uint32_t component = index_argument(state, 3);
    script_operations* operations = lua_api_operations(state);
    if (operations == nullptr)
        return 0;
    // Same stack order as in getLocationData: the component's data first, then the flag.
    lua_pushboolean(
        state, operations->addons.push_location_component_data(state, addon, location, component) ? 1 : 0);
    return 2;
}

int server_spawn_addon_location(lua_State* state)
{
    lua_api_check_count(state, 3);
    const vx_mat4d transform = lua_api_matrix(state, 1);
    const std::uint32_t addon = index_argument(state, 2);
    const std::uint32_t location = index_argument(state, 3);
    script_operations* operations = lua_api_operations(state);
    // An infinite or NaN entry is refused before it can reach the world. Both failures here still
    // return a matrix and false, so scripts can unpack two results in either case.
    if (operations == nullptr || !lua_api_finite(transform))
        return lua_api_push_matrix_result(state, vx_mat4d(), false);
    const script_host_record* host = lua_api_host(state);
    script_operator_context context;
    context.application = lua_api_application(state);
    // Borrows the path inside the host record without copying it, so the context must not be kept
    // longer than the record.
    context.script_name = host != nullptr ? &host->path : nullptr;
    vx_mat4d placed;
    const bool spawned = operations->addons.spawn_addon_location(
        state, context, addon, location, transform, host != nullptr ? host->script_index : -1, placed);
    // placed is used only after a successful spawn; a failure gives the default matrix, whatever
    // the operation may have written.
    return lua_api_push_matrix_result(state, spawned ? placed : vx_mat4d(), spawned);
}

int server_spawn_named_addon_location(lua_State* state)
{
    const int count = lua_gettop(state);
    raise_count_unless(state, count == 1 || count == 2);
    // The transform is optional and comes second; with the name alone the location is spawned with
    // the default matrix.
    const vx_mat4d transform = count == 2 ? lua_api_matrix(state, 2) : vx_mat4d();
    const vx_string name(lua_api_string(state, 1));
    script_operations* operations = lua_api_operations(state);
    const script_host_record* host = lua_api_host(state);
    // The host is required here, unlike in spawnAddonLocation, because its path and store tell the
    // operation which add-on to search.
    if (operations == nullptr || host == nullptr)
        return 0;
    // With a transform that is not finite the operation is not called at all and the script gets
    // false.
    const bool spawned = lua_api_finite(transform) && operations->addons.spawn_named_addon_location(
                                                          state, lua_api_application(state), nullptr,
                                                          host->path, host->store, name, transform);
    lua_pushboolean(state, spawned ? 1 : 0);
    return 1;
}

int server_spawn_addon_component(lua_State* state)
{
    const int count = lua_gettop(state);
    raise_count_unless(state, count == 4 || count == 5);
    const vx_mat4d transform = lua_api_matrix(state, 1);
    const std::uint32_t addon = index_argument(state, 2);
    const std::uint32_t location = index_argument(state, 3);
    const std::uint32_t component = index_argument(state, 4);
    // Without a fifth argument the parent id is 0.
    const std::uint32_t parent = count == 5 ? lua_api_id(state, 5) : 0;
    script_operations* operations = lua_api_operations(state);
    // Raises an error, where most functions of this table just return nothing.
    if (operations == nullptr)
        lua_raise_error_at_line(state, "cannot spawn mission");
    const script_host_record* host = lua_api_host(state);
    script_operator_context context;
    context.application = lua_api_application(state);
    context.script_name = host != nullptr ? &host->path : nullptr;
    // On success the operation leaves its own result on the stack. Remembering the top lets a
    // failure discard whatever was pushed so far, so the script gets either (result, true) or
    // (nil, false).
    const int top = lua_gettop(state);
    const bool spawned =
        lua_api_finite(transform) &&
        operations->addons.spawn_addon_component(state, context, addon, location, component, transform,
                                                 host != nullptr ? host->script_index : -1, parent);
    if (!spawned)
    {
        lua_settop(state, top);
        lua_pushnil(state);
    }
    lua_pushboolean(state, spawned ? 1 : 0);
    return 2;
}

int server_get_zones(lua_State* state)
{
    const int count = lua_gettop(state);
    raise_count_unless(state, count == 0 || count == 1);
    script_operations* operations = lua_api_operations(state);
    if (operations == nullptr)
        return 0;
    if (count == 0)
    {
        operations->addons.push_all_zones(state);
        return 1;
    }
    switch (lua_type(state, 1))
    {
    case LUA_TSTRING:
    // A number is taken as tag text too, in line with Lua's own conversion of numbers to strings.
    case LUA_TNUMBER:
        operations->addons.push_zones_with_tags(state, vx_string(lua_api_string(state, 1)));
        return 1;
    case LUA_TFUNCTION:
        // push_zones_matching has no parameter for the function, so it is handed over on top of
        // the stack.
        lua_pushvalue(state, 1);
        operations->addons.push_zones_matching(state);
        return 1;
    default:
        // Other types, nil included, match no zone and give an empty table instead of an error.
        lua_newtable(state);
        return 1;
    }
}

int server_is_in_transform_area(lua_State* state)
{
    lua_api_check_count(state, 5);
    const vx_mat4d position = lua_api_matrix(state, 1);
    const vx_mat4d area = lua_api_matrix(state, 2);
    const vx_vec3 size{lua_api_float(state, 3), lua_api_float(state, 4), lua_api_float(state, 5)};
    script_operations* operations = lua_api_operations(state);
    // Sizes that are not finite or negative hold no point.
    const bool sizes_valid = std::isfinite(size.x) && std::isfinite(size.y) && std::isfinite(size.z) &&
                             size.x >= 0.0f && size.y >= 0.0f && size.z >= 0.0f;
    // The tests run left to right, so the operation sees only finite matrices and valid sizes. A
    // size of 0 passes the checks and is left to the operation to judge.
    const bool inside = operations != nullptr && sizes_valid && lua_api_finite(position) &&
                        lua_api_finite(area) && operations->addons.is_in_transform_area(position, area, size);
    lua_pushboolean(state, inside ? 1 : 0);
    return 1;
}

int server_is_in_zone(lua_State* state)
{
    lua_api_check_count(state, 2);
    const vx_mat4d position = lua_api_matrix(state, 1);
    const vx_string name(lua_api_string(state, 2));
    script_operations* operations = lua_api_operations(state);
    bool inside = false;
    bool found = false;
    // The two flags tell a miss from an unknown zone: outside a known zone gives (false, true), an
    // unknown name gives (false, false). A position that is not finite also gives (false, false),
    // even if the zone exists.
    if (operations != nullptr && lua_api_finite(position))
        found = operations->addons.is_in_zone(name, position.translation(), inside);
    lua_pushboolean(state, inside ? 1 : 0);
    lua_pushboolean(state, found ? 1 : 0);
    return 2;
}

// Several names lead to the same function, so changing server_get_addon_count, for example,
// changes both getAddonCount and getPlaylistCount.
const luaL_Reg lua_api_server_addon_functions[] = {
    {"getAddonCount", server_get_addon_count},
    {"getPlaylistCount", server_get_addon_count},
    {"getAddonData", server_get_addon_data},
    {"getPlaylistData", server_get_addon_data},
    {"getAddonIndex", server_get_addon_index},
    {"getPlaylistIndexByName", server_get_playlist_index_by_name},
    {"getPlaylistIndexCurrent", server_get_playlist_index_current},
    {"getLocationIndex", server_get_location_index},
    {"getLocationData", server_get_location_data},
    {"getLocationComponentData", server_get_location_component_data},
    {"spawnAddonLocation", server_spawn_addon_location},
    {"spawnMissionLocation", server_spawn_addon_location},
    {"spawnThisAddonLocation", server_spawn_named_addon_location},
    {"spawnThisPlaylistMissionLocation", server_spawn_named_addon_location},
    {"spawnNamedAddonLocation", server_spawn_named_addon_location},
    {"spawnAddonComponent", server_spawn_addon_component},
    {"spawnMissionComponent", server_spawn_addon_component},
    {"getZones", server_get_zones},
    {"isInTransformArea", server_is_in_transform_area},
    {"isInZone", server_is_in_zone},
    {nullptr, nullptr},
};

} // namespace

void register_lua_api_server_addons(lua_State* state, script_host_record* host)
{
    // A light userdata is a bare pointer that Lua neither owns nor frees, so the host record must
    // outlive these functions. luaL_setfuncs gives each function a copy and pops this one.
    lua_pushlightuserdata(state, host);
    luaL_setfuncs(state, lua_api_server_addon_functions, 1);
}
