// The add-on time budget: an add-on over its share of the world's budget while the add-ons together
// are over it is warned, then stopped with one console line and a chat line to the admins; the
// others keep ticking.

#include "scripting/playlist_script_list.h"
#include "scripting/tests/addon_test_support.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

namespace
{

std::uint64_t budget_now_us = 0;

// spend(ms): the fake clock moves on as if the script had run that long.
int budget_test_spend(lua_State* state)
{
    budget_now_us += static_cast<std::uint64_t>(luaL_checknumber(state, 1) * 1000.0);
    return 0;
}

// The joined admin 2 and the joined player 5; chat events recorded per peer.
class budget_session final : public script_chat_sink
{
public:
    void send_chat(std::string_view, std::string_view) override {}
    [[nodiscard]] std::uint32_t peer_count() const override { return 2; }
    [[nodiscard]] script_peer peer_at(std::uint32_t index) const override
    {
        script_peer peer;
        peer.peer_id = index == 0 ? 2 : 5;
        peer.is_admin = index == 0;
        peer.is_joined = true;
        return peer;
    }
    void send_events(std::uint16_t peer_id, const script_event_maker& make) override
    {
        c_server_to_client_event_list events;
        make(events);
        (peer_id == 2 ? admin_events : player_events) += events.size();
    }

    std::size_t admin_events = 0;
    std::size_t player_events = 0;
};

class AddonScriptBudget : public addon_folder_fixture
{
};

TEST_F(AddonScriptBudget, AnAddonOverItsShareIsWarnedThenStoppedWhileTheOthersTick)
{
    // 40 ms of the thread's time a tick is far over any share, though its work is small.
    put(user("data/missions/hog/script.lua"), "ticks = 0 function onTick() ticks = ticks + 1 spend(40) end");
    put(user("data/missions/light/script.lua"),
        "ticks = 0 function onTick() ticks = ticks + 1 spend(0.5) end");
    playlist_script_list list;
    for (const char* path : {"data/missions/hog", "data/missions/light"})
    {
        playlist_script& script = *list.scripts.push_back(vx_make_owned<playlist_script>());
        script.path = vx_string(path);
        script.store = 4;
    }
    budget_session session;
    const addon_script_context context{lock, nullptr, nullptr, &log, &session};
    list.start_all(context, true, vx_string("autosave_server"));
    for (const vx_owned_ptr<playlist_script>& script : list.scripts)
        lua_register(script->host.state(), "spend", budget_test_spend);
    budget_now_us = 0;
    list.budget_clock = [] { return budget_now_us; };

    c_playlist_lua_script& hog = list.scripts.at(0)->host;
    int ticks = 0;
    while (!hog.has_run_away() && ticks < 200)
    {
        list.tick_scripts(context, 1);
        ++ticks;
    }
    ASSERT_TRUE(hog.has_run_away());
    // Two windows at most.
    EXPECT_LE(ticks, 2 * static_cast<int>(playlist_script_list::budget_window_ticks));
    for (int more = 0; more < 10; ++more)
        list.tick_scripts(context, 1);

    lua_State* light = list.scripts.at(1)->host.state();
    lua_getglobal(light, "ticks");
    EXPECT_EQ(lua_tointeger(light, -1), ticks + 10);
    lua_settop(light, 0);
    lua_getglobal(hog.state(), "ticks");
    EXPECT_EQ(lua_tointeger(hog.state(), -1), ticks);
    lua_settop(hog.state(), 0);

    ASSERT_EQ(console.lines.size(), 2u);
    EXPECT_NE(console.lines[0].find("[WARNING] Add-on \"data/missions/hog\": over its share"),
              std::string::npos)
        << console.lines[0];
    EXPECT_NE(console.lines[1].find("[ERROR] Add-on \"data/missions/hog\": stopped"), std::string::npos)
        << console.lines[1];
    EXPECT_EQ(session.admin_events, 1u);
    EXPECT_EQ(session.player_events, 0u);
    list.release();
}

TEST_F(AddonScriptBudget, AddonsWithinTheBudgetTogetherAreLeftAlone)
{
    // Each is far over an even share would be, but the two together stay within 8 ms a tick.
    put(user("data/missions/a/script.lua"), "function onTick() spend(7) end");
    put(user("data/missions/b/script.lua"), "function onTick() spend(0.5) end");
    playlist_script_list list;
    for (const char* path : {"data/missions/a", "data/missions/b"})
    {
        playlist_script& script = *list.scripts.push_back(vx_make_owned<playlist_script>());
        script.path = vx_string(path);
        script.store = 4;
    }
    budget_session session;
    const addon_script_context context{lock, nullptr, nullptr, &log, &session};
    list.start_all(context, true, vx_string("autosave_server"));
    for (const vx_owned_ptr<playlist_script>& script : list.scripts)
        lua_register(script->host.state(), "spend", budget_test_spend);
    budget_now_us = 0;
    list.budget_clock = [] { return budget_now_us; };
    for (int tick = 0; tick < 100; ++tick)
        list.tick_scripts(context, 1);
    EXPECT_FALSE(list.scripts.at(0)->host.has_run_away());
    EXPECT_TRUE(console.lines.empty());
    list.release();
}

struct budget_cost_case
{
    const char* name;
    const char* script;
    bool stopped;
};

// The share is counted in work: a loop is stopped on a clock that stands still, and a script that
// takes 12 ms a tick of a busy machine's time (1.5 times the budget) with little work is not.
TEST_F(AddonScriptBudget, TheShareCountsWorkAndTheTimeOnlyFarAboveIt)
{
    const budget_cost_case cases[] = {
        {"a loop of work", "function onTick() local x = 0 for i = 1, 600000 do x = x + i end end", true},
        {"a slow clock", "function onTick() spend(12) end", false},
    };
    for (const budget_cost_case& c : cases)
    {
        put(user("data/missions/cost/script.lua"), c.script);
        playlist_script_list list;
        playlist_script& script = *list.scripts.push_back(vx_make_owned<playlist_script>());
        script.path = vx_string("data/missions/cost");
        script.store = 4;
        budget_session session;
        const addon_script_context context{lock, nullptr, nullptr, &log, &session};
        list.start_all(context, true, vx_string("autosave_server"));
        lua_register(script.host.state(), "spend", budget_test_spend);
        budget_now_us = 0;
        list.budget_clock = [] { return budget_now_us; };
        for (int tick = 0; tick < 3 * static_cast<int>(playlist_script_list::budget_window_ticks); ++tick)
            list.tick_scripts(context, 1);
        EXPECT_EQ(script.host.has_run_away(), c.stopped) << c.name;
        list.release();
    }
}

} // namespace
