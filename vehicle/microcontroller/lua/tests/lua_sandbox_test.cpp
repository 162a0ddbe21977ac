/*
 * Runs short Lua scripts in sandboxed states and checks what each limit does when it is hit: which
 * error ends the call, how much memory stays accounted for and whether the state still runs. A
 * test opens a host, which creates the state and registers the libraries, then runs scripts and
 * reads the result from a global, the stack or the host's last error. The pattern bounds are also
 * checked directly, by comparing the computed number with its limit. The turn-taking of scripts
 * runs on a fake clock, so its figures do not depend on the machine.
 */
#include "vehicle/microcontroller/lua/tests/lua_test_host.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace
{

// The last two checks reach string.dump by both routes: through the global table and through a
// string value, whose methods come from the string metatable. Removing it from only one of them
// would leave the other usable.
TEST(LuaSandbox, OnlyTheAllowedGlobalsExist)
{
    lua_test_host host;
    ASSERT_TRUE(host.open());
    const char* absent[] = {"print",  "load",    "loadstring", "dofile", "loadfile",       "require",
                            "pcall",  "xpcall",  "error",      "assert", "getmetatable",   "setmetatable",
                            "rawget", "rawset",  "rawequal",   "rawlen", "collectgarbage", "select",
                            "os",     "io",      "coroutine",  "utf8",   "package",        "debug",
                            "_G",     "_VERSION"};
    for (const char* name : absent)
        EXPECT_EQ(host.global_text(name), "nil") << name;
    const char* present[] = {"ipairs", "next", "pairs", "tonumber", "tostring",
                             "type",   "math", "table", "string"};
    for (const char* name : present)
        EXPECT_NE(host.global_text(name), "nil") << name;
    ASSERT_TRUE(host.run_script(vx_string("dump = string.dump method = ('x').dump")));
    EXPECT_EQ(host.global_text("dump"), "nil");
    EXPECT_EQ(host.global_text("method"), "nil");
}

TEST(LuaSandbox, GlobalsSetBeforeOpeningStay)
{
    // Sets its own global before it opens the libraries, so the test fails if opening them clears
    // or replaces the global table.
    struct early_host final : c_lua_script
    {
        bool open()
        {
            set_state(lua_sandbox_state::create(nullptr));
            return register_api_protected();
        }
        void register_api() override
        {
            lua_pushinteger(state(), 4);
            lua_setglobal(state(), "mine");
            lua_sandbox_open_libraries(state());
        }
    } host;
    ASSERT_TRUE(host.open());
    ASSERT_TRUE(host.run_script(vx_string("assert_ok = mine == 4 and print == nil")));
    lua_getglobal(host.state(), "assert_ok");
    EXPECT_TRUE(lua_toboolean(host.state(), -1));
}

TEST(LuaSandbox, MemoryCaps)
{
    // Declared before the hosts and so destroyed after them, because a pool must outlive its
    // states. Two states at their 2 MiB cap would need 4 MiB, more than the total of 3 MiB, so
    // both limits can be reached.
    lua_memory_pool pool(3u * 1024u * 1024u, 2u * 1024u * 1024u);
    lua_test_host first;
    ASSERT_TRUE(first.open(&pool));
    // The table is a global, so it stays reachable after the failed call and the state remains
    // nearly full. The second half of the test relies on that.
    EXPECT_FALSE(first.run_script(vx_string("t = {} for i = 1, 1e8 do t[i] = i end")));
    EXPECT_EQ(first.last_error(), "not enough memory");
    EXPECT_LE(first.state_bytes(), 2u * 1024u * 1024u);
    // Growing strings hit the same cap.
    EXPECT_FALSE(first.run_script(vx_string("s = string.rep('ab', 2e6)")));
    EXPECT_NE(first.last_error().find("not enough memory"), std::string::npos) << first.last_error();
    // Either the loop or the concatenation may run out first, so only the failure is checked.
    EXPECT_FALSE(first.run_script(
        vx_string("u = {} for i = 1, 2e5 do u[i] = 'x' .. i end s = table.concat(u, '----')")));

    // The first state keeps about 2 MiB of the 3: the second fills the rest and stops there.
    lua_test_host second;
    ASSERT_TRUE(second.open(&pool));
    EXPECT_FALSE(second.run_script(vx_string("t = {} for i = 1, 1e8 do t[i] = i end")));
    EXPECT_EQ(second.last_error(), "not enough memory");
    EXPECT_LE(pool.used(), pool.total_cap());
    // Staying strictly below the state's own cap shows that the pool's total stopped the second
    // state.
    EXPECT_LT(second.state_bytes(), 2u * 1024u * 1024u);

    // Both states still run; closing gives their memory back.
    EXPECT_TRUE(first.run_script(vx_string("t = nil")));
    // Both states must be closed before the pool is read: only then does a used count of zero
    // prove that each reserved byte was released, including those of the calls that failed.
    first.close();
    second.close();
    EXPECT_EQ(pool.used(), 0u);
}

TEST(LuaSandbox, TinyCapsFailCleanly)
{
    for (std::size_t cap : {std::size_t{1024}, std::size_t{4096}, std::size_t{8192}})
    {
        lua_memory_pool pool(cap, cap);
        lua_test_host host;
        // Either the state cannot be made or registration fails inside its protected call.
        EXPECT_FALSE(host.open(&pool)) << cap;
        // Closing drops whatever a half-made state still holds, so the next line also checks the
        // accounting of a failed open.
        host.close();
        EXPECT_EQ(pool.used(), 0u) << cap;
    }
    // With no bytes to give, the first allocation already fails and create returns an empty state,
    // which converts to false.
    lua_memory_pool full(0, 0);
    EXPECT_FALSE(lua_sandbox_state::create(&full));
}

struct cost_case
{
    std::size_t length;
    const char* pattern;
    bool admitted;
};

TEST(LuaSandbox, PatternCostBound)
{
    // With n = 4096, '(%d+)%.(%d+)' has no overlapping item, but every start may pay the scan:
    // 4097 * 4097 = 16,785,409, under 20,000,000. At 65536 the square is over four billion, while
    // the '^' form costs only 65537. In '.-.-b' both items overlap what follows, which gives at
    // least 4097 cubed. For the 'a?' chain on 64 bytes, nineteen doublings already pass the limit:
    // 65 * 2^19 = 34,078,720. The malformed '[' is within the bound, so cost alone does not refuse
    // it.
    const cost_case cases[] = {
        {4096, ".-.-b", false},
        {4096, "%s+", true},
        {4096, "%S+", true},
        {4096, "(%d+)%.(%d+)", true},
        {4096, "a*b", true},
        {65536, "[^\n]+", true},
        {65536, "^(%d+)%.(%d+)", true},
        {65536, "(%d+)%.(%d+)", false},
        {4096, ".*.*", false},
        {4096, ".*", true},
        {4096, "[a-z]*[0-9]", true},
        {4096, "[a-z]*[a-z]x", false},
        {4096, "[a-z]*%d", true},
        {4096, "%a+[%a%d]", false},
        {64, "a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?aaaaaaaaaaaaaaaaaaaaaaaa", false},
        {4096, "%b()x", true},
        {65536, "%b()x", false},
        {4096, "[", true},
    };
    for (const cost_case& c : cases)
        EXPECT_EQ(lua_pattern_cost(c.length, c.pattern) <= lua_limits::pattern_cost, c.admitted)
            << c.pattern << " on " << c.length << ": " << lua_pattern_cost(c.length, c.pattern);
}

TEST(LuaSandbox, BacktrackingPatternsAreRefusedAtOnce)
{
    lua_test_host host;
    ASSERT_TRUE(host.open());
    const char* refused[] = {
        "return string.rep('a', 4096):find('.-.-b')",
        "return string.rep('a', 4096):match('.-.-b')",
        "for w in string.gmatch(string.rep('a', 4096), '.-.-b') do end",
        "return string.gsub(string.rep('a', 4096), '.-.-b', '')",
        "return string.rep('a', 64):find(string.rep('a?', 40) .. string.rep('a', 40))",
    };
    for (const char* script : refused)
    {
        // The subject holds no 'b', so really matching '.-.-b' would try about n^3 / 6 splits,
        // some eleven billion for 4096 bytes. Ending within a second shows that the refusal comes
        // before the matching.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(host.run_script(vx_string(script))) << script;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << script;
        EXPECT_EQ(host.last_error(), "1: pattern too complex for this string") << script;
    }
    // The number pattern sees 2001 bytes: 2002 * 2002 * 4 (three items plus one) = 16,032,016
    // steps, still under the limit. The last script passes true for a plain search, so '.-.-' is
    // ordinary text there and the pattern bound does not apply.
    const char* admitted[] = {
        "s = string.rep('a b  c', 700) r = s:gsub('%s+', ' ') assert_n = #r",
        "n = 0 for w in string.rep('ab ', 1365):gmatch('%S+') do n = n + 1 end",
        "a, b = (string.rep('1', 1000) .. '.' .. string.rep('2', 1000)):match('(%d+)%.(%d+)')",
        "i = string.find(string.rep('a', 4096), 'a.-.-b', 1, true)",
    };
    for (const char* script : admitted)
        EXPECT_TRUE(host.run_script(vx_string(script))) << script << ": " << host.last_error();
    EXPECT_EQ(host.global_text("n"), "1365");
    EXPECT_EQ(host.global_text("b").size(), 1000u);
}

struct steps_case
{
    std::size_t length;
    std::string pattern;
    bool admitted;
};

// Steps follow subject times pattern: a long literal pattern, or one with a balance or a back
// reference, costs as much as backtracking.
TEST(LuaSandbox, PatternStepsFollowSubjectTimesPattern)
{
    // The pattern of 4000 letters plus '.b' has 4002 items, so 4096 bytes cost 4097 * 4003 =
    // 16,400,291 steps and pass, while 8000 bytes cost 8001 * 4003 = 32,028,003 and do not. A back
    // reference counts as the subject's length, so '(a)%1' grows with the square of the subject:
    // about 16.8 million steps at 4096 bytes, over four billion at 65536.
    const steps_case cases[] = {
        {4096, "%s+", true},
        {1u << 20, "%s+", true},
        {4096, std::string(4000, 'a') + ".b", true},
        {8000, std::string(4000, 'a') + ".b", false},
        {65536, std::string(1000, 'a') + ".b", false},
        {4096, "(a)%1", true},
        {65536, "(a)%1", false},
        {65536, "(a)%1%1%1", false},
        {65536, "%b()%b()%b()", false},
        {2001, "(%d+)%.(%d+)", true},
        {4001, "(%d+)%.(%d+)", false},
    };
    for (const steps_case& c : cases)
        EXPECT_EQ(lua_pattern_steps(c.length, c.pattern) <= lua_limits::pattern_steps, c.admitted)
            << c.pattern.substr(0, 20) << " on " << c.length << ": "
            << lua_pattern_steps(c.length, c.pattern);
}

// Built-ins the library implements with costs above their bytes give the library's results.
TEST(LuaSandbox, ReplacedBuiltinsKeepTheLibrarysResults)
{
    lua_test_host host;
    ASSERT_TRUE(host.open());
    // Each check leaves one boolean on the stack. The long repeat must have 1000 * 3 + 999 * 2 =
    // 4998 bytes, since the separator goes only between pieces. An empty pattern matches at 4,
    // just past the end of 'abc', but not at 10. The sort with zero bytes needs a comparison that
    // goes on after a zero: 'a\0a' comes before 'a\0b'.
    const char* checks[] = {
        "return string.rep('ab', 3) == 'ababab'",
        "return string.rep('ab', 3, ',') == 'ab,ab,ab'",
        "return string.rep('', 3, ',') == ',,'",
        "return string.rep('x', 1) == 'x' and string.rep('x', 0) == '' and string.rep('x', -2) == ''",
        "return #string.rep('abc', 1000, '--') == 4998 and string.rep('abc', 1000, '--'):sub(-8) == "
        "'abc--abc'",
        "return #string.rep('a', 100000) == 100000",
        "return select == nil and table.concat({1, 'b', 3}, ', ') == '1, b, 3'",
        "return table.concat({'a', 'b', 'c'}, '', 2) == 'bc' and table.concat({'a', 'b', 'c'}, '-', 2, 1) == "
        "''",
        "return table.concat({}) == '' and table.concat({'a', 'b'}, '-', 1, 2) == 'a-b'",
        "return ('hello world'):find('o w') == 5 and select == nil",
        "local a, b = ('hello world'):find('o w') return a == 5 and b == 7",
        "local a, b = ('a.b.c'):find('.', 3, true) return a == 4 and b == 4",
        "return ('abc'):find('', 10) == nil and ('abc'):find('', 4) == 4 and ('abc'):find('c', -1) == 3",
        "return ('abc'):find('x') == nil and ('abc'):find('b', -100) == 2",
        "local t = {'b', 'a\\0b', 'a', 'a\\0a', ''} table.sort(t) return table.concat(t, '|') == "
        "'|a|a\\0a|a\\0b|b'",
        "local t = {3, 1, 2} table.sort(t, function(x, y) return x > y end) return table.concat(t) == '321'",
        "local r, n = ('abc'):gsub('%w', function(c) return c:upper() end) return r == 'ABC' and n == 3",
    };
    for (const char* check : checks)
    {
        ASSERT_TRUE(host.run_script(vx_string(check))) << check << ": " << host.last_error();
        EXPECT_TRUE(lua_toboolean(host.state(), -1)) << check;
        // Clears the result, so that the next check cannot read this one's value.
        lua_settop(host.state(), 0);
    }
    // The return makes the last script a tail call, which carries no call name, so Lua looks the
    // function up among its loaded modules to write 'string.sub'. That name appears only if the
    // string library is registered there.
    const char* errors[][2] = {
        {"table.concat({1, {}, 3})", "invalid value (at index 2) in table for 'concat'"},
        {"table.sort({3, 'a', 1})", "attempt to compare"},
        {"string.rep('x', 1e18)", "not enough memory"},
        {"return ('x'):sub({})", "string.sub"},
    };
    for (const auto& error : errors)
    {
        EXPECT_FALSE(host.run_script(vx_string(error[0]))) << error[0];
        EXPECT_NE(host.last_error().find(error[1]), std::string::npos)
            << error[0] << ": " << host.last_error();
    }
}

// A host whose watch says "over" once a number of asks have passed.
struct watched_host final : c_lua_script
{
    // Works as a switch that the test sets: above zero each ask passes, at zero or below each ask
    // reports the call as over. Asking does not change it. It starts at zero, so the libraries are
    // opened with the watch already over.
    int asks_left = 0;
    bool open()
    {
        // Both limits are far above what the scripts need, so a call that fails was stopped by the
        // watch and not by a memory or string cap. The string limit is set before the state moves
        // into the host and travels with it.
        lua_sandbox_state made = lua_sandbox_state::create(nullptr, 256u * 1024u * 1024u);
        made.set_string_limit(64u * 1024u * 1024u);
        set_state(std::move(made));
        return register_api_protected();
    }
    void register_api() override { lua_sandbox_open_libraries(state()); }
    [[nodiscard]] bool call_over_limit() const override { return asks_left <= 0; }
    [[noreturn]] void raise_time_limit(lua_State* lua) override
    {
        // luaL_error leaves through Lua's error handling but is declared to return int; the abort
        // after it keeps the promise of [[noreturn]].
        luaL_error(lua, "watch stopped it");
        std::abort();
    }
};

// Each C loop asks the watch: with a watch that is over at once, each call ends with its error
// (a call that touched few bytes does not ask, so the small call runs).
TEST(LuaSandbox, LongBuiltinCallsAskTheTimeWatch)
{
    watched_host host;
    ASSERT_TRUE(host.open());
    // The setup makes strings well over the 16 KiB from which a call asks, so the watch has to be
    // quiet here.
    host.asks_left = 1000000;
    ASSERT_TRUE(host.run_script(vx_string("s = string.rep('a', 1e6) t = {} for i = 1, 100000 do t[i] = i end "
                                          "z = string.rep('\\0', 1e5) zs = {z, z, z}")));
    host.asks_left = 0;
    // The sizes keep other limits out of the way. '^a*b' on a million bytes is anchored and costs
    // about three million steps, so it is admitted and must be stopped while running; without the
    // '^' it would be refused beforehand. math.ult as comparator runs no Lua instructions that a
    // count hook could see. zs has only three elements, so its sort has to count the bytes it
    // compares.
    const char* stopped[] = {
        "local u = s:upper()",
        "local r = string.rep('ab', 1e5)",
        "local c = table.concat(t, ',')",
        "table.sort(t, function(a, b) return a > b end)",
        "table.sort(t, math.ult)",
        "table.sort(zs)",
        "table.insert(t, 1, 0)",
        "local r = s:gsub('a', string.upper)",
        "local i = s:find('b', 1, true)",
        "local i = s:match('^a*b')",
        "for w in s:gmatch('a+') do end",
    };
    for (const char* script : stopped)
    {
        EXPECT_FALSE(host.run_script(vx_string(script))) << script;
        const std::string error =
            host.errors().empty() ? "" : std::string(host.errors().at(host.errors().size() - 1).view());
        // Looking for the watch's own text tells this stop from a pattern refusal or a memory
        // error, which would also make the script fail.
        EXPECT_NE(error.find("watch stopped it"), std::string::npos) << script << ": " << error;
    }
    // The watch is still over here; these calls pass because they touch too few bytes to ask.
    EXPECT_TRUE(host.run_script(vx_string("local u = ('abc'):upper() local r = string.rep('a', 10)")));
}

TEST(LuaSandbox, CLoopsOfHugeCountsEndAtOnce)
{
    lua_test_host host;
    ASSERT_TRUE(host.open());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(host.run_script(vx_string("e = string.rep('', 1e15) e2 = string.rep('', 1e15, '')")));
    EXPECT_EQ(host.global_text("e"), "");
    // The table is empty, so the refusal must come from the size of the range, before the copying
    // starts.
    EXPECT_FALSE(host.run_script(vx_string("table.move({}, 1, 1e15, 1, {})")));
    EXPECT_EQ(host.last_error(), "1: too many elements to move");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // Small moves, inserts and removes work as usual.
    EXPECT_TRUE(host.run_script(vx_string("u = {1, 2, 3} table.insert(u, 1, 0) table.remove(u, 2) "
                                          "table.move(u, 1, 3, 2) s = table.concat(u, ',')")));
    // The list goes from 1,2,3 to 0,1,2,3 by the insert and to 0,2,3 by the remove. Moving 1..3 to
    // 2..4 overlaps itself and has to copy from the end, giving 0,0,2,3; copying from the front
    // would repeat the 0.
    EXPECT_EQ(host.global_text("s"), "0,0,2,3");
}

struct string_cap_case
{
    const char* name;
    const char* script;
};

// No way of making a string reaches past the cap: each fails as memory does, and the state runs on.
TEST(LuaSandbox, NoStringLongerThanTheCap)
{
    lua_test_host host;
    // 64 MiB of memory leaves ample room, so the failures below come from the 1 MiB string cap.
    ASSERT_TRUE(host.open(nullptr, 64u * 1024u * 1024u));
    ASSERT_TRUE(host.run_script(vx_string("half = string.rep('a\\0', 256 * 1024) t = {half, half, 'x'}")));
    // half has 262,144 * 2 = 524,288 bytes, so two of them reach the cap exactly and one more byte
    // passes it. The loop succeeds in its first round and fails in the second, at 1.5 MiB. The
    // gsub turns each 'a' into four: 262,144 * 5 = 1,310,720 bytes.
    const string_cap_case refused[] = {
        {"rep", "r = string.rep('a', 1024 * 1024 + 1)"},
        {"concat_operator", "r = half .. half .. 'x'"},
        {"concat_in_a_loop", "local x = half for i = 1, 3 do x = x .. half end r = x"},
        {"table_concat", "r = table.concat(t)"},
        {"gsub_growth", "r = half:gsub('a', 'aaaa')"},
        {"upper_of_joined", "r = (half .. half):upper() .. 'y'"},
        {"format", "r = string.format('%s%s%s', half, half, 'z')"},
    };
    for (const string_cap_case& c : refused)
    {
        // Clearing r lets the check below show that the failed script assigned nothing. It also
        // shows that the state still runs after the previous failure.
        ASSERT_TRUE(host.run_script(vx_string("r = nil")));
        EXPECT_FALSE(host.run_script(vx_string(c.script))) << c.name;
        EXPECT_NE(host.last_error().find("not enough memory"), std::string::npos)
            << c.name << ": " << host.last_error();
        EXPECT_TRUE(host.global_text("r") == "nil") << c.name;
    }
    // At the cap itself a string is made, and compares and joins as usual.
    EXPECT_TRUE(host.run_script(vx_string("r = half .. half ok = r > half and #r == 1024 * 1024")));
    EXPECT_EQ(host.global_text("ok"), "true");
}

// Making a large string tightens the count hook of that state only, and keeps its function and
// mask; an add-on can be given a larger cap.
TEST(LuaSandbox, ALargeStringBringsTheWatchCloser)
{
    lua_test_host host;
    lua_test_host other;
    ASSERT_TRUE(host.open());
    ASSERT_TRUE(other.open());
    // A lambda without captures converts to a plain function pointer, which can be compared with
    // what lua_gethook returns.
    const lua_Hook hook = [](lua_State*, lua_Debug*) {};
    lua_sethook(host.state(), hook, LUA_MASKCOUNT | LUA_MASKRET, lua_limits::hook_instruction_count);
    lua_sethook(other.state(), hook, LUA_MASKCOUNT, lua_limits::hook_instruction_count);
    ASSERT_TRUE(host.run_script(vx_string("small = string.rep('a', 1000)")));
    EXPECT_EQ(lua_gethookcount(host.state()), lua_limits::hook_instruction_count);
    // This is 65,537 bytes, one more than large_string_bytes.
    ASSERT_TRUE(host.run_script(vx_string("large = string.rep('a', 64 * 1024 + 1)")));
    EXPECT_EQ(lua_gethookcount(host.state()), lua_limits::large_string_hook_count);
    EXPECT_EQ(lua_gethook(host.state()), hook);
    // lua_sethook replaces function, mask and count together, so whoever changes the count has to
    // pass the other two on.
    EXPECT_EQ(lua_gethookmask(host.state()), LUA_MASKCOUNT | LUA_MASKRET);
    EXPECT_EQ(lua_gethookcount(other.state()), lua_limits::hook_instruction_count);

    lua_sandbox_state wide = lua_sandbox_state::create(nullptr, 64u * 1024u * 1024u);
    ASSERT_TRUE(wide);
    wide.set_string_limit(4u * 1024u * 1024u);
    lua_State* lua = wide.get();
    // Opens only Lua's own string library, without the guarded replacements, so the limit checked
    // below has to hold for the plain string.rep too.
    luaL_requiref(lua, LUA_STRLIBNAME, luaopen_string, 1);
    // A chunk that does not load gives -1, which is no Lua status, so a syntax error cannot pass
    // for the expected LUA_ERRMEM. Clearing the stack also drops the error message.
    const auto run = [lua](const char* chunk)
    {
        const int status = luaL_loadstring(lua, chunk) != LUA_OK ? -1 : lua_pcall(lua, 0, 0, 0);
        lua_settop(lua, 0);
        return status;
    };
    EXPECT_EQ(run("local s = string.rep('a', 4 * 1024 * 1024)"), LUA_OK);
    EXPECT_EQ(run("local s = string.rep('a', 4 * 1024 * 1024 + 1)"), LUA_ERRMEM);
}

// Ten scripts of 3 ms each on a fake clock.
struct budget_world
{
    // Declared before the budget, whose clock reads it through this; the object therefore has to
    // stay where it was built.
    std::uint64_t now = 0;
    lua_call_budget budget{5000, [this] { return now; }};
    std::vector<std::uint32_t> slots;
    std::uint64_t cost_us = 3000;
    std::vector<std::vector<bool>> ran; // per tick, per script
    std::vector<std::uint64_t> spent;

    budget_world()
    {
        for (int i = 0; i < 10; ++i)
            slots.push_back(budget.join());
    }

    void tick()
    {
        budget.begin_tick();
        std::vector<bool> ran_now(slots.size(), false);
        for (std::size_t i = 0; i < slots.size(); ++i)
        {
            // The order matters: may_call counts each refusal, so it is asked only for a script
            // whose turn it is. Otherwise scripts that merely wait would count as postponed by the
            // safety net.
            if (!budget.takes_turn(slots[i]) || !budget.may_call())
                continue;
            const std::uint64_t start = budget.now_us();
            // Moving the clock stands for the script's run, so the time added is exactly cost_us.
            now += cost_us;
            budget.add_spent(budget.now_us() - start);
            ran_now[i] = true;
        }
        ran.push_back(ran_now);
        spent.push_back(budget.spent_this_tick_us());
    }
};

TEST(LuaSandbox, ScriptsTakeTurnsWhileOverBudget)
{
    budget_world world;
    EXPECT_EQ(world.budget.call_limit_us(), 5000u);
    for (int t = 0; t < 60; ++t)
        world.tick();
    // The demand is 10 * 3000 = 30,000 us a tick against a budget of 5000, so k = 6.
    EXPECT_EQ(world.budget.stride(), 6u);
    // The net closes at 10,000 us but does not cut a call already admitted. After three calls 9000
    // are spent, so a fourth still runs and ends at 12,000, within the 15,000 allowed here.
    for (std::uint64_t spent : world.spent)
        EXPECT_LE(spent, 3u * world.budget.budget_us());
    // While the stride is still 1 all ten scripts try in one tick; four run and the other six are
    // refused.
    EXPECT_GT(world.budget.net_skips(), 0u);
    // From tick 20 on, every script runs at least once in any 6 consecutive ticks.
    for (std::size_t from = 20; from + 6 <= world.ran.size(); ++from)
    {
        for (std::size_t script = 0; script < 10; ++script)
        {
            bool any = false;
            for (std::size_t t = from; t < from + 6; ++t)
                any = any || world.ran[t][script];
            EXPECT_TRUE(any) << "script " << script << " ticks " << from;
        }
    }
    // Fast scripts: back to every tick.
    world.cost_us = 100;
    // Demand falls to 10 * 100 = 1000 us, below the budget. Thirty ticks are well over the eight
    // that are averaged, so the slow ticks have left the average by the end.
    for (int t = 0; t < 30; ++t)
        world.tick();
    EXPECT_EQ(world.budget.stride(), 1u);
    for (bool ran : world.ran.back())
        EXPECT_TRUE(ran);
}

TEST(LuaSandbox, CallLimitIsTheSmallerOfBudgetAndOneSecond)
{
    // The limit is min(budget, 1,000,000 us): 5000 stays as it is, while 5,000,000 is cut to the
    // per-call limit.
    EXPECT_EQ(lua_call_budget(5000).call_limit_us(), 5000u);
    EXPECT_EQ(lua_call_budget(5'000'000).call_limit_us(), lua_limits::call_limit_us);
}

} // namespace
