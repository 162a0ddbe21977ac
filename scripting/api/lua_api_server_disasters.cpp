#include "scripting/api/lua_api_server_disasters.h"

#include "scripting/api/lua_api_conventions.h"
#include "world/script_operators/c_script_operators_base.h"

#include <lua.hpp>

namespace
{

// server.spawnExplosion(matrix, magnitude): an explosion at the matrix's position in a later
// tick. The queue refuses a magnitude or position that is not finite and clamps the magnitude.
int lua_api_server_spawn_explosion(lua_State* state)
{
    lua_api_check_count(state, 2);
    const vx_mat4d transform = lua_api_matrix(state, 1);
    const float magnitude = lua_api_float(state, 2);
    if (c_script_operators_base* operations = lua_api_operations(state))
        operations->spawn_explosion(transform, magnitude);
    return 0;
}

// server.getOilDeposits(): {x, y, z, r, oil} per deposit, keyed 1, 2, ...; nothing without
// operations.
int lua_api_server_get_oil_deposits(lua_State* state)
{
    lua_api_check_count(state, 0);
    c_script_operators_base* operations = lua_api_operations(state);
    if (operations == nullptr)
        return 0;
    operations->push_oil_deposits(state);
    return 1;
}

// server.getOilSpill(matrix): the oil under the matrix's x and z.
int lua_api_server_get_oil_spill(lua_State* state)
{
    lua_api_check_count(state, 1);
    const vx_mat4d transform = lua_api_matrix(state, 1);
    c_script_operators_base* operations = lua_api_operations(state);
    if (operations == nullptr)
        return 0;
    lua_pushnumber(state, static_cast<lua_Number>(operations->get_oil_spill(state, transform.translation())));
    return 1;
}

// server.setOilSpill(matrix, amount): the four cells around the matrix's x and z get their
// shares of the amount.
int lua_api_server_set_oil_spill(lua_State* state)
{
    lua_api_check_count(state, 2);
    const vx_mat4d transform = lua_api_matrix(state, 1);
    const float amount = lua_api_float(state, 2);
    if (c_script_operators_base* operations = lua_api_operations(state))
        operations->set_oil_spill(state, transform.translation(), amount);
    return 0;
}

// server.getOceanFloor(matrix): the sea floor's height at the matrix's x and z; each call
// counts against the add-on's budget like any other.
int lua_api_server_get_ocean_floor(lua_State* state)
{
    lua_api_check_count(state, 1);
    const vx_mat4d transform = lua_api_matrix(state, 1);
    c_script_operators_base* operations = lua_api_operations(state);
    if (operations == nullptr)
        return 0;
    lua_pushnumber(state, static_cast<lua_Number>(operations->get_ocean_floor(transform)));
    return 1;
}

const luaL_Reg lua_api_server_disaster_functions[] = {
    {"spawnExplosion", lua_api_server_spawn_explosion}, {"getOilDeposits", lua_api_server_get_oil_deposits},
    {"getOilSpill", lua_api_server_get_oil_spill},      {"setOilSpill", lua_api_server_set_oil_spill},
    {"getOceanFloor", lua_api_server_get_ocean_floor},  {nullptr, nullptr},
};

} // namespace

void register_lua_api_server_disasters(lua_State* state, script_host_record* host)
{
    lua_pushlightuserdata(state, host);
    luaL_setfuncs(state, lua_api_server_disaster_functions, 1);
}
