#pragma once
// The add-on data file's text written straight from the Lua table: no snapshot, no document and
// no key paths. The table is measured first (script_data_measure); a first pass then counts the
// text's bytes and a second writes them into an array of exactly that size, so the memory used
// beyond the table itself is the text and a stack of open tables.
//
// The text is byte for byte what the document writer gives for the same table (the snapshot of
// script_data_walk through serialise_child_g_savedata): values before child tables, each list in
// the table's own order, defaults left out, attributes quoted and escaped as the document printer
// does, a tab per level.

#include "engine/core/vx_array.h"

#include <cstdint>
#include <string>

struct lua_State;

// The data file's text of the table at `index` of `state` into `text`. A value at `index` that is
// no table writes an empty "g_savedata"; a null state writes the declaration alone. False, with
// the cause in `failure`, when the table is refused (the measure's limits, or a text longer than
// script_data_limits::max_text_bytes); `text` is then untouched. Raises no Lua error; an
// allocation failure is thrown to the caller.
bool script_data_write_text(lua_State* state, int index, vx_array<std::uint8_t>& text, std::string& failure);
