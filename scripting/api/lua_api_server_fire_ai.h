#pragma once
// The fire and AI functions of the `server` table: fires as registry records (spawned, lit, put
// out, read), and the targets and state of the script characters' AI, written into their records.

struct lua_State;
struct luaL_Reg;
struct script_host_record;

// The functions, ending in a null entry.
extern const luaL_Reg lua_api_server_fire_ai_functions[];

// Sets the functions, each with the host record as its upvalue, into the table on top of the
// stack (the `server` table); the stack is left as it was.
void register_lua_api_server_fire_ai(lua_State* state, script_host_record* host);
