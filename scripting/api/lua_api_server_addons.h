#pragma once
// The `server` table's add-on functions: the world's add-ons, their locations and components,
// spawning a location or one component, and the spawned zones (lookups, tag and function filters,
// point tests).

#include <cstdint>

struct lua_State;
struct script_host_record;

// What an index search that found nothing returns: the unsigned value of -1.
inline constexpr std::int64_t lua_api_index_not_found = 4294967295;

// Sets the functions into the table on top of the stack, each with the host record as its
// upvalue. The stack is left as it was.
void register_lua_api_server_addons(lua_State* state, script_host_record* host);
