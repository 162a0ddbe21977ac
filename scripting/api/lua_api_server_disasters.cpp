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

const luaL_Reg lua_api_server_disaster_functions[] = {
    {"spawnExplosion", lua_api_server_spawn_explosion},
    {nullptr, nullptr},
};

} // namespace

void register_lua_api_server_disasters(lua_State* state, script_host_record* host)
{
    lua_pushlightuserdata(state, host);
    luaL_setfuncs(state, lua_api_server_disaster_functions, 1);
}
