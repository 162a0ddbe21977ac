#include "scripting/api/lua_api_server_objects.h"

#include "engine/core/random.h"
#include "scripting/api/lua_api_conventions.h"
#include "scripting/api/placement_caller_scope.h"
#include "vehicle/microcontroller/lua/c_lua_script.h"
#include "world/objects/c_object_record.h"
#include "world/script_operators/c_script_operators_base.h"

#include <lua.hpp>

#include <cmath>
#include <cstdint>

namespace
{

constexpr std::int32_t outfit_count = 11;
constexpr std::int32_t creature_type_last = 104;

// A number truncated toward zero to 32 bits; NaN and values out of range give 0.
std::int32_t truncated(lua_State* state, int index)
{
    const double value = std::trunc(lua_api_number(state, index));
    if (!std::isfinite(value) || value < -2147483648.0 || value > 2147483647.0)
        return 0;
    return static_cast<std::int32_t>(value);
}

int push_record(lua_State* state, const c_object_record* record)
{
    if (record == nullptr)
        return lua_api_push_id_result(state, -1, false);
    return lua_api_push_id_result(state, static_cast<std::int64_t>(record->id), true);
}

// server.spawnCharacter(transform, [outfit])
int lua_api_spawn_character(lua_State* state)
{
    const int count = lua_gettop(state);
    if (count != 1 && count != 2)
        lua_raise_error_at_line(state, lua_api_wrong_count);
    // The outfit is settled before the matrix is read: random 0 to 10, or the one given, where
    // anything above 11 (negative values too) is 0.
    std::int32_t outfit = 0;
    if (count == 1)
        outfit = static_cast<std::int32_t>(random_next() % outfit_count);
    else
    {
        outfit = truncated(state, 2);
        if (static_cast<std::uint32_t>(outfit) > static_cast<std::uint32_t>(outfit_count))
            outfit = 0;
    }
    const vx_mat4d transform = lua_api_matrix(state, 1);
    c_script_operators_base* operations = lua_api_operations(state);
    if (operations == nullptr)
        return lua_api_push_id_result(state, -1, false);
    const placement_caller_scope caller(state, *operations, "server.spawnCharacter");
    return push_record(state, operations->spawn_character(transform, outfit));
}

// server.spawnAnimal(transform, animal_type, size)
int lua_api_spawn_animal(lua_State* state)
{
    lua_api_check_count(state, 3);
    const vx_mat4d transform = lua_api_matrix(state, 1);
    const std::int32_t kind = truncated(state, 2);
    const float size = lua_api_float(state, 3);
    if (kind != 0 && kind != 1 && kind != 4)
        lua_raise_error_at_line(state, "Invalid animal type");
    c_script_operators_base* operations = lua_api_operations(state);
    if (operations == nullptr)
        return lua_api_push_id_result(state, -1, false);
    const placement_caller_scope caller(state, *operations, "server.spawnAnimal");
    return push_record(state, operations->spawn_animal(transform, kind, size));
}

// server.spawnCreature(transform, creature_type, size)
int lua_api_spawn_creature(lua_State* state)
{
    lua_api_check_count(state, 3);
    const vx_mat4d transform = lua_api_matrix(state, 1);
    const std::int32_t kind = truncated(state, 2);
    const float size = lua_api_float(state, 3);
    if (kind > creature_type_last)
        lua_raise_error_at_line(state, "Invalid creature type");
    c_script_operators_base* operations = lua_api_operations(state);
    if (operations == nullptr)
        return lua_api_push_id_result(state, -1, false);
    const placement_caller_scope caller(state, *operations, "server.spawnCreature");
    return push_record(state, operations->spawn_creature(transform, kind, size));
}

// server.spawnObject(transform, object_type)
int lua_api_spawn_object(lua_State* state)
{
    lua_api_check_count(state, 2);
    const vx_mat4d transform = lua_api_matrix(state, 1);
    const std::int32_t type = truncated(state, 2);
    c_script_operators_base* operations = lua_api_operations(state);
    if (operations == nullptr)
        return lua_api_push_id_result(state, -1, false);
    const placement_caller_scope caller(state, *operations, "server.spawnObject");
    return push_record(state, operations->spawn_object(transform, type));
}

// server.despawnObject(object_id, is_instant): whether the id is known now; removal comes later.
int lua_api_despawn_object(lua_State* state)
{
    lua_api_check_count(state, 2);
    const std::uint32_t id = lua_api_id(state, 1);
    const bool instant = lua_api_bool(state, 2);
    c_script_operators_base* operations = lua_api_operations(state);
    bool exists = false;
    if (operations != nullptr)
    {
        operations->despawn_object(id, instant);
        exists = operations->object_exists(id);
    }
    lua_pushboolean(state, exists ? 1 : 0);
    return 1;
}

// server.getObjectPos(object_id)
int lua_api_get_object_pos(lua_State* state)
{
    lua_api_check_count(state, 1);
    const std::uint32_t id = lua_api_id(state, 1);
    c_script_operators_base* operations = lua_api_operations(state);
    const c_object_record* record = operations != nullptr ? operations->find_object(id) : nullptr;
    if (record == nullptr)
        return lua_api_push_matrix_result(state, vx_mat4d(), false);
    return lua_api_push_matrix_result(state, record->transform, true);
}

// server.getObjectSimulating(object_id)
int lua_api_get_object_simulating(lua_State* state)
{
    lua_api_check_count(state, 1);
    const std::uint32_t id = lua_api_id(state, 1);
    c_script_operators_base* operations = lua_api_operations(state);
    const c_object_record* record = operations != nullptr ? operations->find_object(id) : nullptr;
    lua_pushboolean(state, record != nullptr && record->state == 4 ? 1 : 0);
    lua_pushboolean(state, record != nullptr ? 1 : 0);
    return 2;
}

} // namespace

const luaL_Reg lua_api_server_object_functions[] = {
    {"spawnCharacter", lua_api_spawn_character},
    {"spawnAnimal", lua_api_spawn_animal},
    {"spawnCreature", lua_api_spawn_creature},
    {"spawnObject", lua_api_spawn_object},
    {"despawnObject", lua_api_despawn_object},
    {"getObjectPos", lua_api_get_object_pos},
    {"getObjectSimulating", lua_api_get_object_simulating},
    {nullptr, nullptr},
};

void register_lua_api_server_objects(lua_State* state, script_host_record* host)
{
    lua_pushlightuserdata(state, host);
    luaL_setfuncs(state, lua_api_server_object_functions, 1);
}
