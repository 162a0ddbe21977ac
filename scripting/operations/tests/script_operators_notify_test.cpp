// The operations that tell the world's scripts: each reaches every script's callback once with its
// arguments, damage 0 tells nobody, component kinds become their type names, and the queue
// operations append component actions to the world's list.

#include "scripting/operations/c_script_operators.h"
#include "scripting/scene_addon_holder.h"
#include "world/scene/c_scene.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <functional>
#include <memory>
#include <string>

namespace
{

// Defines one global function per callback name, each appending name(arguments) to seen, so order
// and repeats both show. table.pack keeps the count in a.n, so a nil argument is still recorded.
// tostring writes an integer as 6 and a float as 6.0, so the expected texts also pin the Lua type
// of each argument. A callback that is not in the list leaves no trace in seen.
constexpr const char* notify_recorder = R"lua(
seen = ''
local function record(name, ...)
    local a = table.pack(...)
    local parts = {}
    for i = 1, a.n do parts[#parts + 1] = tostring(a[i]) end
    seen = seen .. name .. '(' .. table.concat(parts, ',') .. ')'
end
for _, name in ipairs({'onVehicleSpawn', 'onVehicleDamaged', 'onSpawnAddonComponent', 'onForestFireSpawned',
    'onForestFireExtinguished', 'onOilSpill'}) do
    _ENV[name] = function(...) record(name, ...) end
end
)lua";

// One row of the parameterised test: call runs against a world with two recording scripts, and
// seen is the whole text each of them must hold afterwards.
struct notify_case
{
    // Becomes the test's name suffix, so it must be unique in the table and use only characters
    // GoogleTest accepts in names.
    const char* name;
    std::function<void(c_script_operators&)> call;
    const char* seen;
};

class ScriptOperatorsNotify : public ::testing::TestWithParam<notify_case>
{
};

// Builds a fresh world for each row, loads the recorder into two scripts, runs the row's call once
// and compares what each script recorded.
TEST_P(ScriptOperatorsNotify, ReachesEveryScriptOnce)
{
    scene_addon_holder addons;
    auto scene = std::make_unique<c_scene>(c_scene::without_workers);
    scene->addons = &addons;
    c_script_operators operators;
    operators.world = scene.get();
    for (int i = 0; i < 2; ++i)
    {
        playlist_script& script = *addons.scripts.scripts.push_back(vx_make_owned<playlist_script>());
        ASSERT_TRUE(script.host.create_state(addons.scripts.pool()));
        // Must run before the call under test, as the recorder defines the callbacks and resets
        // seen to empty.
        ASSERT_TRUE(script.host.run_script(vx_string(notify_recorder)));
    }
    GetParam().call(operators);
    for (int i = 0; i < 2; ++i)
    {
        lua_State* state = addons.scripts.scripts.at(static_cast<std::uint32_t>(i))->host.state();
        lua_getglobal(state, "seen");
        // Compares the whole text, so a second delivery to the same script fails as surely as a
        // missing one.
        EXPECT_EQ(std::string(lua_tostring(state, -1)), GetParam().seen) << "script " << i;
        lua_settop(state, 0);
    }
    addons.scripts.release();
}

INSTANTIATE_TEST_SUITE_P(
    Operations, ScriptOperatorsNotify,
    ::testing::Values(
        notify_case{"VehicleDamaged",
                    [](c_script_operators& o) {
                        // The damage is given after the position but reaches the callback before
                        // it, and arrives as a float: -4 is recorded as -4.0, while the id 6 and
                        // the last argument stay integers.
                        o.notify_vehicle_damaged(6, {1, 2, 3}, -4, 1);
                    },
                    "onVehicleDamaged(6,-4.0,1.0,2.0,3.0,1)"},
        notify_case{"NoDamageTellsNobody",
                    [](c_script_operators& o) {
                        o.notify_vehicle_damaged(6, {1, 2, 3}, 0, 1);
                    },
                    ""},
        notify_case{"ComponentKindBecomesItsTypeName",
                    [](c_script_operators& o)
                    {
                        // Kind 7 is reported as button and 12 as creature. Kinds 9 and 13 have no
                        // name here, yet the callback still runs with an empty string in that
                        // place. The 4 passed in each call does not appear among the callback's
                        // arguments.
                        o.notify_addon_component_spawned(nullptr, 30, vx_string("dock"), 7, 4, 1);
                        o.notify_addon_component_spawned(nullptr, 31, vx_string("pen"), 12, 4, 1);
                        o.notify_addon_component_spawned(nullptr, 32, vx_string("old"), 9, 4, 1);
                        o.notify_addon_component_spawned(nullptr, 33, vx_string("odd"), 13, 4, 1);
                    },
                    "onSpawnAddonComponent(30,dock,button,1)onSpawnAddonComponent(31,pen,creature,1)"
                    "onSpawnAddonComponent(32,old,,1)onSpawnAddonComponent(33,odd,,1)"},
        notify_case{"ForestFires",
                    [](c_script_operators& o)
                    {
                        // The last argument, 5, comes first in the callback, followed by the
                        // position as three floats.
                        o.notify_forest_fire_spawned({1.0, 2.0, 3.0}, 5);
                        o.notify_forest_fire_extinguished({1.0, 2.0, 3.0}, 5);
                    },
                    "onForestFireSpawned(5,1.0,2.0,3.0)onForestFireExtinguished(5,1.0,2.0,3.0)"},
        notify_case{"OilSpill", [](c_script_operators& o) { o.notify_oil_spill(3, -4, 0.5f, 2.0f, -1); },
                    "onOilSpill(3.0,-4.0,0.5,2.0,-1)"}),
    [](const auto& info) { return std::string(info.param.name); });

// For kind 3 with a registered vehicle, onVehicleSpawn comes first and onSpawnAddonComponent
// second, so a script hears of the vehicle before its component.
TEST(ScriptOperatorsNotifyVehicle, ALocationVehicleSpawnsBeforeItsComponentReport)
{
    scene_addon_holder addons;
    auto scene = std::make_unique<c_scene>(c_scene::without_workers);
    scene->addons = &addons;
    c_script_operators operators;
    operators.world = scene.get();
    vx_mat4d at;
    // Elements 12 to 14 hold the translation. Three different values show in the expected text
    // that the axes are not swapped.
    at.m[12] = 10.0;
    at.m[13] = 20.0;
    at.m[14] = 30.0;
    // The registry picks the id, so the expected text is built from it instead of from a fixed
    // number.
    const std::uint32_t id = scene->vehicle_registry.add_record(at).id;
    playlist_script& script = *addons.scripts.scripts.push_back(vx_make_owned<playlist_script>());
    ASSERT_TRUE(script.host.create_state(addons.scripts.pool()));
    ASSERT_TRUE(script.host.run_script(vx_string(notify_recorder)));
    operators.notify_addon_component_spawned(nullptr, id, vx_string("boat"), 3, 4, 0);
    // A kind-3 report for a vehicle that is gone reports the component only.
    operators.notify_addon_component_spawned(nullptr, id + 1, vx_string("gone"), 3, 4, 0);
    lua_State* state = script.host.state();
    lua_getglobal(state, "seen");
    const std::string n = std::to_string(id);
    // One vehicle spawn but two component reports: id + 1 was never registered, so it gets no
    // onVehicleSpawn, though its kind is still named vehicle.
    EXPECT_EQ(std::string(lua_tostring(state, -1)), "onVehicleSpawn(" + n +
                                                        ",-1,10.0,20.0,30.0,0.0)onSpawnAddonComponent(" + n +
                                                        ",boat,vehicle,0)" + "onSpawnAddonComponent(" +
                                                        std::to_string(id + 1) + ",gone,vehicle,0)");
    lua_settop(state, 0);
    addons.scripts.release();
}

// Each queue operation returns a pointer that is null when there is no world. With one, it appends
// a single action, so list order is call order.
TEST(ScriptOperatorsNotifyQueue, QueueOperationsAppendActionsOfTheirKind)
{
    scene_addon_holder addons;
    auto scene = std::make_unique<c_scene>(c_scene::without_workers);
    scene->addons = &addons;
    c_script_operators operators;
    EXPECT_EQ(operators.queue_button_press(1, {0, 0, 0}), nullptr) << "no world yet";
    operators.world = scene.get();
    ASSERT_NE(operators.queue_button_press(1, {1, 2, 3}), nullptr);
    ASSERT_NE(operators.queue_tank_value(2, {0, 0, 0}, 5.5f, 3), nullptr);
    ASSERT_NE(operators.queue_weapon_value(3, {0, 0, 0}, 9.0f), nullptr);
    const auto& actions = addons.scripts.component_actions;
    // An assertion that stops the test, because the lines below index entries 0 to 2.
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(actions.at(0).kind, component_action_button);
    // The voxel was {1, 2, 3}, so z is 3.
    EXPECT_EQ(actions.at(0).voxel.z, 3);
    EXPECT_EQ(actions.at(1).kind, component_action_tank);
    // The tank's value goes into a and its last argument into c. 5.5 is exact in binary, so plain
    // equality holds.
    EXPECT_EQ(actions.at(1).a, 5.5f);
    EXPECT_EQ(actions.at(1).c, 3);
    EXPECT_EQ(actions.at(2).kind, component_action_weapon);
    EXPECT_EQ(actions.at(2).vehicle_id, 3u);
    // A newly queued action starts at age 0.
    EXPECT_EQ(actions.at(2).age, 0u);
}

} // namespace
