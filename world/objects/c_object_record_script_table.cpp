// The table an add-on script receives for one object record.

#include "world/objects/c_object_record.h"

#include <lua.hpp>

// Leaves one new table on top of the stack; each lua_setfield pops its value, so -2 is the table
// every time.
void c_object_record::push_script_table(lua_State* state) const
{
    // Ticks of 1 give incapacitated alone, 0 gives dead alone, and 36000 gives neither.
    const bool is_incapacitated = pseudo_incapacitated_ticks >= 1 && pseudo_incapacitated_ticks <= 35999;
    const bool is_interactable = char_type != 2;
    lua_createtable(state, 0, 10);
    lua_pushnumber(state, static_cast<lua_Number>(type));
    lua_setfield(state, -2, "object_type");
    lua_pushnumber(state, static_cast<lua_Number>(pseudo_health));
    lua_setfield(state, -2, "hp");
    lua_pushboolean(state, is_incapacitated ? 1 : 0);
    lua_setfield(state, -2, "incapacitated");
    lua_pushboolean(state, pseudo_incapacitated_ticks == 0 ? 1 : 0);
    lua_setfield(state, -2, "dead");
    lua_pushboolean(state, is_interactable ? 1 : 0);
    lua_setfield(state, -2, "interactable");
    // The same value under a second spelling, so scripts can read either key.
    lua_pushboolean(state, is_interactable ? 1 : 0);
    lua_setfield(state, -2, "interactible");
    lua_pushboolean(state, is_ai ? 1 : 0);
    lua_setfield(state, -2, "ai");
    lua_pushlstring(state, network_name.c_str(), network_name.length());
    lua_setfield(state, -2, "name");
    // Set whatever the record's type: one that is no creature passes what its fields hold, 28 and
    // 1.0 unless changed.
    lua_pushinteger(state, static_cast<lua_Integer>(creature_type));
    lua_setfield(state, -2, "creature_type");
    lua_pushnumber(state, static_cast<lua_Number>(creature_scale));
    lua_setfield(state, -2, "scale");
}
