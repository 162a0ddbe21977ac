#pragma once
// The object functions of the `server` table: spawning characters, animals, creatures and other
// objects, despawning them, and their position and simulating state.

struct lua_State;
struct luaL_Reg;
struct script_host_record;

// The functions, ending in a null entry.
extern const luaL_Reg lua_api_server_object_functions[];

// Sets the functions, each with the host record as its upvalue, into the table on top of the
// stack (the `server` table); the stack is left as it was.
void register_lua_api_server_objects(lua_State* state, script_host_record* host);
