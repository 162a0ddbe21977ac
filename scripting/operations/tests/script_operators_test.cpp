/*
 * Checks the script operations mainly through what they return and what they leave behind: on a
 * Lua stack, in the world's records, or in caller-supplied outputs. The push operations run from a
 * table of cases, and their results are turned into text so that a single string comparison covers
 * the number, order, type and content of the values. The other tests call an operations object
 * directly, with its world pointer null, set, or first one and then the other. A null world must
 * give the neutral answer, and several tests check that before attaching a scene. Scenes are built
 * without workers, and one is saved and loaded again to show that its map id counter survives.
 */
#include "engine/core/math/transform_orthonormal.h"
#include "net/messages/c_client_to_server_request.h"
#include "scripting/operations/c_script_operators.h"
#include "world/scene/c_scene.h"
#include "world/scene/tests/archive_helpers.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Lets a unique_ptr own a Lua state, so the state is closed even when an assertion leaves the test
// early.
struct lua_closer
{
    void operator()(lua_State* state) const { lua_close(state); }
};
using lua_owner = std::unique_ptr<lua_State, lua_closer>;

// One stack value as text; a table's entries sorted by key.
std::string value_text(lua_State* state, int index)
{
    // The code below pushes values, which would shift what a negative index refers to, so the
    // index is made absolute first.
    index = lua_absindex(state, index);
    switch (lua_type(state, index))
    {
    case LUA_TNIL:
        return "nil";
    case LUA_TBOOLEAN:
        return lua_toboolean(state, index) != 0 ? "true" : "false";
    case LUA_TNUMBER:
    case LUA_TSTRING:
        lua_pushvalue(state, index);
        {
            // Integers get an i in front, so integer 0 reads i0 while float 8 reads 8.0 and the
            // string 0 reads plain 0.
            std::string text = lua_isinteger(state, -1) != 0 ? "i" : "";
            text += luaL_tolstring(state, -1, nullptr);
            // Removes two values: the copy pushed above and the string that luaL_tolstring pushed.
            lua_pop(state, 2);
            return text;
        }
    case LUA_TTABLE:
    {
        std::vector<std::string> entries;
        lua_pushnil(state);
        while (lua_next(state, index) != 0)
        {
            // The key is at -2 and the value at -1. The recursive calls leave the stack as they
            // found it, and the key itself unchanged, which lua_next needs to go on.
            entries.push_back(value_text(state, -2) + "=" + value_text(state, -1));
            // Drops the value only, since lua_next takes the key to find the next entry.
            lua_pop(state, 1);
        }
        // lua_next visits keys in no set order, so the entries are sorted to make the text
        // repeatable.
        std::sort(entries.begin(), entries.end());
        std::string text = "{";
        for (const std::string& entry : entries)
            text += (text.size() > 1 ? "," : "") + entry;
        return text + "}";
    }
    // Functions, userdata and the like have no comparable content here, so only the type name is
    // given.
    default:
        return lua_typename(state, lua_type(state, index));
    }
}

// Everything above `base`, space-separated.
std::string stack_text(lua_State* state, int base)
{
    // Stays empty when nothing lies above base. Two values, nil then false, read as "nil false".
    std::string text;
    for (int i = base + 1; i <= lua_gettop(state); ++i)
        text += (text.empty() ? "" : " ") + value_text(state, i);
    return text;
}

using push_call = std::function<std::string(c_script_operators&, lua_State*, std::uint32_t)>;

std::string flag(bool value)
{
    return value ? "true" : "false";
}

// One push operation with its expected outcome. The call returns text, so operations returning
// bool, a count, a vector or nothing can share one table.
struct push_case
{
    const char* name;
    push_call call;
    // What the operation returned, and what it left on the stack.
    const char* result;
    const char* stack;
};

const vx_vec3i at_voxel{1, 2, 3};
const vx_string by_name("Switch");

// Builds the full table: eleven cases written out, then two for each of the nine component kinds,
// 29 in all. Operations whose result is not looked at return "-" through the comma operator.
std::vector<push_case> push_cases()
{
    using ops = c_script_operators;
    std::vector<push_case> cases = {
        {"push_vehicle_data",
         [](ops& o, lua_State* s, std::uint32_t id) { return flag(o.push_vehicle_data(s, id)); }, "false",
         ""},
        {"push_zones_with_tags",
         [](ops& o, lua_State* s, std::uint32_t) { return o.push_zones_with_tags(s, vx_string("a,b")), "-"; },
         "-", "{}"},
        {"push_all_zones", [](ops& o, lua_State* s, std::uint32_t) { return o.push_all_zones(s), "-"; }, "-",
         "{}"},
        {"push_zones_matching",
         [](ops& o, lua_State* s, std::uint32_t)
         {
             // This operation is called with a value already on the stack. The true pushed here
             // ends up below the result table, and lua_remove takes it away so that just the table
             // is compared.
             lua_pushboolean(s, 1);
             o.push_zones_matching(s);
             lua_remove(s, -2);
             return "-";
         },
         "-", "{}"},
        {"push_addon_count", [](ops& o, lua_State* s, std::uint32_t) { return o.push_addon_count(s), "-"; },
         "-", "i0"},
        {"push_addon_data",
         [](ops& o, lua_State* s, std::uint32_t id) { return flag(o.push_addon_data(s, id)); }, "false",
         "nil"},
        {"push_location_data",
         [](ops& o, lua_State* s, std::uint32_t id) { return flag(o.push_location_data(s, id, 0)); }, "false",
         "nil"},
        {"push_location_component_data",
         [](ops& o, lua_State* s, std::uint32_t id)
         { return flag(o.push_location_component_data(s, id, 0, 0)); },
         "false", "nil"},
        {"push_volcanos", [](ops& o, lua_State* s, std::uint32_t) { return o.push_volcanos(s), "-"; }, "-",
         "{}"},
        {"push_start_tile",
         [](ops& o, lua_State* s, std::uint32_t)
         {
             // Starts at 5, 5, 5 so that an output left unwritten would show. The returned vector
             // must also equal the output, or the case reports "differs".
             vx_vec3d out(5.0, 5.0, 5.0);
             const vx_vec3d back = o.push_start_tile(out, s);
             return back == out
                        ? std::to_string(out.x) + "," + std::to_string(out.y) + "," + std::to_string(out.z)
                        : std::string("differs");
         },
         "0.000000,8.000000,0.000000", "{name=data/tiles/island12.xml,x=0.0,y=8.0,z=0.0}"},
        {"push_addon_index_by_path",
         [](ops& o, lua_State* s, std::uint32_t)
         { return o.push_addon_index_by_path(s, vx_string("x"), 4), "-"; },
         "-", ""},
    };
    // The component tables: the data table and true, or nil and false.
    using at_voxel_push = int (ops::*)(lua_State*, std::uint32_t, const vx_vec3i&);
    using by_name_push = int (ops::*)(lua_State*, std::uint32_t, const vx_string&);
    // Pairs the two lookups of one component kind, by voxel and by name. Member pointers let both
    // go through the same loop.
    struct component_pair
    {
        const char* at_voxel_name;
        at_voxel_push at_voxel_call;
        const char* by_name_name;
        by_name_push by_name_call;
    };
    const component_pair pairs[] = {
        {"push_vehicle_sign_at_voxel", &ops::push_vehicle_sign_at_voxel, "push_vehicle_sign_by_name",
         &ops::push_vehicle_sign_by_name},
        {"push_vehicle_button_at_voxel", &ops::push_vehicle_button_at_voxel, "push_vehicle_button_by_name",
         &ops::push_vehicle_button_by_name},
        {"push_vehicle_dial_at_voxel", &ops::push_vehicle_dial_at_voxel, "push_vehicle_dial_by_name",
         &ops::push_vehicle_dial_by_name},
        {"push_vehicle_tank_at_voxel", &ops::push_vehicle_tank_at_voxel, "push_vehicle_tank_by_name",
         &ops::push_vehicle_tank_by_name},
        {"push_vehicle_battery_at_voxel", &ops::push_vehicle_battery_at_voxel, "push_vehicle_battery_by_name",
         &ops::push_vehicle_battery_by_name},
        {"push_vehicle_hopper_at_voxel", &ops::push_vehicle_hopper_at_voxel, "push_vehicle_hopper_by_name",
         &ops::push_vehicle_hopper_by_name},
        {"push_vehicle_weapon_at_voxel", &ops::push_vehicle_weapon_at_voxel, "push_vehicle_weapon_by_name",
         &ops::push_vehicle_weapon_by_name},
        {"push_vehicle_seat_at_voxel", &ops::push_vehicle_seat_at_voxel, "push_vehicle_seat_by_name",
         &ops::push_vehicle_seat_by_name},
        {"push_vehicle_rope_hook_at_voxel", &ops::push_vehicle_rope_hook_at_voxel,
         "push_vehicle_rope_hook_by_name", &ops::push_vehicle_rope_hook_by_name},
    };
    for (const component_pair& pair : pairs)
    {
        // Copies the member pointer into the lambda, because the pairs array is gone once this
        // function returns. The returned 2 is the number of values pushed: nil and false.
        cases.push_back({pair.at_voxel_name,
                         [call = pair.at_voxel_call](ops& o, lua_State* s, std::uint32_t id)
                         { return std::to_string((o.*call)(s, id, at_voxel)); },
                         "2", "nil false"});
        cases.push_back({pair.by_name_name,
                         [call = pair.by_name_call](ops& o, lua_State* s, std::uint32_t id)
                         { return std::to_string((o.*call)(s, id, by_name)); },
                         "2", "nil false"});
    }
    return cases;
}

// Every push_ operation leaves exactly its not-found values above what the caller had on the
// stack, with and without a world, for a small id and for one never given.
TEST(ScriptOperatorsPush, EachLeavesItsNotFoundValuesAndNothingElse)
{
    auto scene = std::make_unique<c_scene>(c_scene::without_workers);
    c_script_operators operators;
    const std::vector<push_case> cases = push_cases();
    // Has to change with the table, so a case cannot be added or lost unnoticed.
    EXPECT_EQ(cases.size(), 29u);
    // The cast gives both list elements the same type, which the loop's initializer list needs.
    for (c_scene* world : {static_cast<c_scene*>(nullptr), scene.get()})
    {
        operators.world = world;
        // 4000000000 is above 2147483647, so an id passed through a signed 32-bit integer would
        // turn negative.
        for (const std::uint32_t id : {1u, 4000000000u})
        {
            for (const push_case& c : cases)
            {
                SCOPED_TRACE(std::string(c.name) + " id " + std::to_string(id) +
                             (world ? " with a world" : ""));
                // A new state for every case, so values left by one cannot hide a mistake in the
                // next.
                const lua_owner state(luaL_newstate());
                // Stands for what a caller already has on the stack. It must still be there,
                // unchanged, after the call: popping too much would remove it.
                lua_pushliteral(state.get(), "caller's");
                const int base = lua_gettop(state.get());
                EXPECT_EQ(c.call(operators, state.get(), id), c.result);
                EXPECT_EQ(stack_text(state.get(), base), c.stack);
                EXPECT_STREQ(lua_tostring(state.get(), base), "caller's");
            }
        }
    }
}

// getOilDeposits: nothing without a world; with one, the world layers' deposits in list order.
TEST(ScriptOperatorsPush, OilDepositsAreTheWorldsOwnList)
{
    c_script_operators operators;
    const lua_owner none(luaL_newstate());
    EXPECT_FALSE(operators.push_oil_deposits(none.get()));
    // A false return still leaves one nil on the stack.
    EXPECT_EQ(stack_text(none.get(), 0), "nil");

    auto scene = std::make_unique<c_scene>(c_scene::without_workers);
    // The amount 1.25 is read back below as oil 12.5, ten times the stored figure.
    scene->layers.add_oil_deposit({100.0, -200.0, 50.0}, 1.25f, 150.0f);
    scene->layers.add_oil_deposit({9000.0, -250.0, 50.0}, 4.0f, 120.0f);
    operators.world = scene.get();
    const lua_owner state(luaL_newstate());
    EXPECT_TRUE(operators.push_oil_deposits(state.get()));
    ASSERT_TRUE(lua_istable(state.get(), -1));
    EXPECT_EQ(luaL_len(state.get(), -1), 2);
    // Lua lists start at 1, so this is the deposit added first.
    lua_rawgeti(state.get(), -1, 1);
    lua_getfield(state.get(), -1, "oil");
    EXPECT_DOUBLE_EQ(lua_tonumber(state.get(), -1), 12.5);
    // The oil value is now on top, so the entry's table is at -2.
    lua_getfield(state.get(), -2, "x");
    EXPECT_DOUBLE_EQ(lua_tonumber(state.get(), -1), 100.0);
}

// Map ids count on the world's counter: consecutive, 1 first in a new world, and on from the
// saved value after a save and load.
TEST(ScriptOperatorsWorld, MapIdsCountOnTheSavedCounter)
{
    c_script_operators operators;
    // 0 means no id was given, as a world's own ids begin at 1.
    EXPECT_EQ(operators.next_map_id(), 0u) << "no world";

    auto scene = std::make_unique<c_scene>(c_scene::without_workers);
    operators.world = scene.get();
    EXPECT_EQ(operators.next_map_id(), 1u);
    EXPECT_EQ(operators.next_map_id(), 2u);
    EXPECT_EQ(operators.next_map_id(), 3u);

    const vx_serialise_context context(nullptr, nullptr, serialise_flags_full);
    // Makes the archive body for a scene. The same body serves writing and reading, so the two
    // cannot differ in layout. It holds references only, so the scene and the context must outlive
    // it.
    const auto body = [&context](c_scene& s)
    {
        return [&s, &context](vx_archive& a, vx_xml_node* root)
        { serialise_child_scene(a, context, root, "scene", s); };
    };
    // Saving does not move the counter, so after ids 1 to 3 both formats expect the loaded world
    // to go on with 4.
    for (const e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        SCOPED_TRACE(mode == e_archive_mode::xml ? "xml" : "binary");
        const auto bytes = write_archive(mode, body(*scene), e_binary_format::snapshot);
        auto back = std::make_unique<c_scene>(c_scene::without_workers);
        read_archive(mode, bytes, body(*back), e_binary_format::snapshot);
        // A separate operations object on the loaded scene, so the original scene's counter is not
        // touched.
        c_script_operators loaded;
        loaded.world = back.get();
        EXPECT_EQ(loaded.next_map_id(), 4u);
        EXPECT_EQ(loaded.next_map_id(), 5u);
    }
}

// The rate is 1 without a world and at normal speed, 400 during fast forward, and returns to 1
// when that is switched off.
TEST(ScriptOperatorsWorld, ClockRateFollowsFastForward)
{
    c_script_operators operators;
    EXPECT_EQ(operators.get_clock_rate(), 1) << "no world";
    auto scene = std::make_unique<c_scene>(c_scene::without_workers);
    operators.world = scene.get();
    EXPECT_EQ(operators.get_clock_rate(), 1);
    scene->clock.set_fast_forward(true);
    EXPECT_EQ(operators.get_clock_rate(), 400);
    scene->clock.set_fast_forward(false);
    EXPECT_EQ(operators.get_clock_rate(), 1);
}

// The operations that refuse: not-found values whatever they are given, and outs set to their
// neutral values.
TEST(ScriptOperatorsWorld, StandInsGiveNotFoundValues)
{
    // No world is attached at any point in this test, so each call has to cope with a null one.
    c_script_operators operators;
    EXPECT_EQ(operators.get_addon_path(vx_string("keeper"), false), vx_string("none"));
    EXPECT_EQ(operators.find_addon_by_name(vx_string("keeper")), -1);
    EXPECT_EQ(operators.find_location_by_name(0, vx_string("dock")), -1);
    // Holds old text so that the checks can tell it was replaced: the refusal is both returned and
    // written here.
    vx_string message("old");
    script_request_queue requests;
    EXPECT_EQ(operators.set_seated_at_voxel(message, requests, 1, 2, at_voxel),
              vx_string("object or vehicle is null"));
    EXPECT_EQ(message, vx_string("object or vehicle is null"));
    EXPECT_EQ(operators.set_seated_by_name(message, requests, 1, 2, by_name),
              vx_string("object or vehicle is null"));
    // A refused seating must not leave a request in the queue.
    EXPECT_EQ(requests.size(), 0u);
    EXPECT_FALSE(operators.set_creature_move_target(1, vx_vec3d()));
    EXPECT_FALSE(operators.spawn_vehicle_rope(nullptr, 1, at_voxel, 2, at_voxel, 5.0f, 0));
    bool inside = false;
    EXPECT_FALSE(operators.is_in_zone(vx_string("dock"), vx_vec3d(), inside));
    EXPECT_FALSE(inside);
    EXPECT_EQ(operators.find_object(1), nullptr);
    EXPECT_EQ(operators.queue_button_press(1, at_voxel), nullptr);
}

// A spawn succeeds only with a world, a kind found in the table and a usable position. Otherwise
// it returns null and adds no record.
TEST(ScriptOperatorsObjects, CreaturesComeFromTheCreatorOnlyForKindsOfTheTable)
{
    c_script_operators operators;
    vx_mat4d place;
    place.set_translation({1.0, 2.0, 3.0});
    EXPECT_EQ(operators.spawn_creature(place, 1, 1.0f), nullptr) << "no world";
    auto scene = std::make_unique<c_scene>(c_scene::without_workers);
    operators.world = scene.get();
    c_object_record* bear = operators.spawn_creature(place, 1, 2.0f);
    ASSERT_NE(bear, nullptr);
    EXPECT_EQ(bear->creature_type, 1);
    // Kind 1 at size 2 has a health of 600.
    EXPECT_EQ(bear->pseudo_health, 600.0f);
    EXPECT_EQ(operators.spawn_creature(place, 105, 1.0f), nullptr);
    EXPECT_EQ(operators.spawn_creature(place, -1, 1.0f), nullptr);
    // A position that is not a number is refused even though kind and size are fine.
    vx_mat4d nowhere = place;
    nowhere.set_translation({std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0});
    EXPECT_EQ(operators.spawn_creature(nowhere, 4, 1.0f), nullptr);
    // Only the bear is there, so the three refused spawns left nothing behind.
    EXPECT_EQ(scene->objects.records().size(), 1u);
}

// What a script gives a creature or an animal is made something the world can hold: a size past the
// largest is clamped (its health stays finite), scaled or skewed axes keep only their rotation.
TEST(ScriptOperatorsObjects, HugeSizesAndScaledAxesAreMadeRight)
{
    c_script_operators operators;
    auto scene = std::make_unique<c_scene>(c_scene::without_workers);
    operators.world = scene.get();
    vx_mat4d place;
    place.set_translation({1.0, 2.0, 3.0});
    // Each size is above the limit of 100. 3e38 is close to the largest float, about 3.4e38, so a
    // health multiplied by it before clamping could become infinite.
    for (const float size : {3e38f, std::numeric_limits<float>::max(), 1000.0f})
    {
        c_object_record* bear = operators.spawn_creature(place, 1, size);
        ASSERT_NE(bear, nullptr) << size;
        EXPECT_EQ(bear->creature_scale, 100.0f) << size;
        EXPECT_TRUE(std::isfinite(bear->pseudo_health)) << size;
        c_object_record* shark = operators.spawn_animal(place, 4, size);
        ASSERT_NE(shark, nullptr) << size;
        EXPECT_EQ(shark->animal_scale, 100.0f) << size;
        EXPECT_TRUE(std::isfinite(shark->pseudo_health)) << size;
    }
    // Infinity is refused outright, not clamped to 100 like the large finite sizes.
    EXPECT_EQ(operators.spawn_creature(place, 1, std::numeric_limits<float>::infinity()), nullptr);

    vx_mat4d scaled = place;
    // Scales the three axes only and leaves the translation alone. At 1e150 a squared entry,
    // 1e300, still fits a double, but the determinant grows by 1e450 and does not.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            scaled.at(r, c) *= 1e150;
    c_object_record* crate = operators.spawn_object(scaled, 1);
    ASSERT_NE(crate, nullptr);
    // The spawned object must have unit, perpendicular axes again, while the position from place,
    // with y at 2, is kept.
    EXPECT_TRUE(transform_is_orthonormal(crate->transform));
    EXPECT_EQ(crate->transform.translation().y, 2.0);
}

} // namespace
