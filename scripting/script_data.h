#pragma once
// The saved data of an add-on script: the snapshot of its Lua table `g_savedata`, the walk from
// Lua into the snapshot and back, and the data file's XML form.
//
// The walk refuses a table that holds itself (directly or through its children), nesting past
// script_data_limits::max_depth, and more entries or text than the limits allow; the caller then
// keeps the data it had. Building a table from a snapshot runs in a protected call, so a state
// that runs out of memory or stack fails the load and keeps the table it had.

#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/serialise/vx_archive.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct lua_State;

namespace script_data_limits
{

// Tables below the root; each level is two XML elements, so a file written stays readable.
inline constexpr std::uint32_t max_depth = 100;
// Values and tables of one script's data.
inline constexpr std::uint64_t max_entries = 1'000'000;
// Bytes of text of one script's data (and the largest data file read).
inline constexpr std::uint64_t max_text_bytes = 64ull * 1024ull * 1024ull;

} // namespace script_data_limits

// One value of a saved Lua table.
struct script_value_snapshot
{
    std::int32_t key_type = 2;
    std::int32_t type = 0;
    vx_string name;
    vx_string value;

    // "key_type" (default 2), "type", "name", "value".
    void serialise(vx_archive& archive, vx_xml_node* node);
};

struct script_table_snapshot;
// Its copy is declared below; its list of child tables must not ask for it before it is complete.
template <>
inline constexpr bool vx_ring_array_copyable<script_table_snapshot> = true;

// A saved Lua table: its values and its child tables, nested to any depth.
struct script_table_snapshot
{
    // Declared here and defaulted in the source: the member lists hold this type, so its copy
    // must not be deduced from theirs.
    script_table_snapshot();
    ~script_table_snapshot();
    script_table_snapshot(const script_table_snapshot& other);
    script_table_snapshot(script_table_snapshot&& other) noexcept;
    script_table_snapshot& operator=(const script_table_snapshot& other);
    script_table_snapshot& operator=(script_table_snapshot&& other) noexcept;

    vx_ring_array<script_value_snapshot> values;
    vx_ring_array<script_table_snapshot> tables;
    std::int32_t key_type = 2;
    vx_string name;

    // "key_type", "name", then "var" (items "v") and "table" (items "t", each a table again).
    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node);
};

// The root table of an add-on script's data file, in "g_savedata".
void serialise_child_g_savedata(vx_archive& archive, const vx_serialise_context& context, vx_xml_node* parent,
                                script_table_snapshot& root);

// Lua's own text of a number value at `index` ("5", "5.0", "0.1"); empty for anything else.
[[nodiscard]] std::string script_data_number_text(lua_State* state, int index);
// The same text into `text` (no terminator), giving its length.
inline constexpr std::size_t script_data_number_chars_max = 64;
std::size_t script_data_number_chars(lua_State* state, int index, char (&text)[script_data_number_chars_max]);
// A number key's text read as a base-10 integer: leading blanks and a sign, then digits; the rest
// is dropped, no digits give 0, and a value out of range saturates.
[[nodiscard]] std::int64_t script_data_key_integer(std::string_view text);

// What a table costs written out: entries and text bytes with a table shared by several places
// counted at each, the levels below the root, and the distinct tables met.
struct script_data_size
{
    std::uint64_t entries = 0;
    std::uint64_t bytes = 0;
    std::uint32_t depth = 0;
    std::uint64_t tables = 0;
};

// Measures the table at `index` before anything is copied: one walk that meets each table once by
// identity (a table shared by several places is measured once and counted at each; a table met
// again on its own path is a cycle), reads keys and values in place, and stops at the first limit
// (depth, entries, text bytes). False, with the cause and the key path (cut) in `failure`. Raises
// no Lua error.
bool script_data_measure(lua_State* state, int index, script_data_size& size, std::string& failure);
// Walks the table at `index` into `out` (emptied first), once script_data_measure accepted it. False, with
// the cause and the key path in `failure`, when a limit is hit; `out` is then incomplete. Raises no Lua
// error.
bool script_data_walk(lua_State* state, int index, script_table_snapshot& out, std::string& failure);
// Builds a table from the snapshot and sets it as the global `g_savedata`. False, with Lua's
// message in `failure`, when the state could not hold it; `g_savedata` is then unchanged.
bool script_data_set_global(lua_State* state, const script_table_snapshot& root, std::string& failure);
