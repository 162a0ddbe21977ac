/*
 * Lets Lua scripts start, change and read fires, and steer the AI of object records by target or
 * state. Arguments are read first, apart from an early refusal when spawning a fire; then the
 * operations are looked up through the Lua state and the object is found by its id. Fires are
 * changed through methods of the object registry, while AI values go directly into the record's ai
 * member. Nothing is kept here between calls, so a script holds ids and each call looks its object
 * up again. The registration at the end ties the functions to the host record.
 */
#include "scripting/api/lua_api_server_fire_ai.h"

#include "engine/core/random.h"
#include "scripting/api/lua_api_conventions.h"
#include "scripting/api/placement_caller_scope.h"
#include "scripting/c_playlist_lua_script.h"
#include "world/objects/c_object_record.h"
#include "world/script_operators/script_operations.h"

#include <lua.hpp>

#include <cmath>
#include <cstdint>

namespace
{

// The ignition point of a fire that is not explosive; an explosive one draws 0.4 to 0.8.
constexpr float plain_ignition_point = 0.5f;

// Null stands both for missing operations and for an id without a record, so callers need a single
// test. The record still belongs to the registry: use the pointer within the call and do not keep
// it.
c_object_record* fire_ai_record_of(lua_State* state, std::uint32_t id)
{
    script_operations* operations = lua_api_operations(state);
    return operations != nullptr ? operations->objects.find_object(id) : nullptr;
}

// The id truncated toward zero to 32 bits; not a number or out of range gives 0.
std::uint32_t vehicle_number(lua_State* state, int index)
{
    const double value = std::trunc(lua_api_number(state, index));
    // The range is tested before the casts because converting a double that does not fit the
    // integer type is undefined in C++. NaN and infinities stop at isfinite.
    if (!std::isfinite(value) || value < -2147483648.0 || value > 4294967295.0)
        return 0;
    // A negative value goes through the signed type first, since a direct cast of a negative
    // double to unsigned is undefined. So -1.9 truncates to -1 and becomes 4294967295, the same
    // result as passing 4294967295 itself.
    return value < 0.0 ? static_cast<std::uint32_t>(static_cast<std::int32_t>(value))
                       : static_cast<std::uint32_t>(value);
}

// server.spawnFire(transform, size, magnitude, is_lit, is_explosive, parent_vehicle_id,
// explosion_magnitude): an explosive fire starts at magnitude 0.
int lua_api_spawn_fire(lua_State* state)
{
    lua_api_check_count(state, 7);
    // Once the add-on's spawns of this tick are spent, refused before the matrix is read.
    const script_host_record* host = lua_api_host(state);
    script_operations* spender = lua_api_operations(state);
    // The early refusal applies only when the first argument is a table; anything else falls
    // through to lua_api_matrix, which handles the wrong type as usual. A refused call returns
    // before the remaining arguments are looked at.
    if (host != nullptr && spender != nullptr && lua_type(state, 1) == LUA_TTABLE &&
        spender->objects.addon_spawns_spent(host->path.view()))
        return lua_api_push_id_result(state, -1, false);
    const vx_mat4d transform = lua_api_matrix(state, 1);
    const float size = lua_api_float(state, 2);
    float magnitude = lua_api_float(state, 3);
    const bool lit = lua_api_bool(state, 4);
    const bool explosive = lua_api_bool(state, 5);
    const std::uint32_t parent = vehicle_number(state, 6);
    const float explosion_magnitude = lua_api_float(state, 7);
    script_operations* operations = lua_api_operations(state);
    if (operations == nullptr)
        return lua_api_push_id_result(state, -1, false);
    float ignition = plain_ignition_point;
    if (explosive)
    {
        magnitude = 0.0f;
        // The remainder is 0 to 32767, so the quotient covers 0 to 1 with both ends included: 0
        // gives 0.4, 16384 about 0.6 and 32767 gives 0.8.
        ignition = static_cast<float>(random_next() % 32768u) / 32767.0f * 0.4f + 0.4f;
    }
    // The scope needs a name: it then lives until the function returns and spans spawn_fire, while
    // an unnamed temporary would end with its own statement.
    const placement_caller_scope caller(state, operations->api, "server.spawnFire");
    const c_object_record* record = operations->objects.spawn_fire(transform, size, magnitude, lit, explosive,
                                                                   parent, ignition, explosion_magnitude);
    return record != nullptr ? lua_api_push_id_result(state, record->id, true)
                             : lua_api_push_id_result(state, -1, false);
}

// server.setFireData(object_id, is_lit, is_explosive)
int lua_api_set_fire_data(lua_State* state)
{
    lua_api_check_count(state, 3);
    const std::uint32_t id = lua_api_id(state, 1);
    const bool lit = lua_api_bool(state, 2);
    const bool explosive = lua_api_bool(state, 3);
    script_operations* operations = lua_api_operations(state);
    // The order of the tests matters: output is taken last, so a call for an unknown object costs
    // the add-on nothing.
    if (operations != nullptr && operations->objects.object_exists(id) && lua_api_take_output(state))
        operations->objects.set_fire_data(id, lit, explosive, nullptr);
    return 0;
}

// server.getFireData(object_id): is_lit, is_success; nothing without operations.
int lua_api_get_fire_data(lua_State* state)
{
    lua_api_check_count(state, 1);
    const std::uint32_t id = lua_api_id(state, 1);
    script_operations* operations = lua_api_operations(state);
    if (operations == nullptr)
        return 0;
    // Starts as false so that a lookup that leaves it unwritten still pushes a defined value; the
    // second result tells the script whether the first one means anything.
    bool lit = false;
    const bool found = operations->objects.get_fire_data(id, lit);
    lua_pushboolean(state, lit ? 1 : 0);
    lua_pushboolean(state, found ? 1 : 0);
    return 2;
}

// server.setAITarget(object_id, transform): the position alone; no results for an unknown id or a
// matrix that is not finite.
int lua_api_set_ai_target(lua_State* state)
{
    lua_api_check_count(state, 2);
    const std::uint32_t id = lua_api_id(state, 1);
    const vx_mat4d transform = lua_api_matrix(state, 2);
    c_object_record* record = fire_ai_record_of(state, id);
    // Both refusals return no values, which a script sees as nil, against true on success. The
    // record is left untouched in either case.
    if (record == nullptr || !lua_api_finite(transform))
        return 0;
    record->ai.set_target_position(transform);
    lua_pushboolean(state, 1);
    return 1;
}

// server.setAITargetVehicle(object_id, vehicle_id): the character target becomes none.
int lua_api_set_ai_target_vehicle(lua_State* state)
{
    lua_api_check_count(state, 2);
    const std::uint32_t id = lua_api_id(state, 1);
    // The same bits: 4294967295 is -1, none.
    const auto target = static_cast<std::int32_t>(lua_api_id(state, 2));
    c_object_record* record = fire_ai_record_of(state, id);
    if (record == nullptr)
        return 0;
    record->ai.set_target_vehicle(target);
    lua_pushboolean(state, 1);
    return 1;
}

// server.setAITargetCharacter(object_id, target_object_id): the vehicle target becomes none.
int lua_api_set_ai_target_character(lua_State* state)
{
    lua_api_check_count(state, 2);
    const std::uint32_t id = lua_api_id(state, 1);
    // Keeps the bits, as for the vehicle target: 4294967295 is stored as -1.
    const auto target = static_cast<std::int32_t>(lua_api_id(state, 2));
    c_object_record* record = fire_ai_record_of(state, id);
    if (record == nullptr)
        return 0;
    record->ai.set_target_character(target);
    lua_pushboolean(state, 1);
    return 1;
}

// server.getAITarget(object_id): {character, vehicle (unsigned), x, y, z}, or nil.
int lua_api_get_ai_target(lua_State* state)
{
    lua_api_check_count(state, 1);
    const c_object_record* record = fire_ai_record_of(state, lua_api_id(state, 1));
    if (record == nullptr)
    {
        // An explicit nil, so this call always yields one value when it returns, also without
        // operations.
        lua_pushnil(state);
        return 1;
    }
    const c_ai_navigation_state& ai = record->ai;
    lua_createtable(state, 0, 5);
    // The cast to 32 unsigned bits comes before the widening; without it a stored -1 would reach
    // the script as -1 and not as 4294967295, the form the setters accept for none.
    lua_pushinteger(state, static_cast<lua_Integer>(static_cast<std::uint32_t>(ai.ai_target_character_id)));
    lua_setfield(state, -2, "character");
    lua_pushinteger(state, static_cast<lua_Integer>(static_cast<std::uint32_t>(ai.ai_target_vehicle_id)));
    lua_setfield(state, -2, "vehicle");
    lua_pushnumber(state, ai.ai_target_position.x);
    lua_setfield(state, -2, "x");
    lua_pushnumber(state, ai.ai_target_position.y);
    lua_setfield(state, -2, "y");
    lua_pushnumber(state, ai.ai_target_position.z);
    lua_setfield(state, -2, "z");
    return 1;
}

// server.setAIState(object_id, state)
int lua_api_set_ai_state(lua_State* state)
{
    lua_api_check_count(state, 2);
    const std::uint32_t id = lua_api_id(state, 1);
    // Only the low 32 bits are kept, so 4294967296 is stored as 0. The state is not compared with
    // a list of known values here.
    const auto value = static_cast<std::int32_t>(lua_api_integer(state, 2));
    if (c_object_record* record = fire_ai_record_of(state, id))
        record->ai.ai_state = value;
    // No result in either case, so a script cannot tell from this call whether the object was
    // found.
    return 0;
}

} // namespace

// Stands outside the unnamed namespace because the header declares it extern; inside, it would be
// a different array. luaL_setfuncs stops at the null entry, so new functions go before it.
const luaL_Reg lua_api_server_fire_ai_functions[] = {
    {"spawnFire", lua_api_spawn_fire},
    {"setFireData", lua_api_set_fire_data},
    {"getFireData", lua_api_get_fire_data},
    {"setAITarget", lua_api_set_ai_target},
    {"setAITargetVehicle", lua_api_set_ai_target_vehicle},
    {"setAITargetCharacter", lua_api_set_ai_target_character},
    {"getAITarget", lua_api_get_ai_target},
    {"setAIState", lua_api_set_ai_state},
    {nullptr, nullptr},
};

void register_lua_api_server_fire_ai(lua_State* state, script_host_record* host)
{
    // The pointer must be on top with the table directly below it. luaL_setfuncs copies it into
    // each closure and pops it, which restores the stack. Light userdata is a bare pointer that
    // Lua does not own, so the host record has to outlive these functions.
    lua_pushlightuserdata(state, host);
    luaL_setfuncs(state, lua_api_server_fire_ai_functions, 1);
}
