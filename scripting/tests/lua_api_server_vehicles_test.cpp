// The vehicle functions of `server` from a script: counts, the reading rules, the name and number
// checks before anything reaches the world, the damage rule and the flag events to the peers.

#include "net/messages/server_to_client_events_130_173.h"
#include "scripting/api/lua_api_server_vehicles.h"
#include "scripting/c_playlist_lua_script.h"
#include "settings/c_application_data.h"
#include "world/scene/script_chat_sink.h"
#include "world/script_operators/c_script_operators_silent.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdio>
#include <string>
#include <vector>

namespace
{

// %g keeps six significant digits and drops trailing zeros, which lets the expected texts stay
// short: 1.0 becomes "1", 80000 stays "80000", and a float 0.1 prints as "0.1" although its stored
// value is slightly larger.
std::string vehapi_number(double value)
{
    // The longest finite %g text is about 13 characters, such as "-1.23457e-308", so 32 bytes
    // never cut a value.
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Prints only the translation, elements 12 to 14 counted from zero; a script sees the same
// elements as m[13] to m[15]. matrix.translation(1, 2, 3) gives "(1,2,3)". The rotation part is
// left out, so a changed rotation would not fail a case.
std::string vehapi_where(const vx_mat4d& transform)
{
    return "(" + vehapi_number(transform.m[12]) + "," + vehapi_number(transform.m[13]) + "," +
           vehapi_number(transform.m[14]) + ")";
}

// Vehicles 1 and 5 exist; spawns succeed as vehicle 5 unless the path names "missing". Every call
// that would change the world is written down.
class vehapi_operations final : public c_script_operators_silent
{
public:
    // The call is written down before the outcome is decided, so a failed spawn still leaves its
    // line. That separates a name refused by the API (no line) from a file the world could not
    // spawn (a line and "-1,false").
    vehicle_registry_record* spawn_vehicle_file(vx_platform*, const vx_string& path,
                                                const vx_mat4d& transform, std::int32_t store,
                                                std::int32_t peer) override
    {
        calls.push_back("file " + std::string(path.view()) + " " + std::to_string(store) + " " +
                        std::to_string(peer) + " " + vehapi_where(transform));
        // Null is how a spawn reports failure; the word may stand anywhere in the path.
        return path.view().find("missing") == std::string_view::npos ? spawned() : nullptr;
    }
    // Succeeds for any addon and component. Both arrive here as integers, so the line shows how
    // the script's numbers were converted: 0.9 and 3.7 are recorded as 0 and 3.
    vehicle_registry_record* spawn_addon_vehicle(vx_platform*, std::uint32_t addon, std::int32_t component,
                                                 const vx_mat4d& transform, std::int32_t peer) override
    {
        calls.push_back("addon " + std::to_string(addon) + " " + std::to_string(component) + " " +
                        std::to_string(peer) + " " + vehapi_where(transform));
        return spawned();
    }
    // Ignores the record, so each successful spawn is reported to the script as "5,true".
    std::uint32_t vehicle_record_id(const vehicle_registry_record&) override { return 5; }
    // Leaves no line in calls, so a case does not show whether the API asked about existence.
    // despawnVehicle(7, true) is an example where the answer is false but the despawn is still
    // recorded.
    bool vehicle_exists(std::uint32_t id) override { return id == 1 || id == 5; }
    // One operation serves both setVehiclePos and setVehiclePosSafe; the leading word "move" or
    // "safe" records which flag the API passed. The input is echoed as the resulting transform,
    // which is why the safe case reads 1.0 back from m[13].
    bool set_vehicle_transform(std::uint32_t id, const vx_mat4d& transform, std::uint16_t peer,
                               vx_mat4d& out_transform, bool is_safe) override
    {
        calls.push_back(std::string(is_safe ? "safe " : "move ") + std::to_string(id) + " " +
                        std::to_string(peer) + " " + vehapi_where(transform));
        out_transform = transform;
        return vehicle_exists(id);
    }
    // The answer is a constant true, so a case that expects false proves the API answered by
    // itself, and its empty call list confirms that. The transform is not recorded.
    bool is_location_clear(const vx_mat4d&, const vx_vec3& size) override
    {
        calls.push_back("clear " + vehapi_number(size.x) + " " + vehapi_number(size.y) + " " +
                        vehapi_number(size.z));
        return true;
    }
    void despawn_vehicle(std::uint32_t id, bool is_instant) override
    {
        calls.push_back("despawn " + std::to_string(id) + (is_instant ? " now" : " later"));
    }
    // The voxel is appended only when the flag is set, which tells the one-argument form ("where
    // 1") from the four-argument form ("where 1 2,3,4").
    bool get_vehicle_transform(std::uint32_t id, vx_mat4d& out_transform, const vx_vec3i& voxel,
                               bool use_voxel) override
    {
        calls.push_back("where " + std::to_string(id) +
                        (use_voxel ? " " + std::to_string(voxel.x) + "," + std::to_string(voxel.y) + "," +
                                         std::to_string(voxel.z)
                                   : ""));
        // The 4.0 is written for unknown ids too. getVehiclePos(9) is expected to give 0.0, so
        // that case fails if the API hands a script the matrix of a failed lookup.
        out_transform = vx_mat4d();
        out_transform.m[12] = 4.0;
        return vehicle_exists(id);
    }
    // Receives values that are already scaled. Amount 250 is clamped to 100, giving 80000 damage
    // and a radius of 40 capped to 4; amount 1 gives 800 and 0.4; -5 and NaN give 0 and 0. A NaN
    // radius falls back to the derived 0.4, and a coordinate of 1e10, too large for these 32-bit
    // parameters, never gets here.
    void add_vehicle_damage(std::uint32_t id, float damage, float radius, std::int32_t x, std::int32_t y,
                            std::int32_t z) override
    {
        calls.push_back("damage " + std::to_string(id) + " " + vehapi_number(damage) + " " +
                        vehapi_number(radius) + " " + std::to_string(x) + "," + std::to_string(y) + "," +
                        std::to_string(z));
    }
    void set_vehicle_tooltip(std::uint32_t id, const vx_string& text) override
    {
        calls.push_back("tooltip " + std::to_string(id) + " " + std::string(text.view()));
    }

    // Lines stay in call order and are never cleared; each case builds its own host and so starts
    // with an empty list.
    std::vector<std::string> calls;

private:
    vehicle_registry_record* spawned()
    {
        // Only its address is handed around; the id comes from vehicle_record_id.
        return reinterpret_cast<vehicle_registry_record*>(&m_record);
    }
    alignas(16) unsigned char m_record[16] = {};
};

// Takes the place of the session and turns the events meant for peers into text lines that a case
// can compare.
class vehapi_peers final : public script_chat_sink
{
public:
    void send_chat(std::string_view, std::string_view) override {}
    // Runs the maker on a local list, which owns the events, and copies what it needs into strings
    // before the list is destroyed. The peer argument is ignored, so the lines do not tell whom an
    // event was addressed to.
    void send_events(std::uint16_t, const script_event_maker& make) override
    {
        c_server_to_client_event_list list;
        make(list);
        for (vx_owned_ptr<c_server_to_client_event>& event : list)
        {
            // The concrete class is found by dynamic_cast. An event of any other class leaves no
            // line, so a case cannot notice one; a new kind needs its own branch here.
            if (const auto* data =
                    dynamic_cast<const c_server_to_client_event_set_vehicle_data*>(event.get()))
                events.push_back("147 " + std::to_string(data->vehicle_id) + " " +
                                 std::to_string(data->value) + (data->flag ? " on" : " off"));
            else if (const auto* tip =
                         dynamic_cast<const c_server_to_client_event_set_vehicle_tooltip*>(event.get()))
                events.push_back("146 " + std::to_string(tip->vehicle_id) + " " +
                                 std::string(tip->tooltip.view()));
        }
    }

    std::vector<std::string> events;
};

// One complete script environment per case. The script host is given the addresses of the members
// beside it, so the object has to stay where it was built while scripts run.
class vehapi_host
{
public:
    vehapi_host()
    {
        host.host.path = vx_string("data/missions/ours");
        host.host.application = &application;
        host.host.operations = &operations.operations();
        host.host.session = &peers;
        // The script runs only if the state was created, and ready holds the result of both steps.
        // show relies on table.pack, whose n counts trailing nils too: the results nil and false
        // become "nil,false", and no results at all become an empty text.
        ready = host.create_state(pool) &&
                host.run_script(vx_string("function show(...) local t = table.pack(...) local s = {} "
                                          "for i = 1, t.n do s[i] = tostring(t[i]) end "
                                          "return table.concat(s, ',') end"));
    }

    // The results of a call as "a,b,c"; "error: ..." when it raised.
    std::string eval(const std::string& expression)
    {
        lua_State* state = host.state();
        // The expression is the last thing in the argument list, so Lua passes on all of its
        // results. For the same reason a case may hold a function that is called on the spot to
        // pick out single matrix elements.
        const std::string chunk = "return show(" + expression + ")";
        std::string text;
        // Whichever step fails leaves its message on top of the stack, and success leaves the one
        // string from show, so index -1 is right in both branches. A syntax error in a case also
        // reads as "error: ...".
        if (luaL_loadstring(state, chunk.c_str()) != LUA_OK || lua_pcall(state, 0, 1, 0) != LUA_OK)
            text = std::string("error: ") + lua_tostring(state, -1);
        else
            text = lua_tostring(state, -1);
        // Done after the copy into text, because the pointer from lua_tostring is only sure to be
        // valid while its value is on the stack.
        lua_settop(state, 0);
        return text;
    }

    // Members are destroyed in reverse order, so the script host goes first and the application,
    // operations, peers and pool it was given outlive it. Keep host below them.
    c_application_data application;
    vehapi_operations operations;
    vehapi_peers peers;
    lua_memory_pool pool{addon_limits::pool_bytes, addon_limits::state_bytes};
    c_playlist_lua_script host;
    bool ready = false;
};

// One row of a table: what the script evaluates, and what must come back from it and reach the
// recorders.
struct vehapi_case
{
    const char* expression;
    // The results; a text starting with "error:" is found inside the raised message.
    const char* expected;
    // What reached the operations, then the peers, joined by "; ".
    const char* calls;
    // Left out means that no event may be sent; the text is compared in either case.
    const char* events = "";
};

// An empty list gives an empty text, which is how a case states that nothing was called.
std::string vehapi_joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : "; ") + line;
    return text;
}

class LuaApiServerVehicles : public ::testing::TestWithParam<vehapi_case>
{
};

// Runs one case in a fresh host and compares three things: the results, the operations and the
// events.
TEST_P(LuaApiServerVehicles, ReadsChecksAndCalls)
{
    vehapi_host host;
    ASSERT_TRUE(host.ready);
    const vehapi_case& c = GetParam();
    const std::string got = host.eval(c.expression);
    const std::string expected = c.expected;
    // rfind with position 0 can only match at the start, so this is a prefix test.
    if (expected.rfind("error:", 0) == 0)
    {
        // Seven characters are "error: " with its space. The rest is searched for instead of
        // compared whole, because a raised Lua message may carry the chunk name and line in front.
        EXPECT_NE(got.find(expected.substr(7)), std::string::npos) << c.expression << " -> " << got;
    }
    else
    {
        EXPECT_EQ(got, expected) << c.expression;
    }
    // Checked for raising cases as well, which shows that a bad name or count is refused before
    // the world is touched.
    EXPECT_EQ(vehapi_joined(host.operations.calls), c.calls) << c.expression;
    EXPECT_EQ(vehapi_joined(host.peers.events), c.events) << c.expression;
}

// Numbers that do not fit (NaN, 1e20) give "-1,false" without a call, while bad names raise. A
// slash inside a name is fine ('boats/skiff'); a leading slash, "..", a drive prefix, a backslash,
// an empty name and a zero byte are not. Escapes pass through C++ and then Lua, so four
// backslashes here are one in the name. In the file lines, 4 and -1 are the store and the peer.
INSTANTIATE_TEST_SUITE_P(
    Spawns, LuaApiServerVehicles,
    ::testing::Values(
        vehapi_case{"server.spawnAddonVehicle(matrix.translation(1, 2, 3), 0.9, 3.7)", "5,true",
                    "addon 0 3 -1 (1,2,3)"},
        vehapi_case{"server.spawnAddonVehicle(matrix.translation(1, 2, 3), 0/0, 1)", "-1,false", ""},
        vehapi_case{"server.spawnAddonVehicle(matrix.translation(1, 2, 3), 1e20, 1)", "-1,false", ""},
        vehapi_case{"server.spawnAddonVehicle(matrix.translation(1, 2, 3), 0, 1e20)", "-1,false", ""},
        // A transform the placement rule refuses reaches the operations, which refuse it with a
        // console line (the recording operations accept it).
        vehapi_case{"server.spawnAddonVehicle(matrix.translation(0/0, 2, 3), 0, 1)", "5,true",
                    "addon 0 1 -1 (-nan,2,3)"},
        vehapi_case{"server.spawnVehicle(matrix.translation(1, 2, 3), 'skiff')", "5,true",
                    "file data/vehicles/skiff.xml 4 -1 (1,2,3)"},
        vehapi_case{"server.spawnVehicleSavefile(matrix.translation(1, 2, 3), 'boats/skiff')", "5,true",
                    "file data/vehicles/boats/skiff.xml 4 -1 (1,2,3)"},
        vehapi_case{"server.spawnVehicle(matrix.translation(1, 2, 3), 'missing')", "-1,false",
                    "file data/vehicles/missing.xml 4 -1 (1,2,3)"},
        vehapi_case{"server.spawnVehicle(matrix.translation(1, 2, 3), '../debris/buoy')",
                    "error: invalid vehicle name", ""},
        vehapi_case{"server.spawnVehicle(matrix.translation(1, 2, 3), '/etc/hosts')",
                    "error: invalid vehicle name", ""},
        vehapi_case{"server.spawnVehicle(matrix.translation(1, 2, 3), 'a/../../b')",
                    "error: invalid vehicle name", ""},
        vehapi_case{"server.spawnVehicle(matrix.translation(1, 2, 3), 'C:x')", "error: invalid vehicle name",
                    ""},
        vehapi_case{"server.spawnVehicle(matrix.translation(1, 2, 3), '\\\\x')",
                    "error: invalid vehicle name", ""},
        vehapi_case{"server.spawnVehicle(matrix.translation(1, 2, 3), '')", "error: invalid vehicle name",
                    ""},
        vehapi_case{"server.spawnVehicle(matrix.translation(1, 2, 3), 'a\\0b')",
                    "error: invalid vehicle name", ""},
        vehapi_case{"server.spawnVehicle(matrix.translation(1, 2, 3))", "error: Wrong number of args", ""},
        vehapi_case{"server.despawnVehicle(7, true)", "false", "despawn 7 now"},
        vehapi_case{"server.despawnVehicle(1, false)", "true", "despawn 1 later"},
        vehapi_case{"server.cleanVehicles(1)", "error: Wrong number of args", ""}));

// getVehiclePos takes one or four arguments, so three raise. Infinity in a transform is passed on
// to the operations, but a size of NaN or 1e300 is answered with false before them. Index 13 in a
// script is element 12 in C++. The 65535 is the peer value both setters pass.
INSTANTIATE_TEST_SUITE_P(
    Places, LuaApiServerVehicles,
    ::testing::Values(
        vehapi_case{"server.getVehiclePos(1, 0, 0)", "error: Wrong number of args", ""},
        vehapi_case{"(function() local m, f = server.getVehiclePos(1) return m[13], f end)()", "4.0,true",
                    "where 1"},
        vehapi_case{"(function() local m, f = server.getVehiclePos(1, 2, 3, 4) return m[13], f end)()",
                    "4.0,true", "where 1 2,3,4"},
        vehapi_case{"(function() local m, f = server.getVehiclePos(9) return m[13], f end)()", "0.0,false",
                    "where 9"},
        vehapi_case{"server.setVehiclePos(1, matrix.translation(1, 2, 3))", "true", "move 1 65535 (1,2,3)"},
        vehapi_case{"server.setVehiclePos(1, matrix.translation(1/0, 2, 3))", "true",
                    "move 1 65535 (inf,2,3)"},
        vehapi_case{"(function() local ok, m = server.setVehiclePosSafe(1, matrix.translation(1, 2, 3)) "
                    "return ok, m[13] end)()",
                    "true,1.0", "safe 1 65535 (1,2,3)"},
        vehapi_case{"server.isLocationClear(matrix.translation(1, 2, 3), 1, 2, 0.1)", "true",
                    "clear 1 2 0.1"},
        vehapi_case{"server.isLocationClear(matrix.translation(1, 2, 3), 0/0, 2, 3)", "false", ""},
        vehapi_case{"server.isLocationClear(matrix.translation(1, 2, 3), 1e300, 2, 3)", "false", ""}));

// The flag setters send their event even for an unknown vehicle: 12345 returns false and still
// yields a line. The middle number tells the flags apart, 0 editable, 1 map, 2 invulnerable.
// Passing 0 switches a flag on, since 0 is true in Lua. A tooltip goes to both the operations and
// the peers.
INSTANTIATE_TEST_SUITE_P(
    Flags, LuaApiServerVehicles,
    ::testing::Values(vehapi_case{"server.setVehicleEditable(12345, true)", "false", "", "147 12345 0 on"},
                      vehapi_case{"server.setVehicleShowOnMap(1, false)", "true", "", "147 1 1 off"},
                      vehapi_case{"server.setVehicleInvulnerable(1, 0)", "true", "", "147 1 2 on"},
                      vehapi_case{"server.setVehicleTooltip(1, 'hi')", "true", "tooltip 1 hi", "146 1 hi"},
                      vehapi_case{"server.getVehicleData(999)", "nil,false", ""},
                      vehapi_case{"server.getVehicleName(999)", ",false", ""},
                      vehapi_case{"server.getVehicleFireCount(1)", "0,true", ""}));

// server.addDamage: the amount clamped to [0, 100] times 800; the radius given, or damage / 2000
// at most 4.
INSTANTIATE_TEST_SUITE_P(
    Damage, LuaApiServerVehicles,
    ::testing::Values(vehapi_case{"server.addDamage(1, 250, 0, 0, 0)", "", "damage 1 80000 4 0,0,0"},
                      vehapi_case{"server.addDamage(1, 1, 0, 0, 0)", "", "damage 1 800 0.4 0,0,0"},
                      vehapi_case{"server.addDamage(1, -5, 0, 0, 0)", "", "damage 1 0 0 0,0,0"},
                      vehapi_case{"server.addDamage(1, 0/0, 1, 2, 3)", "", "damage 1 0 0 1,2,3"},
                      vehapi_case{"server.addDamage(1, 1, 0, 0, 0, 2)", "", "damage 1 800 2 0,0,0"},
                      vehapi_case{"server.addDamage(1, 1, 0, 0, 0, 0/0)", "", "damage 1 800 0.4 0,0,0"},
                      vehapi_case{"server.addDamage(1, 1, 1e10, 0, 0)", "", ""},
                      vehapi_case{"server.addDamage(1, 1, 0, 0)", "error: Wrong number of args", ""}));

} // namespace
