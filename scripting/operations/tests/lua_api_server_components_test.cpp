// The `server` table's vehicle component functions from a real script over a world with one loaded
// raft: counts, lookups by name and voxel, the tables as a script reads them, what each setter
// queues (and refuses), and each add-on's share of the component action list.

#include "scripting/api/lua_api_server_components.h"
#include "scripting/c_playlist_lua_script.h"
#include "scripting/operations/tests/component_world_fixture.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace
{

// Runs short Lua chunks against a fixture world holding one raft, then compares what came back,
// what was queued and what was printed with expected text. A chunk goes through
// components_rig::run, which fills in the raft's id and joins the script's results; queued() then
// shows the changes the setters left waiting. Seat input is the exception: it is read straight
// from the fixture's seat, with no pass over the queue. Scripts of one rig share its world, queue
// and console sink, so each case builds its own rig to start from an empty queue.
class line_sink final : public script_chat_sink
{
public:
    void send_chat(std::string_view, std::string_view) override {}
    void console_line(std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
};

// The script records keep raw pointers into w and sink, so a rig has to stay where it was built; a
// copy's scripts would still point at the first one.
class components_rig
{
public:
    explicit components_rig(int scripts = 1)
    {
        for (int i = 0; i < scripts; ++i)
        {
            playlist_script& script = *w.addons.scripts.scripts.push_back(vx_make_owned<playlist_script>());
            // The && chain stops at the first failure: later scripts get no state and ready stays
            // false, which is why each test asserts it before calling run().
            ready = ready && script.host.create_state(w.addons.scripts.pool()) &&
                    script.host.run_script(vx_string("x = 1"));
            script_host_record& host = script.host.host;
            // These fields are filled in after the state exists and the first chunk has run, so
            // the server functions must read them at call time, not when they are registered.
            host.operations = &w.ops.operations();
            host.component_shares = &w.addons.scripts.component_shares;
            // Has to match the script's position in the list, since the share test asks for
            // held(1) to see what the second script holds.
            host.script_index = i;
            host.session = &sink;
            // The flood test looks for this path, in quotes, in the console line, so renaming it
            // breaks that check.
            host.path = vx_string(i == 0 ? "helm_probe" : "flood");
        }
    }

    // The chunk with RAFT replaced by the raft's id, run in script `index`; its results joined by
    // ","; "error: ..." when it raised.
    std::string run(std::string chunk, int index = 0)
    {
        // Searches from the start after each replacement, so chunks naming the raft twice, such as
        // the rope call, get both filled in. It ends because the digits put in never contain RAFT.
        for (std::size_t at = chunk.find("RAFT"); at != std::string::npos; at = chunk.find("RAFT"))
            chunk.replace(at, 4, std::to_string(w.raft_id));
        lua_State* state = w.addons.scripts.scripts.at(static_cast<std::uint32_t>(index))->host.state();
        std::string text;
        // LUA_MULTRET keeps every result on the stack, so the loop below can count them; on
        // failure the message is the only thing read.
        if (luaL_loadstring(state, chunk.c_str()) != LUA_OK || lua_pcall(state, 0, LUA_MULTRET, 0) != LUA_OK)
            text = std::string("error: ") + lua_tostring(state, -1);
        else
        {
            for (int i = 1; i <= lua_gettop(state); ++i)
            {
                // luaL_tolstring pushes its text, and the pop after it brings the top back to the
                // result count; without it the loop would take its own strings for further
                // results. Floats print with a fraction, so expected texts tell 5.0 from an
                // integer 5.
                text += (i > 1 ? "," : "") + std::string(luaL_tolstring(state, i, nullptr));
                lua_pop(state, 1);
            }
        }
        // Results are read from index 1, so leftovers would show up in the next run on the same
        // state.
        lua_settop(state, 0);
        return text;
    }

    // The queued actions as "kind:x:a:b:c;" each.
    std::string queued() const
    {
        std::string text;
        for (const queued_component_action& action : w.addons.scripts.component_actions)
        {
            char line[96];
            // Only x of the voxel is printed. %g keeps six significant digits, so the float
            // nearest -2.9 reads back as -2.9: "4:9:-2.9:0:11;" is kind 4 at x 9 with a, b and c
            // after it.
            std::snprintf(line, sizeof line, "%d:%d:%g:%g:%d;", action.kind, action.voxel.x,
                          static_cast<double>(action.a), static_cast<double>(action.b), action.c);
            text += line;
        }
        return text;
    }

    component_world w;
    line_sink sink;
    bool ready = true;
};

struct call_case
{
    const char* chunk;
    // The results, or "error: <text>" when it must raise that.
    const char* expected;
};

class ServerComponentReads : public ::testing::TestWithParam<call_case>
{
};

TEST_P(ServerComponentReads, CountLookUpAndAnswer)
{
    components_rig rig;
    ASSERT_TRUE(rig.ready);
    const std::string got = rig.run(GetParam().chunk);
    const std::string expected = GetParam().expected;
    // rfind from position 0 is a prefix test. Only the text after the seven characters of "error:
    // " is searched for, anywhere in the result, because Lua puts the chunk name and line before
    // its message.
    if (expected.rfind("error: ", 0) == 0)
        EXPECT_NE(got.find(expected.substr(7)), std::string::npos) << GetParam().chunk << " -> " << got;
    else
        EXPECT_EQ(got, expected) << GetParam().chunk;
    EXPECT_EQ(rig.queued(), "") << "reads and refused calls queue nothing";
}

// A wrong argument count raises, while a lookup that finds nothing answers nil,false: an unknown
// name or vehicle, a table as coordinate, 1e300 as x, or a seat's name given for a rope hook.
// getVehicleButton takes a name or three coordinates, but pressVehicleButton refuses the
// coordinates. The seated_id case wants 4294967295 as a Lua integer, so neither -1 nor a float
// passes.
INSTANTIATE_TEST_SUITE_P(
    Calls, ServerComponentReads,
    ::testing::Values(
        call_case{"return server.getVehicleButton(RAFT, 0, 0)", "error: Wrong number of args"},
        call_case{"return server.getVehicleTank()", "error: Wrong number of args"},
        call_case{"server.pressVehicleButton(RAFT, 1, 2, 3)", "error: Wrong number of args"},
        call_case{"server.spawnVehicleRope(RAFT, 11, 0, 0, RAFT, 12, 0, 0, 12)",
                  "error: Wrong number of args"},
        call_case{"server.setVehicleSeat(RAFT, 'Helm', 1)", "error: Wrong number of args"},
        call_case{"server.setVehicleKeypad(RAFT, 'Code')", "error: Wrong number of args"},
        call_case{"local t, ok = server.getVehicleButton(RAFT, 1, 0, 0) return t.name, t.on, ok",
                  "Horn,false,true"},
        call_case{"return server.getVehicleTank(RAFT, 'missing')", "nil,false"},
        call_case{"return server.getVehicleTank(999, 'Fuel')", "nil,false"},
        call_case{"return server.getVehicleTank(RAFT, {}, 0, 0)", "nil,false"},
        call_case{"return server.getVehicleSign(RAFT, 1e300, 0, 0)", "nil,false"},
        call_case{"local t = server.getVehicleSign(RAFT, 'Plate') return t.pos.x, t.pos.y, t.pos.z",
                  "5.0,0.0,0.0"},
        call_case{"local t = server.getVehicleSeat(RAFT, 'Helm') return t.seated_id, math.type(t.seated_id)",
                  "4294967295,integer"},
        call_case{"local t = server.getVehicleButton(RAFT, 'Code') return t.value, t.value2, t.on",
                  "0.0,0.0,nil"},
        call_case{"local t = server.getVehicleDial(RAFT, 'Gauge') return t.name, t.value, t.value2",
                  "Gauge,0.0,0.0"},
        call_case{"local t = server.getVehicleTank(RAFT, 'Fuel') return t.value, type(t.values), t.values[9] "
                  "~= nil, "
                  "t.fluid_type",
                  "0.0,table,true,1"},
        call_case{"local t = server.getVehicleBattery(RAFT, 'Cell') return t.charge", "0.0"},
        call_case{"local t = server.getVehicleHopper(RAFT, 'Coal') return t.name, t.values, t.capacity",
                  "Coal,nil,nil"},
        call_case{"local t = server.getVehicleWeapon(RAFT, 10, 0, 0) return t.name, type(t.ammo)",
                  "Gun,number"},
        call_case{"local t = server.getVehicleRopeHook(RAFT, 12, 0, 0) return t.pos.x", "12.0"},
        call_case{"return server.getVehicleRopeHook(RAFT, 'Helm')", "nil,false"}));

class ServerComponentSetters : public ::testing::TestWithParam<call_case>
{
};

// What each setter queues as "kind:x:a:b:c;"; every value that fails its check queues nothing.
TEST_P(ServerComponentSetters, QueueCheckedValues)
{
    components_rig rig;
    ASSERT_TRUE(rig.ready);
    // Empty text means the call neither raised nor returned anything, so a refused value is silent
    // to the script and shows only as an empty queue.
    EXPECT_EQ(rig.run(GetParam().chunk), "") << GetParam().chunk;
    EXPECT_EQ(rig.queued(), GetParam().expected) << GetParam().chunk;
}

// Names are resolved before queuing, so 'Fuel' arrives as x 7. Battery charge is clamped (1e30
// gives 1, -3 gives 0), but NaN and infinity are refused. Tank, hopper and weapon amounts out of
// range are dropped instead of clamped, though the hopper takes -2.9. The last argument must be
// below 10 for a tank and below 12 for a hopper.
INSTANTIATE_TEST_SUITE_P(
    Calls, ServerComponentSetters,
    ::testing::Values(call_case{"server.pressVehicleButton(RAFT, 'Horn')", "0:1:0:0:0;"},
                      call_case{"server.pressVehicleButton(RAFT, 'Nobody')", ""},
                      call_case{"server.pressVehicleButton(999, 'Horn')", ""},
                      call_case{"server.setVehicleKeypad(RAFT, 'Code', 5)", "1:2:5:0:0;"},
                      call_case{"server.setVehicleKeypad(RAFT, 'Code', 5, 6)", "1:2:5:6:0;"},
                      call_case{"server.setVehicleKeypad(RAFT, 2, 0, 0, 5, 6)", "1:2:5:6:0;"},
                      call_case{"server.setVehicleKeypad(RAFT, 'Code', 0/0)", ""},
                      call_case{"server.setVehicleKeypad(RAFT, 'Code', 1, math.huge)", ""},
                      call_case{"server.setVehicleTank(RAFT, 'Fuel', 50, 1)", "2:7:50:0:1;"},
                      call_case{"server.setVehicleTank(RAFT, 40, 0, 0, 50, 1)", "2:40:50:0:1;"},
                      call_case{"server.setVehicleTank(RAFT, 'Fuel', 0/0, 1)", ""},
                      call_case{"server.setVehicleTank(RAFT, 'Fuel', math.huge, 1)", ""},
                      call_case{"server.setVehicleTank(RAFT, 'Fuel', -1, 1)", ""},
                      call_case{"server.setVehicleTank(RAFT, 'Fuel', 1, 10)", ""},
                      call_case{"server.setVehicleTank(RAFT, 'Fuel', 1, -1)", ""},
                      call_case{"server.setVehicleHopper(RAFT, 'Coal', -2.9, 11)", "4:9:-2.9:0:11;"},
                      call_case{"server.setVehicleHopper(RAFT, 'Coal', 1e30, 1)", ""},
                      call_case{"server.setVehicleHopper(RAFT, 'Coal', -math.huge, 1)", ""},
                      call_case{"server.setVehicleHopper(RAFT, 'Coal', 1, 12)", ""},
                      call_case{"server.setVehicleBattery(RAFT, 'Cell', 0.25)", "3:8:0.25:0:0;"},
                      call_case{"server.setVehicleBattery(RAFT, 'Cell', 1e30)", "3:8:1:0:0;"},
                      call_case{"server.setVehicleBattery(RAFT, 'Cell', -3)", "3:8:0:0:0;"},
                      call_case{"server.setVehicleBattery(RAFT, 'Cell', -math.huge)", ""},
                      call_case{"server.setVehicleBattery(RAFT, 'Cell', 0/0)", ""},
                      call_case{"server.setVehicleWeapon(RAFT, 'Gun', 7)", "5:10:7:0:0;"},
                      call_case{"server.setVehicleWeapon(RAFT, 'Gun', 1e30)", ""},
                      call_case{"server.setVehicleWeapon(RAFT, 'Gun', -1)", ""},
                      call_case{"server.setVehicleWeapon(RAFT, 10, 0, 0, 0/0)", ""}));

TEST(ServerComponentSeat, TheExampleSetsAxesInTheSeatsOrder)
{
    components_rig rig;
    ASSERT_TRUE(rig.ready);
    // Set beforehand so that the zero checked later proves the call clears inputs it has no
    // argument for.
    rig.w.helm.hotkey_inputs[20] = 1;
    // The four axis values after the name land in the order 2, 1, 4, 3, each clamped to -1..1: 2
    // becomes 1 on axis 2 and -3 becomes -1 on axis 1. The last of the seven booleans is the
    // trigger.
    EXPECT_EQ(rig.run("server.setVehicleSeat(RAFT, 'Helm', 2, -3, 0.5, 0, true, false, false, false, false, "
                      "false, true)"),
              "");
    const c_scene_vehicle_component_seat& seat = rig.w.helm;
    EXPECT_EQ(seat.axis_inputs[0], -1.0f) << "axis 1 from the fourth argument";
    EXPECT_EQ(seat.axis_inputs[1], 1.0f) << "axis 2 from the third";
    EXPECT_EQ(seat.axis_inputs[2], 0.0f) << "axis 3 from the sixth";
    EXPECT_EQ(seat.axis_inputs[3], 0.5f) << "axis 4 from the fifth";
    EXPECT_EQ(seat.hotkey_inputs[0], 1);
    EXPECT_EQ(seat.hotkey_inputs[1], 0);
    EXPECT_EQ(seat.hotkey_inputs[20], 0) << "further inputs cleared";
    EXPECT_EQ(seat.trigger_input, 1);
    // The same seat by voxel. Infinities clamp to the ends here, unlike in the queued setters,
    // which refuse them.
    EXPECT_EQ(rig.run("server.setVehicleSeat(RAFT, 0, 0, 0, 0/0, math.huge, -math.huge, 0/0, false, false, "
                      "false, false, false, false, false)"),
              "");
    EXPECT_EQ(seat.axis_inputs[0], 1.0f);
    EXPECT_EQ(seat.axis_inputs[1], 0.0f) << "NaN reads 0";
    EXPECT_EQ(seat.axis_inputs[3], -1.0f);
    EXPECT_EQ(seat.trigger_input, 0);
}

TEST(ServerComponentShares, OneAddOnFloodingTheListLeavesRoomForAnother)
{
    components_rig rig(2);
    ASSERT_TRUE(rig.ready);
    // Runs in script 1, so the whole flood counts against that script's share and script 0 keeps
    // its own.
    EXPECT_EQ(rig.run("for i = 1, 100000 do server.setVehicleTank(RAFT, 7, 0, 0, 1, 1) end", 1), "");
    const std::uint32_t flood = rig.w.addons.scripts.component_actions.size();
    EXPECT_EQ(flood, playlist_script_list::component_action_share);
    ASSERT_EQ(rig.sink.lines.size(), 1u) << "one line for the whole flood";
    EXPECT_NE(rig.sink.lines[0].find("\"flood\""), std::string::npos) << rig.sink.lines[0];
    EXPECT_EQ(rig.run("server.pressVehicleButton(RAFT, 'Horn')", 0), "");
    ASSERT_EQ(rig.w.addons.scripts.component_actions.size(), flood + 1);
    // Index flood is the first slot after the flooding script's entries, so this is script 0's
    // button press.
    EXPECT_EQ(rig.w.addons.scripts.component_actions.at(flood).kind, component_action_button);
    // Worked off, the share frees again.
    for (std::uint32_t pass = 0; pass < playlist_script_list::component_action_passes; ++pass)
        rig.w.addons.scripts.run_component_actions(rig.w.ops, nullptr);
    EXPECT_TRUE(rig.w.addons.scripts.component_actions.empty());
    EXPECT_EQ(rig.w.addons.scripts.component_shares.held(1), 0u);
    // The flood also spent output bytes and no tick runs here to reset them, so the count is
    // cleared by hand; the next call then depends on the share alone.
    rig.w.addons.scripts.scripts.at(1)->host.host.output_bytes = 0;
    EXPECT_EQ(rig.run("server.setVehicleTank(RAFT, 'Fuel', 1, 1)", 1), "");
    EXPECT_EQ(rig.w.addons.scripts.component_actions.size(), 1u);
}

TEST(ServerComponentShares, OutputBudgetHoldsBackAnAddOnsChangesInOneTick)
{
    components_rig rig;
    ASSERT_TRUE(rig.ready);
    script_host_record& host = rig.w.addons.scripts.scripts.at(0)->host.host;
    // Leaves 100 bytes, enough for one change but not two. Identical calls do not merge, as the
    // flood test shows, so the single entry comes from the budget.
    host.output_bytes = addon_limits::output_bytes_per_tick - 100;
    EXPECT_EQ(rig.run("server.setVehicleBattery(RAFT, 'Cell', 1) server.setVehicleBattery(RAFT, 'Cell', 1)"),
              "");
    EXPECT_EQ(rig.w.addons.scripts.component_actions.size(), 1u);
}

} // namespace
