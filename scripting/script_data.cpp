/*
 * Converts a script's g_savedata table between Lua and a snapshot tree that can be serialised.
 * Saving measures the table first, visiting each distinct table once, and copies it only if it is
 * within the limits on depth, entries and text. Loading rebuilds the table inside a protected call
 * and then sets the global. Both directions rely on the same type codes and number texts, so a
 * change to one side needs the matching change on the other. The recursive functions work on the
 * table at the top of the Lua stack and must leave the stack balanced.
 */
#include "scripting/script_data.h"

#include <lua.hpp>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <vector>

// Key type 0 is a number key and 2 any other key. Value type 0 is a number, 2 a string and 3 a
// boolean. script_walk_table writes these codes and script_build_table reads them.
void script_value_snapshot::serialise(vx_archive& archive, vx_xml_node* node)
{
    archive.serialise_s32(node, "key_type", key_type, 2);
    archive.serialise_s32(node, "type", type, 0);
    archive.serialise_string(node, "name", name, "");
    archive.serialise_string(node, "value", value, "");
}

script_table_snapshot::script_table_snapshot() = default;
script_table_snapshot::~script_table_snapshot() = default;
script_table_snapshot::script_table_snapshot(const script_table_snapshot& other) = default;
script_table_snapshot::script_table_snapshot(script_table_snapshot&& other) noexcept = default;
script_table_snapshot& script_table_snapshot::operator=(const script_table_snapshot& other) = default;
script_table_snapshot& script_table_snapshot::operator=(script_table_snapshot&& other) noexcept = default;

void script_table_snapshot::serialise(const vx_serialise_context& context, vx_archive& archive,
                                      vx_xml_node* node)
{
    archive.serialise_s32(node, "key_type", key_type, 2);
    archive.serialise_string(node, "name", name, "");
    archive.serialise_list(node, "var", "v", values);
    archive.serialise_list(context, node, "table", "t", tables);
}

void serialise_child_g_savedata(vx_archive& archive, const vx_serialise_context& context, vx_xml_node* parent,
                                script_table_snapshot& root)
{
    archive.serialise_child(context, parent, "g_savedata", root);
}

// Returns the number of characters written, or 0 when the value is no number. The text has no
// terminating zero, so callers must use the returned size.
std::size_t script_data_number_chars(lua_State* state, int index, char (&text)[script_data_number_chars_max])
{
    if (lua_type(state, index) != LUA_TNUMBER)
        return 0;
    // Lua's own forms, "%lld" and "%.14g" (to_chars with a precision prints as printf does in the
    // C locale), then ".0" after a float text that looks like an integer.
    char* const end = text + sizeof text;
    if (lua_isinteger(state, index) != 0)
    {
        const auto written = std::to_chars(text, end, static_cast<long long>(lua_tointeger(state, index)));
        return static_cast<std::size_t>(written.ptr - text);
    }
    const auto written = std::to_chars(text, end, static_cast<double>(lua_tonumber(state, index)),
                                       std::chars_format::general, 14);
    auto size = static_cast<std::size_t>(written.ptr - text);
    // The float 3.0 prints as "3", which holds only digits, and becomes "3.0"; -0.0 becomes
    // "-0.0". Texts such as "0.5", "1e+20" or "inf" hold another character and stay as they are.
    // Integers have already returned above.
    if (std::string_view(text, size).find_first_not_of("-0123456789") == std::string_view::npos &&
        size + 2 <= sizeof text)
    {
        text[size++] = '.';
        text[size++] = '0';
    }
    return size;
}

std::string script_data_number_text(lua_State* state, int index)
{
    char text[script_data_number_chars_max];
    return std::string(text, script_data_number_chars(state, index, text));
}

// Reads leading white space, one optional sign and then digits, stopping at the first other
// character. Text without digits gives 0, and a value out of range is held at the nearest limit.
std::int64_t script_data_key_integer(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r')))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        negative = text[at++] == '-';
    constexpr std::int64_t top = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    bool saturated = false;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
    {
        const std::int64_t digit = text[at] - '0';
        // Tests before multiplying, because signed overflow is undefined. For 9223372036854775807
        // the last step compares 922337203685477580 with (top - 7) / 10, which is equal, so it
        // fits. With a last digit of 8 the bound is one lower and the value saturates; with a
        // minus sign that gives exactly the smallest integer.
        if (value > (top - digit) / 10)
        {
            saturated = true;
            break;
        }
        value = value * 10 + digit;
    }
    if (saturated)
        return negative ? std::numeric_limits<std::int64_t>::min() : top;
    return negative ? -value : value;
}

namespace
{

// Elements' own bytes of text beside their key and value ("<v key_type=... />").
constexpr std::uint64_t script_data_element_bytes = 48;
// The longest key path a failure names.
constexpr std::size_t script_data_path_bytes = 200;

// The key's text: Lua's string form of a number or a string; empty for any other key.
std::string script_key_text(lua_State* state, int index)
{
    // Numbers must not reach lua_tolstring: it converts the stack value to a string in place, and
    // a changed key would confuse the lua_next loop that is using it.
    if (lua_type(state, index) == LUA_TNUMBER)
        return script_data_number_text(state, index);
    if (lua_type(state, index) == LUA_TSTRING)
    {
        std::size_t length = 0;
        const char* text = lua_tolstring(state, index, &length);
        return std::string(text, length);
    }
    return {};
}

// The key's text length without making the text.
std::uint64_t script_key_length(lua_State* state, int index)
{
    if (lua_type(state, index) == LUA_TSTRING)
        return lua_rawlen(state, index);
    // Has to agree with the size of script_key_text for the same key, or the measured bytes would
    // differ from those the walk counts.
    if (lua_type(state, index) == LUA_TNUMBER)
        return script_data_number_text(state, index).size();
    return 0;
}

// The key path of a failure, from the keys the walk holds on the Lua stack (the key of each open
// level, and the current one), cut after script_data_path_bytes: no key is copied whole.
std::string script_key_path(lua_State* state, const std::vector<int>& key_slots, int last_slot)
{
    std::string path;
    const auto add = [&](int slot)
    {
        if (path.size() > script_data_path_bytes)
            return;
        if (lua_type(state, slot) == LUA_TSTRING)
        {
            std::size_t length = 0;
            const char* text = lua_tolstring(state, slot, &length);
            // Leaves room for one byte more than the limit, so that a cut key pushes the path past
            // 200 bytes and the check at the end can tell it was shortened.
            const std::size_t room = script_data_path_bytes + 1 - path.size();
            path.append(text, length < room ? length : room);
        }
        else
        {
            path += script_key_text(state, slot);
        }
    };
    for (int slot : key_slots)
    {
        add(slot);
        path += '.';
    }
    // Slot 0 is no valid stack index and stands for no current key. Open keys a and b with current
    // key c give "a.b.c"; with slot 0 they give "a.b.".
    if (last_slot != 0)
        add(last_slot);
    if (path.size() > script_data_path_bytes)
        path = path.substr(0, script_data_path_bytes) + "...";
    return path;
}

// State of one copy. The tables list includes the root while keys does not, since the root has no
// key, so tables is always one longer during the walk. Entries and bytes are running totals over
// the whole tree.
struct script_walk
{
    lua_State* state = nullptr;
    // Tables of the current path from the root, and the stack slots of their keys.
    std::vector<const void*> tables;
    std::vector<int> keys;
    std::uint64_t entries = 0;
    std::uint64_t bytes = 0;
    std::string failure;

    [[nodiscard]] std::string path_with(int last_slot) const
    {
        return script_key_path(state, keys, last_slot);
    }
};

// What one table costs written out: its entries and bytes with every child table counted at each
// place it appears, and the levels below it.
struct script_table_cost
{
    std::uint64_t entries = 0;
    std::uint64_t bytes = 0;
    // Levels of tables below this one: 0 for a table without child tables, otherwise one more than
    // its highest child.
    std::uint32_t height = 0;
    bool done = false;
};

struct script_measure
{
    lua_State* state = nullptr;
    // Each table once, by identity: done, or still open on the current path (a cycle).
    std::unordered_map<const void*, script_table_cost> seen;
    // Absolute stack slots, which stay valid during the recursion because deeper levels only push
    // above them and pop what they pushed.
    std::vector<int> keys;
    std::string failure;

    [[nodiscard]] std::string path_with(int last_slot) const
    {
        return script_key_path(state, keys, last_slot);
    }
};

// Holds the sum at the largest value instead of wrapping, since a wrapped total could fall back
// under a limit.
std::uint64_t script_add_saturating(std::uint64_t a, std::uint64_t b)
{
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max()
                                                             : a + b;
}

// The text bytes of a value that is no table, as the writer will write it.
std::uint64_t script_value_length(lua_State* state, int index)
{
    switch (lua_type(state, index))
    {
    case LUA_TNUMBER:
        return script_data_number_text(state, index).size();
    case LUA_TSTRING:
    {
        // Up to the first zero byte, as written.
        std::size_t length = 0;
        const char* text = lua_tolstring(state, index, &length);
        const void* zero = std::memchr(text, 0, length);
        return zero == nullptr ? length : static_cast<std::uint64_t>(static_cast<const char*>(zero) - text);
    }
    case LUA_TBOOLEAN:
        return lua_toboolean(state, index) != 0 ? 4 : 5;
    default:
        return 0;
    }
}

// Measures the table at the top of the stack (at `depth` levels below the root) into `cost`; the
// stack is as it was on return. Stops at the first limit.
bool script_measure_table(script_measure& measure, std::uint32_t depth, script_table_cost& cost)
{
    lua_State* state = measure.state;
    // Makes room for the key and value of this level, so running out becomes a reported failure
    // rather than a stack overrun.
    if (lua_checkstack(state, 4) == 0)
    {
        measure.failure = "no Lua stack left at '" + measure.path_with(0) + "'";
        return false;
    }
    const int table = lua_gettop(state);
    lua_pushnil(state);
    while (lua_next(state, table) != 0)
    {
        const int key_slot = lua_gettop(state) - 1;
        cost.entries = script_add_saturating(cost.entries, 1);
        // A string "hello" under the key "ab" counts 48 + 2 + 5 = 55 bytes.
        cost.bytes =
            script_add_saturating(cost.bytes, script_data_element_bytes + script_key_length(state, key_slot));
        std::string failure;
        if (lua_type(state, -1) == LUA_TTABLE)
        {
            const void* child = lua_topointer(state, -1);
            script_table_cost child_cost;
            const auto found = measure.seen.find(child);
            // An entry that is present but not done is a table still being measured further up the
            // path, so reaching it again means a cycle. One that is done is merely shared, and its
            // known cost is reused.
            if (found != measure.seen.end() && !found->second.done)
                failure = "table '" + measure.path_with(key_slot) + "' holds itself";
            else if (found != measure.seen.end())
                child_cost = found->second;
            else if (depth + 1 <= script_data_limits::max_depth)
            {
                measure.seen.emplace(child, script_table_cost{});
                measure.keys.push_back(key_slot);
                const bool measured = script_measure_table(measure, depth + 1, child_cost);
                measure.keys.pop_back();
                if (!measured)
                {
                    lua_pop(state, 2);
                    return false;
                }
                child_cost.done = true;
                // Looked up again by key, because the recursion may have added tables and a rehash
                // invalidates iterators.
                measure.seen[child] = child_cost;
            }
            // Uses the child's height and not just its own level: a shared table first measured
            // near the root may be reached again from deeper down, where its own children would
            // pass the limit.
            if (failure.empty() && depth + 1 + child_cost.height > script_data_limits::max_depth)
                failure = "tables nested deeper than " + std::to_string(script_data_limits::max_depth) +
                          " levels at '" + measure.path_with(key_slot) + "'";
            // A shared table counts at each place, since the copy writes it out each time. A root
            // whose two keys hold the same table of 3 numbers has 2 + 3 + 3 = 8 entries.
            cost.entries = script_add_saturating(cost.entries, child_cost.entries);
            cost.bytes = script_add_saturating(cost.bytes, child_cost.bytes);
            cost.height = std::max(cost.height, child_cost.height + 1);
        }
        else
        {
            cost.bytes = script_add_saturating(cost.bytes, script_value_length(state, -1));
        }
        if (failure.empty() && cost.entries > script_data_limits::max_entries)
            failure = "more than " + std::to_string(script_data_limits::max_entries) + " entries";
        if (failure.empty() && cost.bytes > script_data_limits::max_text_bytes)
            failure =
                "more than " + std::to_string(script_data_limits::max_text_bytes >> 20) + " MiB of text";
        if (!failure.empty())
        {
            measure.failure = std::move(failure);
            // Removes the value and the key. On this early exit lua_next does not get to pop the
            // key itself.
            lua_pop(state, 2);
            return false;
        }
        // Pops the value only; lua_next needs the key to find the next entry.
        lua_pop(state, 1);
    }
    return true;
}

// The table at the top of the stack into `out`; the stack is as it was on return.
bool script_walk_table(script_walk& walk, script_table_snapshot& out)
{
    lua_State* state = walk.state;
    if (lua_checkstack(state, 4) == 0)
    {
        walk.failure = "no Lua stack left at '" + walk.path_with(0) + "'";
        return false;
    }
    const int table = lua_gettop(state);
    lua_pushnil(state);
    while (lua_next(state, table) != 0)
    {
        const std::int32_t key_type = lua_type(state, -2) == LUA_TNUMBER ? 0 : 2;
        std::string key = script_key_text(state, -2);
        if (++walk.entries > script_data_limits::max_entries)
        {
            walk.failure = "more than " + std::to_string(script_data_limits::max_entries) + " entries";
            lua_pop(state, 2);
            return false;
        }
        walk.bytes += script_data_element_bytes + key.size();
        const int type = lua_type(state, -1);
        if (type == LUA_TTABLE)
        {
            const void* child = lua_topointer(state, -1);
            // Searches the open path only, not all tables seen, so a table shared by two branches
            // is accepted and only one that contains itself is refused.
            const bool repeated =
                std::find(walk.tables.begin(), walk.tables.end(), child) != walk.tables.end();
            std::string failure;
            if (repeated)
                failure = "table '" + walk.path_with(lua_gettop(state) - 1) + "' holds itself";
            else if (walk.tables.size() >= script_data_limits::max_depth + 1)
                failure = "tables nested deeper than " + std::to_string(script_data_limits::max_depth) +
                          " levels at '" + walk.path_with(lua_gettop(state) - 1) + "'";
            if (!failure.empty())
            {
                walk.failure = std::move(failure);
                lua_pop(state, 2);
                return false;
            }
            // The reference is held across the recursion, which is sound because the deeper call
            // appends only to the lists inside this snapshot and not to out.tables.
            script_table_snapshot& snapshot = out.tables.emplace_back();
            snapshot.key_type = key_type;
            snapshot.name = vx_string(std::string_view(key));
            walk.tables.push_back(child);
            walk.keys.push_back(lua_gettop(state) - 1);
            const bool walked = script_walk_table(walk, snapshot);
            walk.tables.pop_back();
            walk.keys.pop_back();
            if (!walked)
            {
                lua_pop(state, 2);
                return false;
            }
        }
        else
        {
            script_value_snapshot& entry = out.values.emplace_back();
            entry.key_type = key_type;
            entry.name = vx_string(std::string_view(key));
            if (type == LUA_TNUMBER)
                entry.value = vx_string(std::string_view(script_data_number_text(state, -1)));
            else if (type == LUA_TSTRING)
            {
                entry.type = 2;
                // Up to the first zero byte.
                entry.value = vx_string(lua_tostring(state, -1));
            }
            else if (type == LUA_TBOOLEAN)
            {
                entry.type = 3;
                entry.value = lua_toboolean(state, -1) != 0 ? "true" : "false";
            }
            walk.bytes += entry.value.length();
        }
        lua_pop(state, 1);
        if (walk.bytes > script_data_limits::max_text_bytes)
        {
            walk.failure =
                "more than " + std::to_string(script_data_limits::max_text_bytes >> 20) + " MiB of text";
            // The value was popped just above, so only the key is left to remove.
            lua_pop(state, 1);
            return false;
        }
    }
    return true;
}

// Raising leaves these frames by a long jump: they own nothing.
void script_build_table(lua_State* state, const script_table_snapshot& snapshot)
{
    // Raises a Lua error instead of returning false, so this may only run under the protected call
    // in script_data_set_global.
    luaL_checkstack(state, 4, "g_savedata nested too deep");
    lua_createtable(state, 0, 0);
    const auto set_key = [state](std::int32_t key_type, const vx_string& name)
    {
        // The value is at the top, the table below it.
        if (key_type == 0)
            lua_rawseti(state, -2, static_cast<lua_Integer>(script_data_key_integer(name.view())));
        else
        {
            // The stack goes from table, value, key to table, key, value, the order lua_rawset
            // needs; it then pops the last two. Pushing with a length keeps zero bytes in the key.
            lua_pushlstring(state, name.c_str(), name.length());
            lua_insert(state, -2);
            lua_rawset(state, -3);
        }
    };
    for (const script_value_snapshot& entry : snapshot.values)
    {
        if (entry.type == 2)
            lua_pushlstring(state, entry.value.c_str(), entry.value.length());
        else if (entry.type == 0)
            lua_pushnumber(state, entry.value.is_empty() ? 0.0 : std::strtod(entry.value.c_str(), nullptr));
        else if (entry.type == 3)
            lua_pushboolean(state, entry.value.view() == "true" ? 1 : 0);
        else
            continue;
        set_key(entry.key_type, entry.name);
    }
    for (const script_table_snapshot& child : snapshot.tables)
    {
        script_build_table(state, child);
        set_key(child.key_type, child.name);
    }
}

// Runs as a C function under lua_pcall, with the snapshot as its light userdata argument. The
// root's own name and key type are not used; the global's name is fixed. It is set last, so an
// error while building leaves the former global in place.
int script_build_global(lua_State* state)
{
    const auto* root = static_cast<const script_table_snapshot*>(lua_touserdata(state, 1));
    script_build_table(state, *root);
    lua_setglobal(state, "g_savedata");
    return 0;
}

} // namespace

// The table must be at index on entry. Size is only filled on success and stays reset otherwise.
bool script_data_measure(lua_State* state, int index, script_data_size& size, std::string& failure)
{
    size = script_data_size();
    if (lua_checkstack(state, 1) == 0)
    {
        failure = "no Lua stack left";
        return false;
    }
    script_measure measure;
    measure.state = state;
    lua_pushvalue(state, index);
    // The root is entered as not done, so a child that refers back to it is reported as holding
    // itself.
    measure.seen.emplace(lua_topointer(state, -1), script_table_cost{});
    script_table_cost cost;
    const bool measured = script_measure_table(measure, 0, cost);
    lua_pop(state, 1);
    if (!measured)
    {
        failure = std::move(measure.failure);
        return false;
    }
    size.entries = cost.entries;
    size.bytes = cost.bytes;
    size.depth = cost.height;
    // Distinct tables, the root included, whereas entries and bytes count a shared table at each
    // appearance.
    size.tables = measure.seen.size();
    return true;
}

bool script_data_walk(lua_State* state, int index, script_table_snapshot& out, std::string& failure)
{
    out = script_table_snapshot();
    // Measured first: the copy below is only made of data within the limits.
    script_data_size size;
    // Many small tables that share children could grow enormously when written out; measuring
    // reuses known costs and finds that out before anything is copied.
    if (!script_data_measure(state, index, size, failure))
        return false;
    if (lua_checkstack(state, 1) == 0)
    {
        failure = "no Lua stack left";
        return false;
    }
    script_walk walk;
    walk.state = state;
    // The walk works on the top of the stack, so a copy is pushed; index may be relative and is
    // not used after this.
    lua_pushvalue(state, index);
    walk.tables.push_back(lua_topointer(state, -1));
    const bool walked = script_walk_table(walk, out);
    lua_pop(state, 1);
    if (!walked)
        failure = std::move(walk.failure);
    return walked;
}

bool script_data_set_global(lua_State* state, const script_table_snapshot& root, std::string& failure)
{
    const int top = lua_gettop(state);
    if (lua_checkstack(state, 2) == 0)
    {
        failure = "no Lua stack left";
        return false;
    }
    // Building allocates and can raise. The protected call turns such an error into a status
    // instead of letting it jump through the C++ frames here.
    lua_pushcfunction(state, script_build_global);
    lua_pushlightuserdata(state, const_cast<script_table_snapshot*>(&root));
    const int status = lua_pcall(state, 1, 0, 0);
    if (status != LUA_OK)
    {
        const char* message = lua_tostring(state, -1);
        // The error value need not be a string, in which case the text is chosen from the status.
        // It has to be copied before lua_settop removes the message it points into.
        failure = message != nullptr ? message : (status == LUA_ERRMEM ? "not enough memory" : "error");
        lua_settop(state, top);
        return false;
    }
    lua_settop(state, top);
    return true;
}
