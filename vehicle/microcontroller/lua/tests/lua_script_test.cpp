/*
 * Runs Lua chunks and calls of global functions through lua_test_host and checks results, kept
 * errors and stack height. Each host test builds its own host, and apart from one close before it,
 * open() comes first, since it creates the state that run_script, call_global and global_text work
 * on. Scripts leave their outcome in a global, which global_text reads back as text. Failures come
 * back as false, with the shortened message in the host's error list. The shortening itself is
 * tested without a state.
 */
#include "vehicle/microcontroller/lua/tests/lua_test_host.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(LuaScriptHost, CloseWithoutStateAndTwiceIsHarmless)
{
    lua_test_host host;
    // Closing comes before the first open here, so close() has to cope with a host that has no
    // state yet.
    host.close();
    ASSERT_TRUE(host.open());
    host.close();
    host.close();
    EXPECT_EQ(host.state(), nullptr);
    // Calls without a state do nothing and succeed.
    EXPECT_TRUE(host.call_global("onTick", {}));
}

TEST(LuaScriptHost, EmptyTextRuns)
{
    lua_test_host host;
    ASSERT_TRUE(host.open());
    EXPECT_TRUE(host.run_script(vx_string("")));
    EXPECT_TRUE(host.errors().empty());
}

struct shorten_case
{
    const char* message;
    const char* kept;
};

// With fewer than two colons the message stays whole. In "a:b:c" the second-to-last colon is the
// first one, leaving "b:c"; in "::x" it is the leading one, leaving ":x". For a Lua error this
// drops the chunk name and keeps line number and text.
TEST(LuaScriptHost, ErrorsAreCutAfterTheSecondToLastColon)
{
    const shorten_case cases[] = {
        {"a:b:c", "b:c"},
        {"no colon", "no colon"},
        {"one: colon", "one: colon"},
        {":leading", ":leading"},
        {"::x", ":x"},
        {"[string \"x = \"]:12: unexpected symbol", "12: unexpected symbol"},
        {"", ""},
    };
    for (const shorten_case& c : cases)
        EXPECT_EQ(c_lua_script::shorten_error(c.message).view(), c.kept) << c.message;
}

TEST(LuaScriptHost, KeepsTheElevenMostRecentErrors)
{
    lua_test_host host;
    ASSERT_TRUE(host.open());
    // Failure i stops at line i.
    for (int i = 1; i <= 12; ++i)
    {
        // Putting i - 1 newlines before the statement moves it to line i, so the message starts
        // with i and tells which failure it came from.
        const std::string script = std::string(static_cast<std::size_t>(i - 1), '\n') + "x = nil + 1";
        EXPECT_FALSE(host.run_script(vx_string(script.c_str())));
    }
    ASSERT_EQ(host.errors().size(), 11u);
    EXPECT_EQ(host.errors().at(0).view(), "2: attempt to perform arithmetic on a nil value");
    EXPECT_EQ(host.errors().at(10).view(), "12: attempt to perform arithmetic on a nil value");
}

TEST(LuaScriptHost, ResultsOfTheChunkStayAndCallsGoOn)
{
    lua_test_host host;
    ASSERT_TRUE(host.open());
    ASSERT_TRUE(host.run_script(vx_string("n = 0 function bump(a) n = n + a end return 1, 2, 3")));
    // The chunk's 1, 2, 3 are left on the stack, so later calls must work above values that are
    // already there.
    EXPECT_EQ(lua_gettop(host.state()), 3);
    script_value_list arguments;
    arguments.push_back(script_value::of_integer(5));
    EXPECT_TRUE(host.call_global("bump", arguments));
    EXPECT_TRUE(host.call_global("bump", arguments));
    // Two calls add 5 each to 0. The text is "10" and not "10.0" because the argument arrives as a
    // Lua integer.
    EXPECT_EQ(host.global_text("n"), "10");
    // A missing global and a global that is no function are no error.
    EXPECT_TRUE(host.call_global("missing", {}));
    EXPECT_TRUE(host.call_global("n", {}));
}

TEST(LuaScriptHost, CallArgumentsArriveByKind)
{
    lua_test_host host;
    ASSERT_TRUE(host.open());
    ASSERT_TRUE(host.run_script(vx_string(
        "function f(a, b, c, d, e, m) seen = math.type(a) .. ' ' .. math.type(b) .. ' ' .. c .. ' ' .. "
        "tostring(d) .. ' ' .. e .. ' ' .. #m .. ' ' .. m[16] end")));
    script_value_list arguments;
    arguments.push_back(script_value::of_number(1.5));
    arguments.push_back(script_value::of_integer(7));
    arguments.push_back(script_value::of_text(vx_string("t")));
    arguments.push_back(script_value::of_boolean(true));
    // This kind is filled by hand: the value sits in its own field, integer_b, and must match the
    // kind set beside it.
    script_value second;
    second.kind = e_script_value_kind::integer_b;
    second.integer_b = 9;
    arguments.push_back(second);
    script_value matrix;
    matrix.kind = e_script_value_kind::matrix;
    // C++ index 15 is Lua index 16, so m[16] reads this element; "4.0" shows that it arrives as a
    // float.
    matrix.matrix[15] = 4.0f;
    arguments.push_back(matrix);
    ASSERT_TRUE(host.call_global("f", arguments));
    EXPECT_EQ(host.global_text("seen"), "float integer t true 9 16 4.0");
}

TEST(LuaScriptHost, FailedCallKeepsItsMessageOnTheStack)
{
    lua_test_host host;
    ASSERT_TRUE(host.open());
    ASSERT_TRUE(host.run_script(vx_string("function f()\n local x = nil + 1\nend")));
    // Taken after the chunk has run and before the call, so the difference below is due to
    // call_global alone: one message left on top.
    const int top = lua_gettop(host.state());
    EXPECT_FALSE(host.call_global("f", {}));
    EXPECT_EQ(lua_gettop(host.state()), top + 1);
    EXPECT_EQ(host.last_error(), "2: attempt to perform arithmetic on a nil value");
}

TEST(LuaScriptHost, PrecompiledChunkIsRefused)
{
    // Bytecode made in a plain state of the test.
    lua_State* plain = luaL_newstate();
    // Loading compiles the chunk without running it, so what gets dumped is the function that
    // would set ran.
    ASSERT_EQ(luaL_loadstring(plain, "ran = true"), LUA_OK);
    std::string bytecode;
    lua_dump(
        plain,
        [](lua_State*, const void* p, std::size_t n, void* out)
        {
            // lua_dump may hand over the bytecode in several pieces, so each is appended;
            // returning 0 tells it to go on.
            static_cast<std::string*>(out)->append(static_cast<const char*>(p), n);
            return 0;
        },
        &bytecode, 0);
    lua_close(plain);

    lua_test_host host;
    ASSERT_TRUE(host.open());
    // The text holds no NUL before the signature's end; loading refuses it as binary.
    EXPECT_FALSE(host.run_script(vx_string(bytecode.substr(0, 4).c_str())));
    EXPECT_NE(host.last_error().find("binary chunk"), std::string::npos) << host.last_error();
    // The whole bytecode goes in as a std::string, whose length counts embedded NULs, unlike the C
    // string above.
    EXPECT_EQ(lua_sandbox_load_text(host.state(), bytecode, "chunk"), LUA_ERRSYNTAX);
    // The global is still unset, which shows that neither attempt ran the chunk.
    EXPECT_EQ(host.global_text("ran"), "nil");
}

} // namespace
