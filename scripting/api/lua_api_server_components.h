#pragma once
// The vehicle component functions of the `server` table: reading seats, buttons, signs, dials,
// tanks, batteries, hoppers, guns and rope hooks by name or voxel, queueing presses and settings,
// driving a seat and tying a rope between two vehicles. Every queued change and rope counts against
// the add-on's share of the tick's output and of the component action list.

struct lua_State;
struct luaL_Reg;
struct script_host_record;

// The functions, ending in a null entry.
extern const luaL_Reg lua_api_server_component_functions[];

// Sets the functions, each with the host record as its upvalue, into the table on top of the
// stack (the `server` table); the stack is left as it was.
void register_lua_api_server_components(lua_State* state, script_host_record* host);
