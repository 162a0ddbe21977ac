#pragma once
// The vehicle functions of the `server` table: spawning and despawning, position, state and flags.

struct lua_State;
struct luaL_Reg;
struct script_host_record;

// The functions, ending in a null entry.
extern const luaL_Reg lua_api_server_vehicle_functions[];

// Sets the functions, each with the host record as its upvalue, into the table on top of the
// stack (the `server` table); the stack is left as it was.
void register_lua_api_server_vehicles(lua_State* state, script_host_record* host);

// What server.addDamage passes on: the amount clamped to [0, 100] (NaN gives 0) times 800, and
// the radius given, or the damage / 2000 at most 4 when none or a non-finite one was given.
struct lua_api_damage
{
    float damage = 0.0f;
    float radius = 0.0f;
};
[[nodiscard]] lua_api_damage lua_api_damage_of(float amount, bool radius_given, float radius);
