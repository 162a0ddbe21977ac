#pragma once
// What every function of the add-on API tables shares: the exact argument count, the readers of
// Lua arguments, the host record of the upvalue, and the results of a lookup that found nothing.
//
// Raising leaves the function by a long jump: a function checks its count and reads its matrices
// (the readers that raise) before it holds anything that owns memory, and reads every argument
// before it acts.

#include "engine/core/math/vx_mat_types.h"
#include "world/scene/script_chat_sink.h"

#include <cstdint>
#include <string_view>

struct lua_State;
struct luaL_Reg;
struct script_host_record;
class c_application_data;
class script_operations;

inline constexpr const char* lua_api_wrong_count = "Wrong number of args";

// Raises "Wrong number of args" unless the call has exactly `count` arguments.
void lua_api_check_count(lua_State* state, int count);

// An integer as lua_tointegerx reads it (an integer, an integral float, a string of one); 0
// otherwise. No float reaches a conversion that could overflow.
[[nodiscard]] std::int64_t lua_api_integer(lua_State* state, int index);
// A vehicle or object id: the integer's low 32 bits.
[[nodiscard]] std::uint32_t lua_api_id(lua_State* state, int index);
// A peer id: the integer's low 16 bits (-1 and 65535 both name every peer).
[[nodiscard]] std::uint16_t lua_api_peer_id(lua_State* state, int index);
// A number as lua_tonumberx reads it (a number, a string of one); 0 otherwise.
[[nodiscard]] double lua_api_number(lua_State* state, int index);
// The number rounded to single precision.
[[nodiscard]] float lua_api_float(lua_State* state, int index);
// Lua truth: only nil, none and false are false.
[[nodiscard]] bool lua_api_bool(lua_State* state, int index);
// A string as it is, a number in its Lua form (converted in its stack slot), anything else "".
// The view lives while the argument stays on the stack.
[[nodiscard]] std::string_view lua_api_string(lua_State* state, int index);
// A matrix through lua_check_matrix (raises on a bad one).
[[nodiscard]] vx_mat4d lua_api_matrix(lua_State* state, int index);
// True when every element is finite; an operation refuses a transform that is not.
[[nodiscard]] bool lua_api_finite(const vx_mat4d& matrix);

// Takes this call's output (64 bytes and its string arguments) from the add-on's share of the tick
// and the world's. False once either is spent: the caller drops its output (no peer is ever
// removed for what a script sends). The first drop of an interval puts one console line naming
// the add-on.
[[nodiscard]] bool lua_api_take_output(lua_State* state);

// Output of one call to the players (`peer_id`, or 65535 for every joined one) through the
// add-on's session: first lua_api_take_output, then each player's share of what all add-ons send
// (addon_player_output_budget, the call measured as lua_api_take_output measures it). A player
// without room is skipped; the first skip of an interval puts one console line naming the add-on.
// False when nobody was sent anything.
bool lua_api_send_output(lua_State* state, std::uint16_t peer_id, const script_event_maker& make);

// The host record of the function's upvalue; null for none.
[[nodiscard]] script_host_record* lua_api_host(lua_State* state);
// The operations of the host record; null when either is absent.
[[nodiscard]] script_operations* lua_api_operations(lua_State* state);
// The application data of the host record; null when either is absent.
[[nodiscard]] c_application_data* lua_api_application(lua_State* state);

// Lookup results: the value (or its neutral form when not found) followed by the found flag.
// Neutral forms: "", the identity, -1, 0, nil.
int lua_api_push_string_result(lua_State* state, std::string_view text, bool found);
int lua_api_push_matrix_result(lua_State* state, const vx_mat4d& matrix, bool found);
int lua_api_push_id_result(lua_State* state, std::int64_t id, bool found);
int lua_api_push_number_result(lua_State* state, double number, bool found);
// The table is already on the stack when found; nil is pushed in its place when not.
int lua_api_push_table_result(lua_State* state, bool found);

// The functions of the tables `debug`, `property` and `matrix`, ending in a null entry.
extern const luaL_Reg lua_api_debug_functions[];
extern const luaL_Reg lua_api_property_functions[];
extern const luaL_Reg lua_api_matrix_functions[];
