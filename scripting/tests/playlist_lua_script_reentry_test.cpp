// Calls into an add-on that start calls into the same add-on (server.command, a despawn with its
// callback): the nested call keeps the outer call's clock, leaves its Lua stack as it was, and may
// not go deeper than the cap.

#include "scripting/c_playlist_lua_script.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <array>
#include <cstring>
#include <string>
#include <string_view>

namespace
{

// The clock every host of this file reads; reenter() moves it on.
std::uint64_t fake_now_us = 0;
std::uint64_t reenter_cost_us = 0;

// reenter(text): runs the script's onCustomCommand with the text from inside the running call, as
// server.command does; returns whether its own arguments were still in place afterwards.
int addon_test_reenter(lua_State* state)
{
    std::size_t length = 0;
    const char* text = luaL_checklstring(state, 1, &length);
    const std::string copy(text, length);
    fake_now_us += reenter_cost_us;
    auto* script = static_cast<c_playlist_lua_script*>(lua_script_of(state));
    const std::array<std::string_view, 1> words{std::string_view(copy)};
    script->on_custom_command(vx_string(std::string_view(copy)), 0xFFFF, true, true, words);
    const bool intact = lua_gettop(state) == 1 && lua_type(state, 1) == LUA_TSTRING &&
                        std::string_view(lua_tostring(state, 1)) == copy;
    lua_pushboolean(state, intact ? 1 : 0);
    return 1;
}

class reentry_host
{
public:
    explicit reentry_host(const char* text) : host([] { return fake_now_us; })
    {
        fake_now_us = 0;
        reenter_cost_us = 0;
        host.host.path = vx_string("data/missions/reentry");
        if (host.create_state(pool))
        {
            lua_register(host.state(), "reenter", addon_test_reenter);
            ran = host.run_script(vx_string(text));
        }
    }

    std::string global(const char* name)
    {
        lua_State* state = host.state();
        lua_getglobal(state, name);
        std::string text = lua_isnil(state, -1) ? "nil" : std::string(luaL_tolstring(state, -1, nullptr));
        lua_settop(state, 0);
        return text;
    }

    void command(const char* text)
    {
        const std::array<std::string_view, 1> words{std::string_view(text)};
        host.on_custom_command(vx_string(text), 0xFFFF, true, true, words);
    }

    lua_memory_pool pool{addon_limits::pool_bytes, addon_limits::state_bytes};
    c_playlist_lua_script host;
    bool ran = false;
};

TEST(AddonScriptReentry, TheOuterCallKeepsItsLocalsAndItsCallersStack)
{
    reentry_host fixture(R"(
        checks = ''
        function onCustomCommand(text)
            local a, b, c = 11, 'kept', {7}
            if text ~= 'outer' then
                local x, y = 'inner', {1, 2, 3}
                return
            end
            for i = 1, 3 do
                local intact = reenter('inner ' .. i)
                local same = a == 11 and b == 'kept' and c[1] == 7 and text == 'outer'
                checks = checks .. (same and 'L' or 'l') .. (intact and 'S' or 's')
            end
        end)");
    ASSERT_TRUE(fixture.ran);
    fixture.command("outer");
    EXPECT_EQ(fixture.global("checks"), "LSLSLS");
    EXPECT_EQ(fixture.host.error_state, addon_error_none);
    EXPECT_FALSE(fixture.host.in_call());
}

TEST(AddonScriptReentry, NestedCallsAreChargedToTheOuterCall)
{
    // Each nested call costs 300 ms of the fake clock: a nested call that restarted the clock
    // would let the loop run to its end.
    reentry_host fixture(R"(
        loops = 0
        function onCustomCommand(text)
            if text ~= 'outer' then return end
            for i = 1, 100000 do
                loops = loops + 1
                reenter('inner')
            end
        end)");
    ASSERT_TRUE(fixture.ran);
    reenter_cost_us = 300'000;
    fixture.command("outer");
    EXPECT_TRUE(fixture.host.has_run_away());
    EXPECT_LT(std::stoi(fixture.global("loops")), 1000);
    ASSERT_FALSE(fixture.host.errors().empty());
    EXPECT_NE(std::string(fixture.host.errors().at(0).view()).find("max execution time exceeded (1000ms)"),
              std::string::npos)
        << fixture.host.errors().at(0).view();
}

TEST(AddonScriptReentry, DepthIsCappedAndTheCallsUnwindInOrder)
{
    reentry_host fixture(R"(
        depth = 0 deepest = 0 unwound = ''
        function onCustomCommand(text)
            depth = depth + 1
            if depth > deepest then deepest = depth end
            local mine = depth
            reenter('again')
            unwound = unwound .. mine
            depth = depth - 1
        end)");
    ASSERT_TRUE(fixture.ran);
    fixture.command("start");
    EXPECT_EQ(fixture.global("deepest"), std::to_string(addon_limits::max_call_depth));
    EXPECT_EQ(fixture.global("unwound"), "4321");
    EXPECT_EQ(fixture.global("depth"), "0");
    ASSERT_FALSE(fixture.host.errors().empty());
    EXPECT_EQ(fixture.host.errors().at(0).view(), "too many nested script calls");
    EXPECT_FALSE(fixture.host.has_run_away());
    // The next outer call starts afresh.
    fixture.command("start");
    EXPECT_EQ(fixture.global("unwound"), "43214321");
}

} // namespace
