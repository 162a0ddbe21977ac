#pragma once
// The disaster functions of the `server` table: explosions, tsunamis, whirlpools, tornadoes,
// meteors and eruptions, the volcanoes, oil deposits and the spill map, and paths over the
// ocean's graph. Each disaster call takes its output from the add-on's share of the tick first.

#include <cstdint>

struct lua_State;
struct script_host_record;

// The tags of one list that pathfind reads; the rest of the text is left out.
inline constexpr std::uint32_t max_path_tags = 64;

// Sets the functions, each with the host record as its upvalue, into the table on top of the
// stack (the `server` table); the stack is left as it was.
void register_lua_api_server_disasters(lua_State* state, script_host_record* host);
