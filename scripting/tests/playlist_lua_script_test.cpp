// The add-on script host: the sandbox a script sees, the error states and their reports, the
// recorded error text, the matrix routines, and the limits on time and memory.

#include "engine/core/clock.h"
#include "scripting/playlist_script_list.h"
#include "scripting/tests/addon_test_support.h"

#include "vehicle/microcontroller/lua/lua_sandbox.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <chrono>
#include <string>
#include <vector>

namespace
{

// A host over a pool of its own, started from a text.
class host_fixture
{
public:
    // Creates the state first and runs the text only if that succeeded, so ran is false when
    // either step fails. The path is set before both, and the tests expect it as the sender of the
    // chat reports.
    explicit host_fixture(const char* text, const char* path = "data/missions/probe")
    {
        host.host.path = vx_string(path);
        if (host.create_state(pool))
            ran = host.run_script(vx_string(text));
    }

    // A global of the state as Lua's text form; "nil" for nil.
    std::string global(const char* name)
    {
        // Reads through the stack. luaL_tolstring pushes a text form above the value, and
        // std::string copies it before lua_settop drops both, so the returned text does not depend
        // on the state. The whole stack is cleared, so a caller must not hold values on it across
        // this call.
        lua_State* state = host.state();
        lua_getglobal(state, name);
        std::string text = lua_isnil(state, -1) ? "nil" : std::string(luaL_tolstring(state, -1, nullptr));
        lua_settop(state, 0);
        return text;
    }

    // Index 0 is the oldest held error, so a test that expects a certain text must have had no
    // earlier error on this host. An empty result means that none was recorded.
    [[nodiscard]] std::string first_error() const
    {
        return host.errors().empty() ? std::string() : std::string(host.errors().at(0).view());
    }

    // Declared before host because members are destroyed in reverse order: the host goes first,
    // while the pool its state was created over still exists.
    lua_memory_pool pool{addon_limits::pool_bytes, addon_limits::state_bytes};
    c_playlist_lua_script host;
    bool ran = false;
};

TEST(AddonScriptSandbox, AProbeSeesOnlyTheGrantedNames)
{
    host_fixture probe(R"(
        absent = {}
        for _, name in ipairs({"print", "error", "pcall", "xpcall", "assert", "select", "setmetatable",
                               "getmetatable", "rawget", "rawset", "rawequal", "rawlen", "load", "loadfile",
                               "dofile", "require", "collectgarbage", "_G", "io", "os", "coroutine", "utf8",
                               "package"}) do
            absent[#absent + 1] = name
        end
        present = type(ipairs) .. type(next) .. type(pairs) .. type(tonumber) .. type(tostring) ..
                  type(math) .. type(table) .. type(string) .. type(g_savedata) .. type(server) ..
                  type(matrix) .. type(property) .. type(debug)
        no_dump = string.dump == nil and debug.getinfo == nil and debug.traceback == nil
    )");
    ASSERT_TRUE(probe.ran) << probe.first_error();
    // The types are joined in the order the script names them: five functions, from ipairs to
    // tostring, then eight tables, from math to debug. A name missing from the sandbox would put
    // "nil" at its place in the text.
    EXPECT_EQ(probe.global("present"),
              "functionfunctionfunctionfunctionfunctiontabletabletabletabletabletable"
              "tabletable");
    // The script joins three comparisons with "and", so one surviving function is enough to turn
    // this into "false". The debug table itself is granted, only without these two entries.
    EXPECT_EQ(probe.global("no_dump"), "true");
    for (const char* name :
         {"print",        "error",        "pcall",     "xpcall",  "assert",         "select",
          "setmetatable", "getmetatable", "rawget",    "rawset",  "rawequal",       "rawlen",
          "load",         "loadfile",     "dofile",    "require", "collectgarbage", "_G",
          "io",           "os",           "coroutine", "utf8",    "package"})
        EXPECT_EQ(probe.global(name), "nil") << name;
}

TEST(AddonScriptSandbox, PrintIsANilGlobalAndPrecompiledChunksAreRefused)
{
    // The missing name fails when the text runs, not when it is compiled. An error at the top
    // level of the text still counts as a load error.
    host_fixture printing("print(\"x\")");
    EXPECT_FALSE(printing.ran);
    EXPECT_EQ(printing.host.error_state, addon_error_load);
    EXPECT_EQ(printing.first_error(), "attempt to call a nil value (global 'print')");

    // These bytes begin with the signature Lua uses to mark a precompiled chunk. Only the refusal
    // and the state are checked here, not the wording of the error.
    host_fixture binary("\x1bLuaS");
    EXPECT_FALSE(binary.ran);
    EXPECT_EQ(binary.host.error_state, addon_error_load);
}

// ---- recorded error text

int addon_test_check_matrix(lua_State* state)
{
    // Sends argument 1 through both matrix routines, so a script gets back what was understood of
    // its table. A bad argument raises a Lua error inside the check, and the push is then never
    // reached.
    const vx_mat4d matrix = lua_check_matrix(state, 1);
    lua_push_matrix(state, matrix);
    return 1;
}

// One script that fails, with the exact text the host must hold for it. The name becomes the
// test's suffix, so it has to be unique in the suite and made of letters and digits.
struct error_text_case
{
    const char* name;
    const char* script;
    const char* recorded;
};

class AddonScriptErrorText : public ::testing::TestWithParam<error_text_case>
{
};

TEST_P(AddonScriptErrorText, KeepsTheTextAfterTheChunkPosition)
{
    const error_text_case& c = GetParam();
    host_fixture fixture("function run() check(nil) end");
    ASSERT_TRUE(fixture.ran);
    // Registered after the first text has run and before the second. Both run in the same state,
    // so the second text finds the global.
    lua_register(fixture.host.state(), "check", addon_test_check_matrix);
    EXPECT_FALSE(fixture.host.run_script(vx_string(c.script)));
    // The first text ran without an error, so entry 0 belongs to the script of the case.
    EXPECT_EQ(fixture.first_error(), c.recorded);
}

INSTANTIATE_TEST_SUITE_P(Errors, AddonScriptErrorText,
                         ::testing::Values(error_text_case{"RunTime", "x = 1\nlocal t = nil\nt.y = 2",
                                                           "attempt to index a nil value (local 't')"},
                                           error_text_case{"ApiErrorWithColon", "x = 1\n\ncheck({1, \"x\"})",
                                                           "3: bad value in matrix: x"},
                                           error_text_case{
                                               "FirstLineWithColons", "-- note: a: b: c\nundefined_call()",
                                               "attempt to call a nil value (global 'undefined_call')"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- matrices

struct matrix_case
{
    const char* name;
    // Lua source pasted between the brackets of "result = check(...)", so it may be any
    // expression. The word identity names a global which the test sets beforehand.
    const char* argument;
    // Empty: the call succeeds.
    const char* error;
    // The expected values in the order of vx_mat4d::m. Lua keys count from 1, so key 13 is
    // element[12]. Cases that expect an error leave this zeroed, and the test returns before
    // reading it.
    double element[16];
};

class AddonScriptMatrix : public ::testing::TestWithParam<matrix_case>
{
};

// Each argument passes through lua_check_matrix, lua_push_matrix and lua_check_matrix again, so a
// successful case covers the table that the push writes as well as the one in the script.
TEST_P(AddonScriptMatrix, ReadsTablesAndRefusesTheRest)
{
    const matrix_case& c = GetParam();
    host_fixture fixture("");
    ASSERT_TRUE(fixture.ran);
    lua_State* state = fixture.host.state();
    lua_register(state, "check", addon_test_check_matrix);
    // A default vx_mat4d is the identity, as the elements of the Identity case show. Pushing it
    // from here gives the script a table in the form the host itself makes.
    lua_push_matrix(state, vx_mat4d());
    lua_setglobal(state, "identity");
    const std::string text = std::string("result = check(") + c.argument + ")";
    const bool ran = fixture.host.run_script(vx_string(text.c_str()));
    if (c.error[0] != '\0')
    {
        EXPECT_FALSE(ran);
        // The pasted text is a single line, so the line number in front of the message is 1 in
        // every failing case.
        EXPECT_EQ(fixture.first_error(), std::string("1: ") + c.error);
        return;
    }
    ASSERT_TRUE(ran) << fixture.first_error();
    lua_getglobal(state, "result");
    // lua_setglobal pops what it stores, so a copy is pushed for it and the result stays on top
    // for the read that follows.
    lua_pushvalue(state, -1);
    lua_setglobal(state, "keep");
    // Reads at a negative index, which counts from the top and would shift if the routine used it
    // again after pushing something. The depth of 1 afterwards also needs run_script to have left
    // the stack empty.
    const vx_mat4d read = lua_check_matrix(state, -1);
    // The stack is as it was found.
    EXPECT_EQ(lua_gettop(state), 1);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(read.m[i], c.element[i]) << i;
}

// In TextFractionAndOutsideKeys, key '2' fills element[1] with 7, key 3.5 is read as 3 and fills
// element[2] with 8, and key 16 fills element[15] with 2. Keys -3, 0 and 'x' leave no trace, and
// elements without a key are 0. Values may be texts if they are numbers: "5" is taken, "x" is an
// error. The 3 in the last message is Lua's type code for a number.
INSTANTIATE_TEST_SUITE_P(
    Matrices, AddonScriptMatrix,
    ::testing::Values(
        matrix_case{"Identity", "identity", "", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        matrix_case{"TranslationOnly",
                    "{[13] = 4, [14] = \"5\", [15] = -6}",
                    "",
                    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 5, -6, 0}},
        matrix_case{"KeySeventeenIgnored",
                    "{1, [17] = 9, name = 3}",
                    "",
                    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        // Keys that are not whole numbers are read by their text's leading digits.
        matrix_case{"TextFractionAndOutsideKeys",
                    "{['2'] = 7, [3.5] = 8, [-3] = 9, [0] = 1, [16] = 2, ['x'] = 4}",
                    "",
                    {0, 7, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}},
        // Keys are read by their text: a fraction by its whole part, a text of digits as its number;
        // a negative or zero integer key names no element.
        matrix_case{"KeysReadByTheirText",
                    "{[2.5] = 7, [\"3\"] = 8, [-1] = 9, [0] = 9, [16] = 1}",
                    "",
                    {0, 7, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        matrix_case{"Nil", "nil", "matrix was nil", {}},
        matrix_case{"BadValue", "{1, \"x\"}", "bad value in matrix: x", {}},
        matrix_case{"Number", "5", "bad matrix input type: 3", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- error states and their reports

struct state_case
{
    const char* name;
    const char* script;
    // onCreate before the ticks.
    bool create;
    int ticks;
    std::int32_t state;
    // Messages each peer received (an error and the hint make two).
    std::size_t messages;
    // The script's own counter as text after all the ticks. It is "nil" when the text did not
    // compile, because then not even its first assignment ran.
    const char* ticked;
};

class AddonScriptStates : public ::testing::TestWithParam<state_case>
{
};

// Errors from the text and from onCreate arise before any chat is handed over. They can reach the
// peers only through on_tick, the one call here that is given the chat.
TEST_P(AddonScriptStates, StateAndReportsAfterTheTicks)
{
    const state_case& c = GetParam();
    host_fixture fixture(c.script);
    addon_chat chat(3);
    if (c.create)
    {
        script_value_list arguments;
        arguments.push_back(script_value::of_boolean(true));
        (void)fixture.host.call_callback("onCreate", arguments);
    }
    for (int tick = 0; tick < c.ticks; ++tick)
        fixture.host.on_tick(&chat, nullptr, 1);
    EXPECT_EQ(fixture.host.error_state, c.state);
    EXPECT_EQ(fixture.global("ticked"), c.ticked);
    for (const auto& peer : {chat.received[0], chat.received[1], chat.received[2]})
    {
        ASSERT_EQ(peer.size(), c.messages);
        // Messages come in pairs, the error at an even index and the hint right after it. The step
        // of two and the read at i + 1 need an even count, which the assertion above ties to the
        // case.
        for (std::size_t i = 0; i < peer.size(); i += 2)
        {
            EXPECT_EQ(peer[i].sender, "data/missions/probe");
            EXPECT_EQ(peer[i + 1].sender, "[Server]");
            EXPECT_EQ(peer[i + 1].text, addon_error_hint);
        }
    }
}

// With TickErrorStopsTheTicks the first tick counts to 1 and then fails, and the other two no
// longer call onTick. FailedTextStillHasCallbacks defines its functions before the failing line,
// so onCreate still sets 10, but no tick adds to it. After a failed onCreate, three ticks count
// only 2: one passes without reaching onTick, and the state ends as none.
INSTANTIATE_TEST_SUITE_P(
    States, AddonScriptStates,
    ::testing::Values(
        state_case{"TickErrorStopsTheTicks", "ticked = 0 function onTick() ticked = ticked + 1 missing() end",
                   false, 3, addon_error_tick, 2, "1"},
        state_case{"FailedTextStillHasCallbacks",
                   "ticked = 0 function onCreate() ticked = 10 end function onTick() ticked = ticked + 1 end "
                   "missing()",
                   true, 2, addon_error_load, 2, "10"},
        state_case{"CallbackErrorIsReportedThenRunsOn",
                   "ticked = 0 function onCreate() missing() end function onTick() ticked = ticked + 1 end",
                   true, 3, addon_error_none, 2, "2"},
        state_case{"NoOnTickKeepsItsState", "ticked = 0", false, 3, addon_error_none, 0, "0"},
        state_case{"SyntaxErrorIsALoadFailure", "ticked = 0 missing(", false, 2, addon_error_load, 2, "nil"}),
    [](const auto& info) { return std::string(info.param.name); });

int addon_test_raise(lua_State* state)
{
    // The text goes in as an argument of "%s" and not as the format, so a percent sign in it stays
    // plain text.
    return luaL_error(state, "%s", luaL_checkstring(state, 1));
}

TEST(AddonScriptReports, ElevenErrorsAreHeldAndEachGoesToChatCut)
{
    host_fixture fixture("function onCreate(text) missing_function_with_a_name(text) end");
    // No chat is involved here, so nothing is sent between the calls. Each of the twelve fails on
    // the undefined function, and the list stops growing at eleven.
    for (int i = 0; i < 12; ++i)
        (void)fixture.host.call_callback("onCreate", {});
    EXPECT_EQ(fixture.host.errors().size(), 11u);

    // A long error of two-byte characters after one ASCII byte: the cut at 512 bytes would split a
    // character and steps back to 511.
    host_fixture wide("function onTick() raise(\"a\" .. string.rep(\"\\u{e9}\", 400)) end");
    ASSERT_TRUE(wide.ran);
    lua_register(wide.host.state(), "raise", addon_test_raise);
    addon_chat chat;
    wide.host.on_tick(&chat, nullptr, 1);
    ASSERT_EQ(chat.received[0].size(), 2u);
    // 1 + 400 * 2 = 801 bytes: the record holds the whole text without its chunk position. Only
    // the chat copy is cut.
    EXPECT_EQ(wide.first_error().size(), 801u);
    EXPECT_EQ(chat.received[0][0].text.size(), 511u);
    // Characters start at the odd offsets 1, 3, 5 and so on. The last whole one fills bytes 509
    // and 510, and the next would need bytes 511 and 512, one past the limit.
    EXPECT_EQ(chat.received[0][0].text.substr(509), "\xC3\xA9");
}

// ---- time and memory

struct runaway_case
{
    const char* name;
    const char* script;
    // The call that runs away: "onTick", "onCreate" or another callback.
    const char* call;
};

// The folder fixture already brings testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class AddonScriptRunaway : public addon_folder_fixture, public ::testing::WithParamInterface<runaway_case>
{
};

TEST_P(AddonScriptRunaway, IsStoppedAndGetsNoFurtherCallsWhileAnotherTicks)
{
    const runaway_case& c = GetParam();
    put(user("data/missions/spin/script.lua"), c.script);
    put(user("data/missions/steady/script.lua"), "ticks = 0 function onTick() ticks = ticks + 1 end");
    playlist_script_list list;
    for (const char* path : {"data/missions/spin", "data/missions/steady"})
    {
        playlist_script& script = *list.scripts.push_back(vx_make_owned<playlist_script>());
        script.path = vx_string(path);
        script.store = 4;
    }
    addon_chat chat;
    const addon_script_context context{lock, nullptr, nullptr, &log, &chat};
    list.start_all(context, true, vx_string("autosave_server"));
    c_playlist_lua_script& spin = list.scripts.at(0)->host;

    // A Lua loop is stopped by its instructions, a loop of long built-in calls by the thread's CPU
    // time: both within about the limit.
    const std::uint64_t started = lua_monotonic_us();
    if (std::string(c.call) == "onCreate")
        list.on_create_all(true);
    else if (std::string(c.call) == "onTick")
        list.tick_scripts(context, 1);
    else
        (void)spin.call_callback(c.call, {});
    const std::uint64_t elapsed_ms = (lua_monotonic_us() - started) / 1000u;
    EXPECT_TRUE(spin.has_run_away());
    // The limit is 1000 ms. The bound of twice that leaves room for the stop to come late on a
    // slow machine.
    EXPECT_LT(elapsed_ms, 2000u);

    // Three more ticks for both add-ons. In the cases stopped outside onTick, the script's onTick
    // also raises calls, so a single further call would turn the expected 1 into 2.
    for (int tick = 0; tick < 3; ++tick)
        list.tick_scripts(context, 1);
    lua_getglobal(spin.state(), "calls");
    EXPECT_EQ(lua_tointeger(spin.state(), -1), 1) << "the stopped script was called again";
    lua_settop(spin.state(), 0);
    lua_State* steady = list.scripts.at(1)->host.state();
    lua_getglobal(steady, "ticks");
    // A lower bound, because in the onTick cases the tick that ran away may have counted for this
    // add-on too.
    EXPECT_GE(lua_tointeger(steady, -1), 3);
    lua_settop(steady, 0);

    ASSERT_GE(chat.received[0].size(), 2u);
    EXPECT_EQ(chat.received[0][0].sender, "data/missions/spin");
    EXPECT_NE(chat.received[0][0].text.find("max execution time exceeded (1000ms)"), std::string::npos)
        << chat.received[0][0].text;
    // One console line names the add-on.
    ASSERT_EQ(console.lines.size(), 1u);
    EXPECT_NE(console.lines.front().find("\"data/missions/spin\""), std::string::npos)
        << console.lines.front();
    EXPECT_NE(console.lines.front().find("max execution time exceeded"), std::string::npos);
    // The list is declared before the chat and the context, so its destructor would run after
    // theirs. Releasing here ends the scripts while both still exist.
    list.release();
}

// The long built-ins do much work for few Lua instructions. In LongLiteralPatterns the text has no
// 'b', so a match fails at each start after comparing nearly all the text that is left, about
// eight million steps a call. GsubWithACFunction makes a million C calls inside one gsub. The 64
// entries in SortOfLongZeroStrings share one string, so the table stays small while each
// comparison is long.
INSTANTIATE_TEST_SUITE_P(
    Calls, AddonScriptRunaway,
    ::testing::Values(
        runaway_case{"InOnTick", "calls = 0 function onTick() calls = calls + 1 while true do end end",
                     "onTick"},
        runaway_case{"InOnCreate",
                     "calls = 0 function onCreate() calls = calls + 1 while true do end end "
                     "function onTick() calls = calls + 1 end",
                     "onCreate"},
        runaway_case{"InACallback",
                     "calls = 0 function onCustomCommand() calls = calls + 1 while true do end end "
                     "function onTick() calls = calls + 1 end",
                     "onCustomCommand"},
        // Built-ins whose single call is long: each call stays under its own cap, and the calls
        // between two hook runs would take minutes without the watch the built-ins ask.
        runaway_case{"LongLiteralPatterns",
                     "calls = 0 s = string.rep('a', 4000) p = string.rep('a', 3998) .. '.b' "
                     "function onTick() calls = calls + 1 while true do s:match(p) s:match(p) end end",
                     "onTick"},
        runaway_case{"UpperOfLargeStrings",
                     "calls = 0 s = string.rep('a', 4 * 1024 * 1024) "
                     "function onTick() calls = calls + 1 while true do local u = s:upper() end end",
                     "onTick"},
        runaway_case{"InsertAtTheFrontOfLargeTables",
                     "calls = 0 t = {} for i = 1, 1000000 do t[i] = i end "
                     "function onTick() calls = calls + 1 while true do table.insert(t, 1, 0) "
                     "table.remove(t, 1) end end",
                     "onTick"},
        runaway_case{"SortWithACFunctionComparator",
                     "calls = 0 t = {} for i = 1, 1000000 do t[i] = i * 7919 % 1000003 end "
                     "function onTick() calls = calls + 1 while true do table.sort(t, math.ult) end end",
                     "onTick"},
        runaway_case{"SortOfLongZeroStrings",
                     "calls = 0 z = string.rep('\\0', 4 * 1024 * 1024) t = {} for i = 1, 64 do t[i] = z end "
                     "function onTick() calls = calls + 1 while true do table.sort(t) end end",
                     "onTick"},
        runaway_case{"GsubWithACFunction",
                     "calls = 0 s = string.rep('a', 1000000) "
                     "function onTick() calls = calls + 1 while true do s:gsub('.', string.upper) end end",
                     "onTick"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AddonScriptMemory, AnAllocationPastTheCapFailsAsALuaError)
{
    // The text only defines the function, so it loads well within the cap. The 80 MiB are asked
    // for when onTick runs, which makes this a tick error.
    host_fixture fixture("function onTick() big = string.rep(\"x\", 80 * 1024 * 1024) end");
    ASSERT_TRUE(fixture.ran);
    addon_chat chat;
    fixture.host.on_tick(&chat, nullptr, 1);
    EXPECT_EQ(fixture.host.error_state, addon_error_tick);
    // rfind with position 0 can match only at the start, so this checks a prefix. Lua's memory
    // error carries no chunk position.
    EXPECT_EQ(fixture.first_error().rfind("not enough memory", 0), 0u) << fixture.first_error();
    // The refused request must not be counted as used.
    EXPECT_LE(fixture.host.state_bytes(), addon_limits::state_bytes);
}

} // namespace
