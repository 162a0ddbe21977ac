// The add-on API's shared rules (argument counts, readers, not-found results) through functions
// registered with the real readers, and the debug, property and matrix tables from a script.

#include "scripting/api/lua_api_conventions.h"
#include "scripting/api/lua_api_debug.h"
#include "scripting/c_playlist_lua_script.h"
#include "settings/c_application_data.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

namespace
{

// A wrong count raises, so the return is reached only with exactly two arguments. An explicit nil
// counts as one: count2(1, nil) passes and returns nothing.
int api_probe_count2(lua_State* state)
{
    lua_api_check_count(state, 2);
    return 0;
}

// Pushed as a Lua integer, so 3.0 and '3' both print as "3". Whatever has no exact integer value
// reads as 0 without raising: 3.5, true, 1e300 and NaN.
int api_probe_integer(lua_State* state)
{
    lua_api_check_count(state, 1);
    lua_pushinteger(state, static_cast<lua_Integer>(lua_api_integer(state, 1)));
    return 1;
}

// A peer id keeps the low 16 bits: 70000 - 65536 = 4464, and -1 becomes 65535.
int api_probe_peer(lua_State* state)
{
    lua_api_check_count(state, 1);
    lua_pushinteger(state, lua_api_peer_id(state, 1));
    return 1;
}

// Ids wrap to 32 unsigned bits, so -1 becomes 4294967295. Lua's 64-bit integer holds that without
// turning negative.
int api_probe_id(lua_State* state)
{
    lua_api_check_count(state, 1);
    lua_pushinteger(state, lua_api_id(state, 1));
    return 1;
}

// Pushed as a Lua float, hence "1.0" for the string '1' and "0.0" for true, which is not read as a
// number.
int api_probe_number(lua_State* state)
{
    lua_api_check_count(state, 1);
    lua_pushnumber(state, lua_api_number(state, 1));
    return 1;
}

// Follows Lua's own truth rule, where only nil and false are false; 0 and the empty string count
// as true.
int api_probe_truth(lua_State* state)
{
    lua_api_check_count(state, 1);
    lua_pushboolean(state, lua_api_bool(state, 1) ? 1 : 0);
    return 1;
}

// Numbers are read as their text (1.5 gives "1.5"), while nil, tables and booleans give an empty
// string and do not raise.
int api_probe_string(lua_State* state)
{
    lua_api_check_count(state, 1);
    const std::string_view text = lua_api_string(state, 1);
    // The length is passed along, so the text needs no terminator and may contain zero bytes. Lua
    // makes its own copy.
    lua_pushlstring(state, text.data(), text.size());
    return 1;
}

// A lookup through the operations: not found without them.
int api_probe_lookup(lua_State* state)
{
    // Each push helper returns how many values it pushed, and the sum must equal what lies on the
    // stack. Here four pairs make eight results. This host sets no operations, so found is false,
    // and the "x", 7 and 2.0 must be replaced by an empty string, -1 and 0.0.
    lua_api_check_count(state, 0);
    const bool found = lua_api_operations(state) != nullptr;
    int count = lua_api_push_string_result(state, "x", found);
    count += lua_api_push_id_result(state, 7, found);
    count += lua_api_push_number_result(state, 2.0, found);
    count += lua_api_push_table_result(state, found);
    return count;
}

// The 5.0 is a marker that must not reach the script: with no operations the result is expected to
// be an identity matrix, 0 at m[13], followed by false.
int api_probe_where(lua_State* state)
{
    lua_api_check_count(state, 0);
    vx_mat4d matrix;
    matrix.m[12] = 5.0;
    return lua_api_push_matrix_result(state, matrix, lua_api_operations(state) != nullptr);
}

// luaL_setfuncs walks the array until it meets the null pair, so that entry has to stay last.
const luaL_Reg api_probe_functions[] = {{"count2", api_probe_count2}, {"integer", api_probe_integer},
                                        {"peer", api_probe_peer},     {"id", api_probe_id},
                                        {"number", api_probe_number}, {"truth", api_probe_truth},
                                        {"string", api_probe_string}, {"lookup", api_probe_lookup},
                                        {"where", api_probe_where},   {nullptr, nullptr}};

// A started host with the probe table, an application with this add-on's property entries, and
// the debug output captured.
class api_host
{
public:
    api_host()
    {
        // The property test queues its values under this same path; the two texts must stay equal
        // for them to be found.
        host.host.path = vx_string("data/missions/keeper");
        host.host.store = 4;
        host.host.application = &application;
        ready = host.create_state(pool) && host.run_script(vx_string("x = 1"));
        lua_State* state = host.state();
        // Order matters on the stack: the table goes first, then the value that luaL_setfuncs
        // shares with each function as its single upvalue and pops. The table is then on top again
        // for lua_setglobal, which leaves the stack empty.
        lua_createtable(state, 0, 0);
        lua_pushlightuserdata(state, &host.host);
        luaL_setfuncs(state, api_probe_functions, 1);
        lua_setglobal(state, "probe");
        // table.pack records the number of arguments in n, so nil results in the middle or at the
        // end are still printed.
        ready = ready && luaL_dostring(state, "function show(...) local t = table.pack(...) local s = {} "
                                              "for i = 1, t.n do s[i] = tostring(t[i]) end "
                                              "return table.concat(s, ',') end") == LUA_OK;
        // The debug log is shared by the whole process and the lambda points at this object. Only
        // one api_host can capture at a time: a second one would take over the sink, and the
        // destruction of either clears it.
        lua_api_debug_log().sink = [this](std::string_view text) { logged += text; };
    }
    // Without this the shared log would keep calling into a destroyed object.
    ~api_host() { lua_api_debug_log().sink = nullptr; }
    // A copy would not receive any output, since the sink holds the address of the first object,
    // and its destructor would cut that one off.
    api_host(const api_host&) = delete;
    api_host& operator=(const api_host&) = delete;

    // The results of a call as "a,b,c"; "error: ..." when it raised.
    std::string eval(const std::string& expression)
    {
        lua_State* state = host.state();
        // All results of the expression become arguments of show, because it stands last in the
        // list. Extra parentheses around a call, as in the multiplyXYZW case, cut it to its first
        // result.
        const std::string chunk = "return show(" + expression + ")";
        std::string text;
        // The second call runs only if loading worked; on either failure the top of the stack is
        // the message.
        if (luaL_loadstring(state, chunk.c_str()) != LUA_OK || lua_pcall(state, 0, 1, 0) != LUA_OK)
            text = std::string("error: ") + lua_tostring(state, -1);
        else
            text = lua_tostring(state, -1);
        lua_settop(state, 0);
        return text;
    }

    c_application_data application;
    // Declared before the script host and therefore destroyed after it, so the host's state is
    // gone before its memory pool.
    lua_memory_pool pool{addon_limits::pool_bytes, addon_limits::state_bytes};
    c_playlist_lua_script host;
    // Gathers the whole debug output since construction; nothing resets it between calls of eval.
    std::string logged;
    bool ready = false;
};

// Shared by both parameterized suites below, which differ only in what they cover.
struct api_case
{
    const char* expression;
    // The results; a text starting with "error:" is found inside the raised message.
    const char* expected;
    // debug.log's output of the call.
    const char* logged = "";
};

// The logged text is compared for each case, raising ones included, so unexpected debug output
// fails a case that lists none.
void check_api_case(api_host& host, const api_case& c)
{
    const std::string got = host.eval(c.expression);
    const std::string expected = c.expected;
    if (expected.rfind("error:", 0) == 0)
    {
        // Skips the seven characters of "error: " and looks for the rest anywhere in the message,
        // which may start with a source position.
        EXPECT_NE(got.find(expected.substr(7)), std::string::npos) << c.expression << " -> " << got;
    }
    else
    {
        EXPECT_EQ(got, expected) << c.expression;
    }
    EXPECT_EQ(host.logged, c.logged) << c.expression;
}

class LuaApiConventions : public ::testing::TestWithParam<api_case>
{
};

// A new host for each case keeps globals, queued properties and captured output from leaking into
// the next one.
TEST_P(LuaApiConventions, ReadsAndAnswersByTheRules)
{
    api_host host;
    ASSERT_TRUE(host.ready);
    check_api_case(host, GetParam());
}

// Covers the readers' conversions at their edges, and then the not-found results. In the last case
// m[1], m[16] and the zero at m[13] are tested inside Lua, since a table would print as an
// address.
INSTANTIATE_TEST_SUITE_P(
    Cases, LuaApiConventions,
    ::testing::Values(api_case{"probe.count2(1)", "error: Wrong number of args"},
                      api_case{"probe.count2(1, 2, 3)", "error: Wrong number of args"},
                      api_case{"probe.count2(1, nil)", ""}, api_case{"probe.integer(3)", "3"},
                      api_case{"probe.integer(3.0)", "3"}, api_case{"probe.integer('3')", "3"},
                      api_case{"probe.integer(3.5)", "0"}, api_case{"probe.integer(true)", "0"},
                      api_case{"probe.integer(1e300)", "0"}, api_case{"probe.integer(0/0)", "0"},
                      api_case{"probe.peer(70000)", "4464"}, api_case{"probe.peer(-1)", "65535"},
                      api_case{"probe.id(-1)", "4294967295"}, api_case{"probe.number('1')", "1.0"},
                      api_case{"probe.number(true)", "0.0"}, api_case{"probe.truth(0)", "true"},
                      api_case{"probe.truth('')", "true"}, api_case{"probe.truth(nil)", "false"},
                      api_case{"probe.string(1.5)", "1.5"}, api_case{"probe.string(2)", "2"},
                      api_case{"probe.string(nil)", ""}, api_case{"probe.string({})", ""},
                      api_case{"probe.string(false)", ""},
                      api_case{"probe.lookup()", ",false,-1,false,0.0,false,nil,false"},
                      api_case{"(function() local m, f = probe.where() return m[1] == 1 and m[13] == 0 and "
                               "m[16] == 1 and f == false end)()",
                               "true"}));

class LuaApiTables : public ::testing::TestWithParam<api_case>
{
};

TEST_P(LuaApiTables, BehaveAsScriptsExpect)
{
    api_host host;
    ASSERT_TRUE(host.ready);
    check_api_case(host, GetParam());
}

// The value 0.10000000149011612 is the float nearest to 0.1, so slider and multiplyXYZW pass
// through single precision, while the rotation cases compare exactly with Lua's double results.
// Multiplying translations adds them: 1+4, 2+6, 3+3. Transposing moves entries 4, 8 and 12 to 13,
// 14 and 15. Inverting an empty table does not raise but gives NaN, the one value unequal to
// itself, or infinity.
INSTANTIATE_TEST_SUITE_P(
    Cases, LuaApiTables,
    ::testing::Values(
        api_case{"debug.log(nil)", ""}, api_case{"debug.log({})", ""}, api_case{"debug.log(1)", "", "1\n"},
        api_case{"debug.log('two words')", "", "two words\n"},
        api_case{"debug.log()", "error: Wrong number of args"},
        api_case{"string.format('%.17g', property.slider('s', 0, 10, 1, 0.1))", "0.10000000149011612"},
        api_case{"property.checkbox('c', 0)", "true"}, api_case{"property.checkbox('c', nil)", "false"},
        api_case{"property.checkbox('c')", "error: Wrong number of args"},
        api_case{"matrix.identity(1)", "error: Wrong number of args"},
        api_case{"(function() local m = matrix.identity() for k = 1, 16 do if m[k] ~= ((k == 1 or k == 6 or "
                 "k == 11 or k == 16) and 1 or 0) then return false end end return true end)()",
                 "true"},
        api_case{"string.format('%.17g', (matrix.multiplyXYZW(matrix.identity(), 0.1, 0, 0, 1)))",
                 "0.10000000149011612"},
        api_case{"(function() local m = matrix.rotationToFaceXZ(0, 5) local i = matrix.identity() for k = 1, "
                 "16 do "
                 "if math.abs(m[k] - i[k]) > 1e-12 then return false end end return true end)()",
                 "true"},
        api_case{"(function() local m = matrix.rotationToFaceXZ(0, 0) return math.abs(m[9] - 1) < 1e-6 and "
                 "math.abs(m[10]) < 1e-6 and math.abs(m[11]) < 1e-6 end)()",
                 "true"},
        api_case{"(function() local m = matrix.rotationY(0.5) return m[1] == math.cos(0.5) and m[3] == "
                 "-math.sin(0.5) "
                 "and m[9] == math.sin(0.5) and m[11] == math.cos(0.5) and m[6] == 1 end)()",
                 "true"},
        api_case{"(function() local m = matrix.rotationX(0.5) return m[7] == math.sin(0.5) and m[10] == "
                 "-math.sin(0.5) end)()",
                 "true"},
        api_case{"(function() local m = matrix.rotationZ(0.5) return m[2] == math.sin(0.5) and m[5] == "
                 "-math.sin(0.5) end)()",
                 "true"},
        api_case{"matrix.position(matrix.translation('1', '2', '3'))", "1.0,2.0,3.0"},
        api_case{"matrix.position(matrix.translation(true, 2, 3))", "0.0,2.0,3.0"},
        api_case{"matrix.distance(matrix.translation(1, 2, 3), matrix.translation(4, 6, 3))", "5.0"},
        api_case{"matrix.position(matrix.multiply(matrix.translation(1, 2, 3), matrix.translation(4, 6, 3)))",
                 "5.0,8.0,6.0"},
        api_case{"matrix.position(matrix.transpose({[4] = 7, [8] = 8, [12] = 9}))", "7.0,8.0,9.0"},
        api_case{"matrix.position(matrix.invert(matrix.translation(1, 2, 3)))", "-1.0,-2.0,-3.0"},
        api_case{"(function() local m = matrix.invert({}) return m[1] ~= m[1] or math.abs(m[1]) == math.huge "
                 "end)()",
                 "true"},
        api_case{"matrix.invert(5)", "error: bad matrix input type"}));

// Times are in milliseconds. The first line and the 99 that follow make the 100 allowed in one
// second; the next two are refused and only counted.
TEST(LuaApiDebugOutput, LongLinesAreCutAndTheRateIsCappedWithADroppedCount)
{
    lua_api_debug_output output;
    std::string written;
    output.sink = [&](std::string_view text) { written += text; };
    EXPECT_TRUE(output.write(std::string(5000, 'x'), 1000));
    // 4,096 characters are kept of the 5,000, and the newline comes on top of that limit.
    EXPECT_EQ(written, std::string(4096, 'x') + "\n");
    written.clear();
    // Starts at 1 because the long line has already used one of the hundred. These lines add 198
    // bytes to its 4,097, far below 8,192, so it is the line count that stops the next write.
    for (int i = 1; i < 100; ++i)
        EXPECT_TRUE(output.write("a", 1500));
    // Still within the second that began at 1000.
    EXPECT_FALSE(output.write("b", 1999));
    EXPECT_FALSE(output.write("c", 1999));
    // Two bytes per line, the letter and its newline; the refused lines have written nothing.
    EXPECT_EQ(written.size(), 99u * 2u);
    written.clear();
    // At 2000 a new second starts. The note about the two dropped lines is written first, and then
    // the line itself.
    EXPECT_TRUE(output.write("next", 2000));
    EXPECT_EQ(written, "debug.log: 2 lines dropped\nnext\n");
}

// The byte allowance is kept per add-on, so one that floods the log cannot silence another.
TEST(LuaApiDebugOutput, EachAddonWritesItsBytesASecondAndHearsHowManyWereDropped)
{
    lua_api_debug_output output;
    std::string written;
    output.sink = [&](std::string_view text) { written += text; };
    script_host_record flood;
    flood.path = vx_string("data/missions/flood");
    script_host_record quiet;
    quiet.path = vx_string("data/missions/quiet");
    // Two lines of 4,096 bytes (and their newlines) pass 8 KiB: the second is dropped, and so is
    // each further one that does not fit; the other add-on still writes.
    EXPECT_TRUE(output.write(std::string(5000, 'x'), 1000, flood));
    // The first line used 4,097 of 8,192 bytes and leaves 4,095; this one needs 4,097 with its
    // newline and is dropped whole, not shortened.
    EXPECT_FALSE(output.write(std::string(4096, 'y'), 1100, flood));
    for (int i = 0; i < 9; ++i)
        EXPECT_FALSE(output.write(std::string(4096, 'z'), 1200, flood));
    EXPECT_TRUE(output.write("still here", 1300, quiet));
    EXPECT_EQ(written, std::string(4096, 'x') + "\nstill here\n");
    written.clear();
    EXPECT_TRUE(output.write("next", 2000, flood));
    // Ten lines were dropped, one at 1100 and nine at 1200, each counted with its newline: 10 *
    // 4097 = 40970. The warning comes out with the add-on's next accepted write and names it by
    // its path.
    EXPECT_EQ(written, "[WARNING] Add-on \"data/missions/flood\": debug.log over 8192 bytes a second; 40970 "
                       "bytes dropped\nnext\n");
    // Short lines fill the allowance to the byte.
    written.clear();
    // Each line takes 1,023 bytes plus a newline, so eight of them are exactly 8,192. Using the
    // allowance up is accepted; going over it is not.
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(output.write(std::string(1023, 'k'), 3000, quiet));
    // Even an empty line costs one byte for its newline, and none is left.
    EXPECT_FALSE(output.write("", 3000, quiet));
}

// Each property call takes one queued value, whatever label it passes, and falls back to its own
// default once the queue is empty.
TEST(LuaApiProperty, QueuedValuesAreTakenInCallOrderFromTheAddonsOwnEntry)
{
    api_host host;
    ASSERT_TRUE(host.ready);
    // An entry of another add-on and an emptied entry of this one come first.
    c_server_playlist& other = host.application.playlists.emplace_back();
    other.path = vx_string("data/missions/other");
    other.property_values.push_back({true, 9.0f});
    // This entry has the right path but no values, so the lookup must go on to a later entry
    // instead of stopping at the first match.
    host.application.playlists.emplace_back().path = vx_string("data/missions/keeper");
    c_server_playlist& own = host.application.playlists.emplace_back();
    own.path = vx_string("data/missions/keeper");
    // A queued value holds both a flag and a number, and the calling function picks one: the
    // slider takes 2.5 from the first, the checkbox takes true from the second. Each call uses up
    // the whole pair.
    own.property_values.push_back({false, 2.5f});
    own.property_values.push_back({true, 7.0f});
    EXPECT_EQ(host.eval("property.slider('a', 0, 10, 1, 4)"), "2.5");
    EXPECT_EQ(host.eval("property.checkbox('b', false)"), "true");
    // The queue is now empty, so this call and the next return the defaults they were given, false
    // and 4.
    EXPECT_EQ(host.eval("property.checkbox('c', false)"), "false");
    EXPECT_EQ(host.eval("property.slider('d', 0, 10, 1, 4)"), "4.0");
    // The other add-on's value must still be queued, which shows that matching goes by path and
    // not by position.
    EXPECT_EQ(other.property_values.size(), 1u);
}

} // namespace
