#pragma once
// The `server` table's map and popup functions: ui ids, map objects, labels and lines, and
// popups in the world or on the screen. The server keeps none of them; each call becomes events
// in this tick's update of the chosen joined peers.

struct lua_State;
struct script_host_record;

// Sets the functions into the table on top of the stack, each with the host record as its
// upvalue. The stack is left as it was.
void register_lua_api_server_map(lua_State* state, script_host_record* host);
