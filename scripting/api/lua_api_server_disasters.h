#pragma once
// The disaster functions of the `server` table. So far `spawnExplosion`, the one road from a
// script into the world's explosion queue.

struct lua_State;
struct script_host_record;

// Sets the functions, each with the host record as its upvalue, into the table on top of the
// stack (the `server` table); the stack is left as it was.
void register_lua_api_server_disasters(lua_State* state, script_host_record* host);
