#pragma once
// The `server` table of the add-on API: its functions for messages and commands, players and
// their administration, and the process's own values, and the registration of the whole table.
//
// Peers are reached through the host record's session; events go to the joined peers' updates
// of this tick. Every text a script sends to all players is cut to server_text_max_bytes on a
// UTF-8 boundary.

#include <cstddef>
#include <cstdint>
#include <string_view>

struct lua_State;
struct luaL_Reg;
struct script_host_record;

inline constexpr std::size_t server_text_max_bytes = 4096;
// The peer id that selects every joined peer (-1 in 16 bits).
inline constexpr std::uint16_t server_every_peer = 0xFFFF;

// Raised by `server.save` for a name it refuses.
inline constexpr const char* server_invalid_save_name = "invalid save name";

// The text cut to server_text_max_bytes without splitting a UTF-8 sequence.
[[nodiscard]] std::string_view server_text(std::string_view text);

// A save name a script may hand to "?save": 1 to 64 bytes of letters, digits, '-' and '_' that
// the save name check accepts.
[[nodiscard]] bool server_save_name_allowed(std::string_view name);

// The functions of each share of the table, ending in a null entry.
extern const luaL_Reg lua_api_server_message_functions[];
extern const luaL_Reg lua_api_server_player_functions[];
extern const luaL_Reg lua_api_server_process_functions[];

// Sets the global table `server` with every function, each with the host record as its upvalue.
void lua_api_register_server(lua_State* state, script_host_record* host);
