// Calls into an add-on that start calls into the same add-on (server.command, a despawn with its
// callback): the nested call keeps the outer call's clock, leaves its Lua stack as it was, and may
// not go deeper than the cap. Calls that add-ons start in each other are one chain whose work
// belongs to the add-on of the outermost call.

#include "scripting/c_playlist_lua_script.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

// The scripts ping() reaches: every one's onCustomCommand, as server.command fans out.
std::vector<c_playlist_lua_script*> ping_targets;

// Fan-outs open inside one another; like the script list, a fourth is not delivered.
int ping_depth = 0;

int addon_test_ping(lua_State*)
{
    if (ping_depth >= 3)
        return 0;
    ++ping_depth;
    const std::array<std::string_view, 1> words{std::string_view("ping")};
    for (c_playlist_lua_script* target : ping_targets)
        target->on_custom_command(vx_string("ping"), 0xFFFF, true, true, words);
    --ping_depth;
    return 0;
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

TEST(AddonScriptReentry, APingPongBetweenAddonsIsStoppedAsTheOuterAddonsLoop)
{
    // 48 add-ons that answer every command with another to all of them (about 113,000 calls in
    // all); the clock stands still, so only the chain's work can stop it.
    fake_now_us = 0;
    lua_memory_pool pool{addon_limits::pool_bytes, addon_limits::state_bytes};
    addon_call_chain chain;
    std::vector<std::unique_ptr<c_playlist_lua_script>> hosts;
    ping_targets.clear();
    for (int i = 0; i < 48; ++i)
    {
        auto& host = *hosts.emplace_back(std::make_unique<c_playlist_lua_script>([] { return fake_now_us; }));
        host.host.path = vx_string("data/missions/pong" + std::to_string(i));
        host.set_call_chain(&chain);
        ASSERT_TRUE(host.create_state(pool));
        lua_register(host.state(), "ping", addon_test_ping);
        ASSERT_TRUE(
            host.run_script(vx_string("calls = 0 function onCustomCommand() calls = calls + 1 ping() end")));
        ping_targets.push_back(&host);
    }
    const std::array<std::string_view, 1> words{std::string_view("go")};
    hosts[2]->on_custom_command(vx_string("go"), 0xFFFF, true, true, words);

    std::uint64_t calls = 0;
    for (auto& host : hosts)
    {
        lua_getglobal(host->state(), "calls");
        calls += static_cast<std::uint64_t>(lua_tointeger(host->state(), -1));
        lua_settop(host->state(), 0);
    }
    EXPECT_GT(calls, addon_limits::call_limit_work / addon_limits::call_work / 2);
    EXPECT_LE(calls, addon_limits::call_limit_work / addon_limits::call_work + 1);
    // The add-on that started the chain pays for it; the others are not to blame.
    EXPECT_TRUE(hosts[2]->has_run_away());
    ASSERT_FALSE(hosts[2]->errors().empty());
    EXPECT_NE(std::string(hosts[2]->errors().at(0).view()).find("max execution time exceeded (1000ms)"),
              std::string::npos)
        << hosts[2]->errors().at(0).view();
    for (int i : {0, 1, 3, 47})
    {
        EXPECT_FALSE(hosts[static_cast<std::size_t>(i)]->has_run_away()) << i;
        EXPECT_TRUE(hosts[static_cast<std::size_t>(i)]->errors().empty()) << i;
        EXPECT_EQ(hosts[static_cast<std::size_t>(i)]->error_state, addon_error_none) << i;
    }
    EXPECT_EQ(chain.depth, 0);
    // The next chain starts afresh: an honest command of another add-on runs.
    ASSERT_TRUE(hosts[5]->run_script(vx_string("function onCustomCommand(t) answered = t end")));
    hosts[5]->on_custom_command(vx_string("go"), 0xFFFF, true, true, words);
    lua_getglobal(hosts[5]->state(), "answered");
    EXPECT_STREQ(lua_tostring(hosts[5]->state(), -1), "go");
    ping_targets.clear();
}

} // namespace
