#pragma once
// The `server` table's world functions: game settings, money and research, tiles and their
// workbench stock, weather, clock and calendar, the players' music mood and radiation.

#include <cstddef>
#include <cstdint>

struct lua_State;
struct script_host_record;
struct script_api_state;

// The settings scripts name, in the order setGameSetting compares them; getGameSettings returns
// every one but "starting_currency".
inline constexpr std::size_t script_game_setting_count = 38;

// Sets the functions into the table on top of the stack, each with the host record as its
// upvalue. The stack is left as it was.
void register_lua_api_server_world(lua_State* state, script_host_record* host);

// At the end of the script phase: what setGameSetting owes the server's own queue, one purchase
// of every island (24) and one settings sync (70) with the 33 flags as they are now, each at most
// once however often the scripts called. Nothing when nothing is owed or no queue was named.
void lua_api_flush_settings_requests(script_api_state& api);
