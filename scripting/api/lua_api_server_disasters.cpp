#include "scripting/api/lua_api_server_disasters.h"

#include "net/messages/client_to_server_requests.h"
#include "scripting/api/lua_api_conventions.h"
#include "scripting/c_playlist_lua_script.h"
#include "world/scene/script_chat_sink.h"
#include "world/script_operators/script_operations.h"

#include <lua.hpp>

#include <cstddef>
#include <string_view>

namespace
{

// server.spawnExplosion(matrix, magnitude): an explosion at the matrix's position in a later
// tick. The queue refuses a magnitude or position that is not finite and clamps the magnitude.
int lua_api_server_spawn_explosion(lua_State* state)
{
    lua_api_check_count(state, 2);
    const vx_mat4d transform = lua_api_matrix(state, 1);
    const float magnitude = lua_api_float(state, 2);
    if (script_operations* operations = lua_api_operations(state))
        operations->environment.spawn_explosion(transform, magnitude);
    return 0;
}

// server.getOilDeposits(): {x, y, z, r, oil} per deposit, keyed 1, 2, ...; nothing without
// operations.
int lua_api_server_get_oil_deposits(lua_State* state)
{
    lua_api_check_count(state, 0);
    script_operations* operations = lua_api_operations(state);
    if (operations == nullptr)
        return 0;
    operations->environment.push_oil_deposits(state);
    return 1;
}

// server.getOilSpill(matrix): the oil under the matrix's x and z.
int lua_api_server_get_oil_spill(lua_State* state)
{
    lua_api_check_count(state, 1);
    const vx_mat4d transform = lua_api_matrix(state, 1);
    script_operations* operations = lua_api_operations(state);
    if (operations == nullptr)
        return 0;
    lua_pushnumber(state, static_cast<lua_Number>(
                              operations->environment.get_oil_spill(state, transform.translation())));
    return 1;
}

// server.setOilSpill(matrix, amount): the four cells around the matrix's x and z get their
// shares of the amount.
int lua_api_server_set_oil_spill(lua_State* state)
{
    lua_api_check_count(state, 2);
    const vx_mat4d transform = lua_api_matrix(state, 1);
    const float amount = lua_api_float(state, 2);
    if (script_operations* operations = lua_api_operations(state))
        operations->environment.set_oil_spill(state, transform.translation(), amount);
    return 0;
}

// server.getOceanFloor(matrix): the sea floor's height at the matrix's x and z; each call
// counts against the add-on's budget like any other.
int lua_api_server_get_ocean_floor(lua_State* state)
{
    lua_api_check_count(state, 1);
    const vx_mat4d transform = lua_api_matrix(state, 1);
    script_operations* operations = lua_api_operations(state);
    if (operations == nullptr)
        return 0;
    lua_pushnumber(state, static_cast<lua_Number>(operations->world.get_ocean_floor(transform)));
    return 1;
}

// The operations of a disaster call whose output still fits the add-on's share of the tick; null
// (the call returns false and starts nothing) without operations or room.
script_operations* disaster_operations(lua_State* state)
{
    script_operations* operations = lua_api_operations(state);
    if (operations == nullptr || !lua_api_take_output(state))
        return nullptr;
    return operations;
}

int push_started(lua_State* state, bool started)
{
    lua_pushboolean(state, started ? 1 : 0);
    return 1;
}

// server.spawnTsunami(matrix, magnitude) and server.spawnWhirlpool(matrix, magnitude).
int lua_api_server_spawn_tsunami(lua_State* state)
{
    lua_api_check_count(state, 2);
    const vx_mat4d transform = lua_api_matrix(state, 1);
    const float magnitude = lua_api_float(state, 2);
    script_operations* operations = disaster_operations(state);
    return push_started(state, operations != nullptr &&
                                   operations->environment.spawn_tsunami(nullptr, transform, magnitude));
}

int lua_api_server_spawn_whirlpool(lua_State* state)
{
    lua_api_check_count(state, 2);
    const vx_mat4d transform = lua_api_matrix(state, 1);
    const float magnitude = lua_api_float(state, 2);
    script_operations* operations = disaster_operations(state);
    return push_started(state, operations != nullptr &&
                                   operations->environment.spawn_whirlpool(nullptr, transform, magnitude));
}

// server.cancelGerstner(): request 57 on the server's own queue; the running wave ends in a
// later tick.
int lua_api_server_cancel_gerstner(lua_State* state)
{
    lua_api_check_count(state, 0);
    script_host_record* host = lua_api_host(state);
    if (host == nullptr || host->application == nullptr || host->session == nullptr ||
        host->session->own_requests() == nullptr || !lua_api_take_output(state))
        return 0;
    host->session->own_requests()->push(vx_make_owned<c_client_to_server_request_cancel_rogue_wave>());
    return 0;
}

int lua_api_server_spawn_tornado(lua_State* state)
{
    lua_api_check_count(state, 1);
    const vx_mat4d transform = lua_api_matrix(state, 1);
    script_operations* operations = disaster_operations(state);
    return push_started(state,
                        operations != nullptr && operations->environment.spawn_tornado(nullptr, transform));
}

// server.spawnMeteor(matrix, magnitude, large_impact) and server.spawnMeteorShower(...).
int lua_api_server_spawn_meteor(lua_State* state)
{
    lua_api_check_count(state, 3);
    const vx_mat4d transform = lua_api_matrix(state, 1);
    const float magnitude = lua_api_float(state, 2);
    const bool large_impact = lua_api_bool(state, 3);
    script_operations* operations = disaster_operations(state);
    return push_started(state, operations != nullptr && operations->environment.spawn_meteor(
                                                            nullptr, transform, magnitude, large_impact));
}

int lua_api_server_spawn_meteor_shower(lua_State* state)
{
    lua_api_check_count(state, 3);
    const vx_mat4d transform = lua_api_matrix(state, 1);
    const float magnitude = lua_api_float(state, 2);
    const bool large_impact = lua_api_bool(state, 3);
    script_operations* operations = disaster_operations(state);
    return push_started(state, operations != nullptr && operations->environment.spawn_meteor_shower(
                                                            nullptr, transform, magnitude, large_impact));
}

int lua_api_server_spawn_volcano(lua_State* state)
{
    lua_api_check_count(state, 1);
    const vx_mat4d transform = lua_api_matrix(state, 1);
    script_operations* operations = disaster_operations(state);
    return push_started(state, operations != nullptr &&
                                   operations->environment.spawn_volcano_eruption(nullptr, transform));
}

int lua_api_server_get_volcanos(lua_State* state)
{
    lua_api_check_count(state, 0);
    script_operations* operations = lua_api_operations(state);
    if (operations == nullptr)
        return 0;
    operations->environment.push_volcanos(state);
    return 1;
}

// The tags of a text cut at every ","; an empty text is one empty tag. At most max_path_tags:
// the rest of the text is left out.
void split_tags(std::string_view text, vx_ring_array<vx_string>& out)
{
    std::size_t start = 0;
    while (out.size() < max_path_tags)
    {
        const std::size_t comma = text.find(',', start);
        const std::size_t end = comma == std::string_view::npos ? text.size() : comma;
        out.push_back(vx_string(text.substr(start, end - start)));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
}

// The path as a list of {x, z}, keyed 1..n; empty when none was found.
int push_path(lua_State* state, script_operations& operations, const vx_mat4d& start, const vx_mat4d& goal,
              const vx_ring_array<vx_string>& required, const vx_ring_array<vx_string>& excluded)
{
    vx_ring_array<vx_vec3d> path;
    const bool found = operations.world.find_ocean_path(start.translation(), goal.translation(), path,
                                                        required, excluded) != 0;
    const std::uint32_t count = found ? path.size() : 0u;
    lua_createtable(state, static_cast<int>(count), 0);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const vx_vec3d& point = path.at(i);
        lua_createtable(state, 0, 2);
        lua_pushnumber(state, static_cast<lua_Number>(static_cast<float>(point.x)));
        lua_setfield(state, -2, "x");
        lua_pushnumber(state, static_cast<lua_Number>(static_cast<float>(point.z)));
        lua_setfield(state, -2, "z");
        lua_rawseti(state, -2, static_cast<lua_Integer>(i) + 1);
    }
    return 1;
}

// server.pathfindOcean(start, end): over the nodes tagged "ocean_path".
int lua_api_server_pathfind_ocean(lua_State* state)
{
    lua_api_check_count(state, 2);
    const vx_mat4d start = lua_api_matrix(state, 1);
    const vx_mat4d goal = lua_api_matrix(state, 2);
    script_operations* operations = lua_api_operations(state);
    if (operations == nullptr)
        return 0;
    vx_ring_array<vx_string> required;
    required.push_back(vx_string("ocean_path"));
    return push_path(state, *operations, start, goal, required, vx_ring_array<vx_string>());
}

// server.pathfind(start, end, required, excluded): tags cut at ",".
int lua_api_server_pathfind(lua_State* state)
{
    lua_api_check_count(state, 4);
    const vx_mat4d start = lua_api_matrix(state, 1);
    const vx_mat4d goal = lua_api_matrix(state, 2);
    vx_ring_array<vx_string> required;
    vx_ring_array<vx_string> excluded;
    split_tags(lua_api_string(state, 3), required);
    split_tags(lua_api_string(state, 4), excluded);
    script_operations* operations = lua_api_operations(state);
    if (operations == nullptr)
        return 0;
    return push_path(state, *operations, start, goal, required, excluded);
}

const luaL_Reg lua_api_server_disaster_functions[] = {
    {"spawnExplosion", lua_api_server_spawn_explosion},
    {"spawnTsunami", lua_api_server_spawn_tsunami},
    {"spawnWhirlpool", lua_api_server_spawn_whirlpool},
    {"cancelGerstner", lua_api_server_cancel_gerstner},
    {"spawnTornado", lua_api_server_spawn_tornado},
    {"spawnMeteor", lua_api_server_spawn_meteor},
    {"spawnMeteorShower", lua_api_server_spawn_meteor_shower},
    {"spawnVolcano", lua_api_server_spawn_volcano},
    {"getVolcanos", lua_api_server_get_volcanos},
    {"getOilDeposits", lua_api_server_get_oil_deposits},
    {"getOilSpill", lua_api_server_get_oil_spill},
    {"setOilSpill", lua_api_server_set_oil_spill},
    {"getOceanFloor", lua_api_server_get_ocean_floor},
    {"pathfindOcean", lua_api_server_pathfind_ocean},
    {"pathfind", lua_api_server_pathfind},
    {nullptr, nullptr},
};

} // namespace

void register_lua_api_server_disasters(lua_State* state, script_host_record* host)
{
    lua_pushlightuserdata(state, host);
    luaL_setfuncs(state, lua_api_server_disaster_functions, 1);
}
