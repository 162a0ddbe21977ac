// The add-on callbacks and their fan-out: the arguments each callback shape passes, errors of one
// script leaving the others called, the script phase's order and bounds, and the queued component
// actions.

#include "scripting/playlist_script_list.h"
#include "scripting/tests/addon_test_support.h"
#include "world/script_operators/c_script_operators_silent.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace
{

// Appends "<name> <count> <type>=<value> ..." to the global `seen` for each callback it defines;
// numbers show math.type, tables their length and element 13.
constexpr const char* cbt_recorder = R"lua(
seen = {}
local function record(name, ...)
    local a = table.pack(...)
    local parts = {name, tostring(a.n)}
    for i = 1, a.n do
        local v = a[i]
        local t = type(v)
        if t == 'number' then t = math.type(v) end
        if t == 'table' then v = '#' .. tostring(#v) .. ':' .. tostring(v[13]) end
        parts[#parts + 1] = t .. '=' .. tostring(v)
    end
    seen[#seen + 1] = table.concat(parts, ' ')
end
for _, name in ipairs({'onPlayerJoin', 'onPlayerLeave', 'onPlayerDie', 'onPlayerRespawn', 'onChatMessage',
    'onCustomCommand', 'onToggleMap', 'onPlayerSit', 'onCharacterSit', 'onCreatureSit', 'onPlayerUnsit',
    'onCharacterUnsit', 'onCreatureUnsit', 'onCharacterPickup', 'onCreaturePickup', 'onEquipmentPickup',
    'onEquipmentDrop', 'onVehicleSpawn', 'onVehicleLoad', 'onVehicleUnload', 'onVehicleTeleport',
    'onVehicleDespawn', 'onVehicleDamaged', 'onObjectLoad', 'onObjectUnload', 'onButtonPress',
    'onSpawnAddonComponent', 'onFireExtinguished', 'onForestFireSpawned', 'onForestFireExtinguished',
    'onOilSpill', 'onTsunami', 'onWhirlpool', 'onMeteor', 'onTornado', 'onVolcano', 'httpReply', 'onCreate',
    'onDestroy'}) do
    _ENV[name] = function(...) record(name, ...) end
end
)lua";

// A script list whose scripts run from texts, without add-on folders.
class cbt_list
{
public:
    // Adds one script and runs its text at once. The list owns the script through a pointer, so
    // the returned reference stays valid when further scripts are added. A text that fails to run
    // is reported by the expectation, but the script stays in the list.
    c_playlist_lua_script& add(const char* text, const char* path = "data/missions/probe")
    {
        playlist_script& script = *list.scripts.push_back(vx_make_owned<playlist_script>());
        // Takes the id from the list's own counter, so scripts get consecutive ids in the order in
        // which they are added.
        script.script_id = list.next_script_id++;
        script.path = vx_string(path);
        // The host has its own path field, which must be set as well as the script's. It is filled
        // before the text runs, so the host already has its path if the text fails.
        script.host.host.path = script.path;
        // One chain of calls for the list's scripts, as the list's own start gives them.
        script.host.set_call_chain(&list.call_chain);
        EXPECT_TRUE(script.host.create_state(list.pool()));
        EXPECT_TRUE(script.host.run_script(vx_string(text))) << text;
        return script.host;
    }

    // The global `seen` of a script, one entry a callback.
    std::vector<std::string> seen(std::uint32_t index = 0) { return strings(index, "seen"); }

    // Copies a Lua array of strings. A global that is missing or is no table gives an empty
    // vector, so an empty result does not prove that the script made the table. The entries must
    // be strings or numbers, because lua_tostring gives null for other types.
    std::vector<std::string> strings(std::uint32_t index, const char* global)
    {
        std::vector<std::string> out;
        lua_State* state = list.scripts.at(index)->host.state();
        lua_getglobal(state, global);
        if (lua_istable(state, -1))
        {
            const lua_Integer count = luaL_len(state, -1);
            for (lua_Integer i = 1; i <= count; ++i)
            {
                lua_geti(state, -1, i);
                out.emplace_back(lua_tostring(state, -1));
                // Pops the entry so that the table is on top again; the -1 in the next lua_geti
                // depends on it.
                lua_pop(state, 1);
            }
        }
        lua_settop(state, 0);
        return out;
    }

    // A missing or non-numeric global reads 0, so compare with a value other than 0 where it
    // matters whether the script has set it.
    lua_Integer integer(std::uint32_t index, const char* global)
    {
        lua_State* state = list.scripts.at(index)->host.state();
        lua_getglobal(state, global);
        const lua_Integer value = lua_tointeger(state, -1);
        lua_settop(state, 0);
        return value;
    }

    // A global function `name` in every script that runs `body` with the first argument.
    void give(const char* name, std::function<void(lua_Integer)> body)
    {
        // Lua gets the bare address of the function, so each one has its own heap allocation: the
        // address must not change when a later give() makes the vector grow.
        m_bodies.push_back(std::make_unique<std::function<void(lua_Integer)>>(std::move(body)));
        // Reaches the scripts that are in the list now. Call it after add(); a script added later,
        // or one whose state is made anew, does not have the function.
        for (vx_owned_ptr<playlist_script>& script : list.scripts)
        {
            lua_State* state = script->host.state();
            lua_pushlightuserdata(state, m_bodies.back().get());
            // The address travels as the closure's upvalue. A lambda with captures could not
            // become a lua_CFunction, so the one below has none and fetches its target from the
            // upvalue.
            lua_pushcclosure(
                state,
                [](lua_State* s) -> int
                {
                    // Light userdata is a plain pointer that Lua neither owns nor frees.
                    auto* call = static_cast<std::function<void(lua_Integer)>*>(
                        lua_touserdata(s, lua_upvalueindex(1)));
                    (*call)(luaL_optinteger(s, 1, 0));
                    return 0;
                },
                1);
            lua_setglobal(state, name);
        }
    }

    // Members are destroyed in reverse order, so m_bodies would go before `list`. Releasing the
    // list here closes the Lua states while the functions they point to still exist.
    ~cbt_list() { list.release(); }

    playlist_script_list list;

private:
    std::vector<std::unique_ptr<std::function<void(lua_Integer)>>> m_bodies;
};

// An identity matrix with the offset in elements 12 to 14. Lua counts from 1, so x arrives at key
// 13, the one the recorder prints: an offset of (7, 8, 9) shows as "#16:7.0".
vx_mat4d cbt_translation(double x, double y, double z)
{
    vx_mat4d matrix;
    for (double& element : matrix.m)
        element = 0.0;
    matrix.m[0] = matrix.m[5] = matrix.m[10] = matrix.m[15] = 1.0;
    matrix.m[12] = x;
    matrix.m[13] = y;
    matrix.m[14] = z;
    return matrix;
}

// ---- arguments, one case per shape

struct cbt_argument_case
{
    // Becomes part of the test's name, so it must be unique and consist of letters, digits and
    // underscores.
    const char* name;
    std::function<void(playlist_script_list&)> raise;
    // One whole line of the recorder: the callback's name, the argument count, then type and value
    // of each argument.
    const char* expected;
};

class AddonCallbackArguments : public ::testing::TestWithParam<cbt_argument_case>
{
};

// Comparing the whole list also checks that raising the event calls exactly one callback, once.
// The error state is checked too, because a script error in the recorder would otherwise show up
// just as a missing line.
TEST_P(AddonCallbackArguments, ArriveWithTheTabledLuaTypes)
{
    cbt_list fixture;
    fixture.add(cbt_recorder);
    GetParam().raise(fixture.list);
    EXPECT_EQ(fixture.seen(), std::vector<std::string>{GetParam().expected});
    EXPECT_EQ(fixture.list.scripts.at(0)->host.error_state, addon_error_none);
}

// The id is above 2^53, so it would lose digits if it went through a double; the expected line has
// it exact and as an integer. The peer 65535 stays 65535 here, while the vehicle and button
// callbacks turn it into -1.
const c_addon_player cbt_player{76561198000000001ull, vx_string("Ann"), 65535, true, false};

INSTANTIATE_TEST_SUITE_P(
    Shapes, AddonCallbackArguments,
    ::testing::Values(
        cbt_argument_case{"PlayerJoinKeepsThePeerAsItsValue",
                          [](playlist_script_list& l) { l.playlists_on_player_join(cbt_player); },
                          "onPlayerJoin 5 integer=76561198000000001 string=Ann integer=65535 boolean=true "
                          "boolean=false"},
        cbt_argument_case{"PlayerDieCarriesTheSameFields",
                          [](playlist_script_list& l) {
                              // The two flags are the reverse of those in the join case, so a
                              // swapped pair would fail in one case or the other.
                              l.playlists_on_player_die({5, vx_string("Bo"), 3, false, true});
                          },
                          "onPlayerDie 5 integer=5 string=Bo integer=3 boolean=false boolean=true"},
        cbt_argument_case{"VehicleSpawnAboveTwoToTheThirtyOneAndNoPeer",
                          [](playlist_script_list& l) {
                              // 3000000000 does not fit a signed 32-bit integer and would turn
                              // into -1294967296 if it passed through one. The peer 65535 means no
                              // peer and arrives as -1, and the whole-number cost arrives as the
                              // float 50.0.
                              l.playlists_on_vehicle_spawn(3000000000u, 65535, {1.0, 2.5, -3.0}, 50);
                          },
                          "onVehicleSpawn 6 integer=3000000000 integer=-1 float=1.0 float=2.5 float=-3.0 "
                          "float=50.0"},
        cbt_argument_case{"VehicleDespawnWithAPeer",
                          [](playlist_script_list& l) { l.playlists_on_vehicle_despawn(9, 7); },
                          "onVehicleDespawn 2 integer=9 integer=7"},
        cbt_argument_case{"ButtonPressFromNobody",
                          [](playlist_script_list& l)
                          { l.playlists_on_button_press(4, 65535, vx_string("horn"), true); },
                          "onButtonPress 4 integer=4 integer=-1 string=horn boolean=true"},
        cbt_argument_case{"SeatTakesTheLadderVehicle",
                          [](playlist_script_list& l) { l.playlists_on_character_sit(12, -1, vx_string()); },
                          "onCharacterSit 3 integer=12 integer=-1 string="},
        cbt_argument_case{"CreaturePickup",
                          [](playlist_script_list& l) { l.playlists_on_creature_pickup(1, 2, 3); },
                          "onCreaturePickup 3 integer=1 integer=2 integer=3"},
        cbt_argument_case{"VehicleDamagedVoxelAsNumbers",
                          [](playlist_script_list& l) {
                              // The voxel's integers arrive as floats, so 1 shows as 1.0, while
                              // the last argument stays an integer. The -2 checks that the sign
                              // survives.
                              l.playlists_on_vehicle_damaged(8, 2.0f, {1, -2, 3}, 0);
                          },
                          "onVehicleDamaged 6 integer=8 float=2.0 float=1.0 float=-2.0 float=3.0 integer=0"},
        cbt_argument_case{"SpawnAddonComponent",
                          [](playlist_script_list& l) {
                              // The two strings differ, so exchanging them would show.
                              l.playlists_on_spawn_addon_component(21, vx_string("pad"), vx_string("zone"),
                                                                   2);
                          },
                          "onSpawnAddonComponent 4 integer=21 string=pad string=zone integer=2"},
        cbt_argument_case{"ForestFireObjectiveThenPosition",
                          [](playlist_script_list& l) {
                              // An objective of 0 is passed on as the integer 0; it is not turned
                              // into -1 or nil.
                              l.playlists_on_forest_fire_spawned(0, {4.0, 5.0, 6.0});
                          },
                          "onForestFireSpawned 4 integer=0 float=4.0 float=5.0 float=6.0"},
        cbt_argument_case{"OilSpillTileAsNumbers",
                          [](playlist_script_list& l) { l.playlists_on_oil_spill(-2, 3, 0.5f, 1.5f, -1); },
                          "onOilSpill 5 float=-2.0 float=3.0 float=0.5 float=1.5 integer=-1"},
        cbt_argument_case{"TsunamiMatrixAsSixteenKeys",
                          [](playlist_script_list& l)
                          { l.playlists_on_tsunami(cbt_translation(7, 8, 9), 0.5f); },
                          "onTsunami 2 table=#16:7.0 float=0.5"},
        cbt_argument_case{"VolcanoMatrixOnly",
                          [](playlist_script_list& l) { l.playlists_on_volcano(cbt_translation(-1, 0, 0)); },
                          "onVolcano 1 table=#16:-1.0"},
        cbt_argument_case{"HttpReply",
                          [](playlist_script_list& l)
                          { l.playlists_on_http_reply(8000, vx_string("/a?b"), vx_string("ok")); },
                          "httpReply 3 integer=8000 string=/a?b string=ok"}),
    [](const auto& info) { return std::string(info.param.name); });

// The seven arguments are the full message, the peer, two flags and the three words, so the count
// grows with the words.
TEST(AddonCallbackCommand, WordsKeepEmptyOnesAndThePeerIsStored)
{
    cbt_list fixture;
    c_playlist_lua_script& host = fixture.add(cbt_recorder);
    // The two spaces in "?a  b" enclose an empty word. It must arrive as an empty string, or the
    // words after it would move up by one.
    const std::string_view words[] = {"?a", "", "b"};
    fixture.list.playlists_on_custom_command(vx_string("?a  b"), words, 65535, true, true);
    EXPECT_EQ(fixture.seen(),
              std::vector<std::string>{"onCustomCommand 7 string=?a  b integer=-1 boolean=true "
                                       "boolean=true string=?a string= string=b"});
    // The host keeps the peer as it was given, 65535, although the script was handed -1.
    EXPECT_EQ(host.host.command_peer_id, 65535);
    // The span covers one word of the array. This call serves to show that the stored peer is
    // replaced by the next command's.
    fixture.list.playlists_on_custom_command(vx_string("?x"), std::span<const std::string_view>(words, 1), 4,
                                             false, false);
    EXPECT_EQ(host.host.command_peer_id, 4);
}

// ---- fan-out and errors

TEST(AddonCallbackFanOut, AFailingScriptLeavesTheOthersCalledAndReportsAtItsNextTick)
{
    // Four scripts, in calling order: one without the callback, one that fails in it, one whose
    // onTick has already failed, and the recorder. The recorder comes last, so a line in it proves
    // that the failure before it did not end the round.
    cbt_list fixture;
    c_playlist_lua_script& silent = fixture.add("x = 1", "data/missions/silent");
    c_playlist_lua_script& failing =
        fixture.add("function onPlayerRespawn(peer) missing(peer) end", "data/missions/failing");
    c_playlist_lua_script& ticked_out =
        fixture.add("function onTick() broken() end function onPlayerRespawn(peer) got = peer end",
                    "data/missions/ticked");
    fixture.add(cbt_recorder);
    addon_chat chat;
    // Puts the third script into its tick error before the callback is raised. The chat is emptied
    // afterwards, so that the count further down covers the failing script's messages alone.
    ticked_out.on_tick(&chat, nullptr, 1);
    ASSERT_EQ(ticked_out.error_state, addon_error_tick);
    chat.received[0].clear();

    fixture.list.playlists_on_player_respawn({1, vx_string("c"), 42, false, false});

    // Not defining a callback is no error.
    EXPECT_EQ(silent.error_state, addon_error_none);
    EXPECT_TRUE(silent.errors().empty());
    EXPECT_EQ(failing.error_state, addon_error_callback);
    EXPECT_EQ(fixture.integer(2, "got"), 42) << "a script whose onTick failed still hears callbacks";
    // A callback that succeeds does not clear the earlier tick error.
    EXPECT_EQ(ticked_out.error_state, addon_error_tick);
    // Of the player's fields, the respawn callback passes on just the peer, 42.
    EXPECT_EQ(fixture.seen(3), std::vector<std::string>{"onPlayerRespawn 1 integer=42"});

    // The callback itself only set the error state. This tick sends the report, even though the
    // script has no onTick, and then sets the state back to none.
    failing.on_tick(&chat, nullptr, 1);
    ASSERT_EQ(chat.received[0].size(), 2u);
    EXPECT_EQ(chat.received[0][0].sender, "data/missions/failing");
    EXPECT_NE(chat.received[0][0].text.find("missing"), std::string::npos) << chat.received[0][0].text;
    EXPECT_EQ(failing.error_state, addon_error_none);
}

TEST(AddonCallbackFanOut, NestedFanOutsStopFourDeepWithOneLine)
{
    addon_lines console;
    // Declared before the fixture, so that it is destroyed after the list that holds its address.
    rate_limited_log log(console, 100);
    cbt_list fixture;
    fixture.list.log = &log;
    // Each call raises the same event again from inside the callback, which would never end
    // without a limit.
    fixture.add("calls = 0 function onVehicleDespawn(id) calls = calls + 1 despawn(id) end");
    fixture.give("despawn", [&](lua_Integer id)
                 { fixture.list.playlists_on_vehicle_despawn(static_cast<std::uint32_t>(id), -1); });
    fixture.list.playlists_on_vehicle_despawn(1, -1);
    // The round raised by the test counts as the first level. With a limit of 4 the callback runs
    // four times, and the round that the fourth call asks for is refused.
    EXPECT_EQ(fixture.integer(0, "calls"), playlist_script_list::fan_out_depth_limit);
    // One line is enough because the chain breaks at a single point: the refused round calls no
    // script that could raise another.
    ASSERT_EQ(console.lines.size(), 1u);
    EXPECT_NE(console.lines[0].find("onVehicleDespawn"), std::string::npos) << console.lines[0];
    // The line names the add-on whose call began the chain.
    EXPECT_NE(console.lines[0].find("[ERROR] Add-on \"data/missions/probe\": onVehicleDespawn raised 4 deep"),
              std::string::npos)
        << console.lines[0];
    // The depth is given back: a later fan-out reaches the script again.
    fixture.list.playlists_on_vehicle_despawn(1, -1);
    // `calls` is not reset, so the second chain adds the same number to the first. Had the depth
    // stayed at its limit, the count would not have moved.
    EXPECT_EQ(fixture.integer(0, "calls"), 2 * playlist_script_list::fan_out_depth_limit);
}

// ---- the script phase

// Records the component operations in order.
class cbt_operations final : public c_script_operators_silent
{
public:
    // The voxel is reached through a pointer, which must be set. Vehicle 404 plays the target that
    // cannot be operated: the call is recorded like the others but returns false.
    bool apply_button(vx_network_api*, const script_component_address& address, bool is_pressed) override
    {
        calls.push_back("button " + std::to_string(address.vehicle_id) + " " +
                        std::to_string(address.voxel->x) + (is_pressed ? " pressed" : " released"));
        return address.vehicle_id != 404;
    }
    // std::to_string writes floats with six decimals, so 1.5 appears as "1.500000" in the expected
    // lines.
    bool apply_keypad(vx_network_api*, const script_component_address& address, float value,
                      float second_value) override
    {
        calls.push_back("keypad " + std::to_string(address.vehicle_id) + " " + std::to_string(value) + " " +
                        std::to_string(second_value));
        return true;
    }
    bool apply_hopper(vx_network_api*, const script_component_address& address, std::int32_t amount,
                      std::int32_t resource_type) override
    {
        calls.push_back("hopper " + std::to_string(address.vehicle_id) + " " + std::to_string(amount) + " " +
                        std::to_string(resource_type));
        return true;
    }
    bool apply_weapon(vx_network_api*, const script_component_address& address,
                      std::int32_t ammunition) override
    {
        calls.push_back("weapon " + std::to_string(address.vehicle_id) + " " + std::to_string(ammunition));
        return true;
    }
    std::int32_t get_clock_rate() override { return 1; }

    std::vector<std::string> calls;
};

class AddonScriptPhase : public ::testing::Test
{
protected:
    // Runs one whole script phase with the recording operations and no network. The rate is what
    // onTick receives.
    void phase(std::int64_t rate = 1)
    {
        const addon_script_context context{lock, nullptr, &operations.operations(), &log, &chat};
        fixture.list.run_script_phase(context, rate);
    }

    // Only the id varies, because the tests follow events by their id.
    script_event spawn_event(std::uint32_t id)
    {
        script_event event;
        event.kind = script_event_vehicle_spawn;
        event.vehicle_id = id;
        event.peer_id = 2;
        event.position = {1.0, 2.0, 3.0};
        return event;
    }

    vx_fair_mutex lock;
    addon_lines console;
    // Takes the console by reference, so `console` has to be declared above it.
    rate_limited_log log{console, 100};
    addon_chat chat;
    cbt_operations operations;
    // Last, so that it is destroyed first: some tests give the list the address of `log`.
    cbt_list fixture;
};

TEST_F(AddonScriptPhase, EventsThenTicksThenActions)
{
    // The script writes its calls into one table, which makes the order across different callbacks
    // visible.
    fixture.add(R"lua(
        order = {}
        function onVehicleLoad(id) order[#order + 1] = 'load ' .. id end
        function onObjectUnload(id) order[#order + 1] = 'object ' .. id end
        function onTick(rate) order[#order + 1] = 'tick ' .. rate; press(5) end
    )lua");
    // Must follow add(), because the function is given to scripts already in the list.
    fixture.give("press",
                 [&](lua_Integer id)
                 {
                     queued_component_action action;
                     action.vehicle_id = static_cast<std::uint32_t>(id);
                     action.kind = component_action_button;
                     (void)fixture.list.queue_component_action(action);
                     // Noted right after queueing. As "queued" comes before "button 5 0 pressed"
                     // in the calls, queueing does not itself run the action.
                     operations.calls.push_back("queued");
                 });
    script_event load;
    load.kind = script_event_vehicle_load;
    load.vehicle_id = 3;
    script_event unload;
    unload.kind = script_event_object_unload;
    unload.object_id = 4;
    fixture.list.queue_script_event(load);
    fixture.list.queue_script_event(unload);
    // The events wait in the queue until here. The rate arrives as an integer, hence "tick 400"
    // and not "tick 400.0".
    phase(400);
    EXPECT_EQ(fixture.strings(0, "order"), (std::vector<std::string>{"load 3", "object 4", "tick 400"}));
    // The action queued in onTick runs in the same phase, so the actions come after the ticks. The
    // 0 is the x of the voxel, which was left at its default.
    EXPECT_EQ(operations.calls, (std::vector<std::string>{"queued", "button 5 0 pressed"}));
    EXPECT_TRUE(fixture.list.script_events.empty());
}

TEST_F(AddonScriptPhase, ASpawnInOnTickWaitsAndOneInAnEventCallbackArrivesInTheSamePhase)
{
    fixture.add(R"lua(
        spawned = {}
        function onVehicleSpawn(id, peer, x, y, z, cost)
            spawned[#spawned + 1] = tostring(id)
            if id == 10 then spawn(11) end
        end
        ticks = 0
        function onTick() ticks = ticks + 1 if ticks == 1 then spawn(10) end end
    )lua");
    fixture.give("spawn", [&](lua_Integer id)
                 { fixture.list.queue_script_event(spawn_event(static_cast<std::uint32_t>(id))); });
    // The queue is empty when this phase delivers its events; onTick then queues vehicle 10, which
    // is too late for this phase.
    phase();
    EXPECT_TRUE(fixture.strings(0, "spawned").empty());
    EXPECT_EQ(fixture.list.script_events.size(), 1u);
    // Vehicle 10 is delivered first, and its callback queues 11. The delivery goes on until the
    // queue is empty, so 11 arrives before this phase ends. The tick counter keeps onTick from
    // spawning again.
    phase();
    EXPECT_EQ(fixture.strings(0, "spawned"), (std::vector<std::string>{"10", "11"}));
}

TEST_F(AddonScriptPhase, ARespawningLoopEndsThePhaseAndGoesOnInTheNext)
{
    // Each delivery queues a new event, so the queue never runs empty by itself and the delivery
    // limit has to end the loop.
    fixture.add("count = 0 ticks = 0 function onVehicleSpawn(id) count = count + 1 spawn(id + 1) end "
                "function onTick() ticks = ticks + 1 end");
    fixture.give("spawn", [&](lua_Integer id)
                 { fixture.list.queue_script_event(spawn_event(static_cast<std::uint32_t>(id))); });
    fixture.list.queue_script_event(spawn_event(1));
    phase();
    EXPECT_EQ(fixture.integer(0, "count"), playlist_script_list::phase_delivery_limit);
    EXPECT_EQ(fixture.integer(0, "ticks"), 1) << "the tick still ran";
    // The event left over is the one queued by the last delivery; it is kept for the next phase,
    // not dropped.
    EXPECT_EQ(fixture.list.script_events.size(), 1u);
    EXPECT_TRUE(console.any_contains("the rest wait"));
    phase();
    // The limit counts per phase, so the second phase delivers the full number again.
    EXPECT_EQ(fixture.integer(0, "count"), 2 * playlist_script_list::phase_delivery_limit);
}

TEST_F(AddonScriptPhase, EventsQueuedBeforeARestartReachTheRestartedScript)
{
    fixture.add("function onVehicleUnload(id) old = id end");
    script_event unload;
    unload.kind = script_event_vehicle_unload;
    unload.vehicle_id = 77;
    fixture.list.queue_script_event(unload);
    c_playlist_lua_script& host = fixture.list.scripts.at(0)->host;
    // Closes the Lua state but leaves the script's entry and the queued events in place, which is
    // why `host` can be started again below. The new text uses another global, `fresh`, to show
    // which version got the event.
    fixture.list.release();
    ASSERT_TRUE(host.create_state(fixture.list.pool()));
    ASSERT_TRUE(host.run_script(vx_string("function onVehicleUnload(id) fresh = id end")));
    phase();
    EXPECT_EQ(fixture.integer(0, "fresh"), 77);
}

TEST_F(AddonScriptPhase, TheEventQueueDropsPastItsCapWithALine)
{
    fixture.add("x = 1");
    // Queueing happens outside a phase, where no context brings a log, so the list needs its own
    // for the line.
    fixture.list.log = &log;
    // The `<=` queues one event more than fits, with ids from 0 up to the limit.
    for (std::uint32_t i = 0; i <= playlist_script_list::script_event_limit; ++i)
        fixture.list.queue_script_event(spawn_event(i));
    EXPECT_EQ(fixture.list.script_events.size(), playlist_script_list::script_event_limit);
    // The last id kept is the limit minus one: the newcomer is turned away and the older events
    // stay.
    EXPECT_EQ(fixture.list.script_events.back().vehicle_id, playlist_script_list::script_event_limit - 1);
    EXPECT_TRUE(console.any_contains("an event is dropped"));
}

// ---- component actions

TEST_F(AddonScriptPhase, APressIsReleasedOnTheSeventhPassAndEveryActionLeavesAfterIt)
{
    // The kind is left at its default, which is a button press.
    queued_component_action press;
    press.vehicle_id = 1;
    press.voxel = {2, 0, 0};
    queued_component_action keypad;
    keypad.vehicle_id = 1;
    keypad.kind = component_action_keypad;
    keypad.a = 1.5f;
    keypad.b = -2.0f;
    // The same press at the vehicle for which apply_button returns false, to see whether a failed
    // press is treated differently.
    queued_component_action missing = press;
    missing.vehicle_id = 404;
    // The returned pointer is not null when the action has been taken into the list.
    ASSERT_NE(fixture.list.queue_component_action(press), nullptr);
    ASSERT_NE(fixture.list.queue_component_action(keypad), nullptr);
    ASSERT_NE(fixture.list.queue_component_action(missing), nullptr);
    // All three stay listed for six passes, even the keypad entry, which has nothing to release.
    for (int pass = 1; pass <= 6; ++pass)
    {
        fixture.list.run_component_actions(operations, nullptr);
        EXPECT_EQ(fixture.list.component_actions.size(), 3u) << "pass " << pass;
    }
    // The calls after six passes are those of the first pass, in queue order, so passes two to six
    // repeat nothing.
    EXPECT_EQ(operations.calls, (std::vector<std::string>{"button 1 2 pressed", "keypad 1 1.500000 -2.000000",
                                                          "button 404 2 pressed"}));
    operations.calls.clear();
    // The seventh pass releases both buttons, including the one whose press failed. The keypad
    // gets no second call, and then the list is empty.
    fixture.list.run_component_actions(operations, nullptr);
    EXPECT_EQ(operations.calls, (std::vector<std::string>{"button 1 2 released", "button 404 2 released"}));
    EXPECT_TRUE(fixture.list.component_actions.empty());
}

TEST_F(AddonScriptPhase, HopperAndWeaponAmountsAreTruncatedAndOutOfRangeReadsZero)
{
    queued_component_action hopper;
    hopper.kind = component_action_hopper;
    // Truncation goes towards zero, so -7.9 becomes -7; rounding down would give -8. The resource
    // type comes from the separate field `c`.
    hopper.a = -7.9f;
    hopper.c = 3;
    queued_component_action weapon;
    weapon.kind = component_action_weapon;
    // Far beyond the 32-bit range. Converting such a float directly is undefined in C++, so the
    // range has to be tested first; the amount then reads 0.
    weapon.a = 1e20f;
    (void)fixture.list.queue_component_action(hopper);
    (void)fixture.list.queue_component_action(weapon);
    fixture.list.run_component_actions(operations, nullptr);
    EXPECT_EQ(operations.calls, (std::vector<std::string>{"hopper 0 -7 3", "weapon 0 0"}));
}

TEST_F(AddonScriptPhase, TheActionListHoldsItsCap)
{
    fixture.list.log = &log;
    queued_component_action action;
    // The same action is queued again and again, and each copy takes a place: equal actions are
    // not merged.
    for (std::uint32_t i = 0; i < playlist_script_list::component_action_limit; ++i)
        ASSERT_NE(fixture.list.queue_component_action(action), nullptr);
    // At the cap the result is null, so a caller must test the pointer before using it. The list
    // keeps its size and its earlier entries.
    EXPECT_EQ(fixture.list.queue_component_action(action), nullptr);
    EXPECT_EQ(fixture.list.component_actions.size(), playlist_script_list::component_action_limit);
    EXPECT_TRUE(console.any_contains("an action is dropped"));
}

} // namespace
