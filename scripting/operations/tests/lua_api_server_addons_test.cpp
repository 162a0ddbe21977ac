// The add-on functions of `server` and the operations behind them: add-on, location and
// component lookups, location and component spawns with their parents and their budgets, and the
// zone queries.

#include "engine/core/rate_limited_log.h"
#include "engine/core/tests/temp_user_folder.h"
#include "engine/core/vx_log_output.h"
#include "scripting/api/lua_api_server_addons.h"
#include "scripting/c_playlist_lua_script.h"
#include "scripting/operations/c_script_operators.h"
#include "scripting/scene_addon_holder.h"
#include "world/objects/c_object_record.h"
#include "world/scene/c_scene.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Its last part, zone_probe, is also the add-on's name.
constexpr const char* probe_folder = "data/missions/zone_probe";

// Keeps the log's lines as copies, so a test can look for a word in them after the call that
// logged it.
struct kept_lines final : vx_log_output
{
    void write(const char* text) override { lines.emplace_back(text); }
    [[nodiscard]] const char* name() const override { return "test"; }
    std::vector<std::string> lines;
};

// The tag text goes into the component's `name`, and the name a script sees into `display_name`.
// The reference returned is to the stored component, so a caller can fill in further fields.
addon_component_record& add_component(c_mission_location_descriptor& location, e_mission_component_type type,
                                      std::uint32_t id, const char* display_name, const char* tags)
{
    auto component = vx_make_owned<addon_component_record>();
    component->component_type = type;
    component->id = id;
    component->display_name = vx_string(display_name);
    component->name = vx_string(tags);
    // A cube of 10 m about the component, so its faces lie 5 m from the centre. The zone cases
    // count on that.
    component->spawn_bounds = {{-5.0, -5.0, -5.0}, {5.0, 5.0, 5.0}};
    return *location.components.push_back(std::move(component));
}

c_mission_location_descriptor& add_location(c_playlist& addon, std::uint32_t id, const char* name,
                                            const char* tile)
{
    auto location = vx_make_owned<c_mission_location_descriptor>();
    location->id = id;
    location->name = vx_string(name);
    location->tile = vx_string(tile);
    return *addon.locations.push_back(std::move(location));
}

// Lua helpers the cases share: a list of results as text.
constexpr const char* lua_prelude = R"(
local function t(...) local a = table.pack(...) local out = {} for i = 1, a.n do out[i] = tostring(a[i]) end
  return table.concat(out, ' ') end
local function second(a, b) return tostring(b) end
local function names(zones) local out = {} for _, z in ipairs(zones) do out[#out + 1] = z.name end
  return table.concat(out, '|') end
)";

// A world with the probe add-on ("harbour": Zone A, Zone B, a cargo zone, the raft, a fire and a
// button on the raft; "north" in the arctic with one zone), its operations and one script of it.
class AddonApi : public temp_user_folder
{
protected:
    // Sets up the add-on first, then the script state with the `server` functions, then opens a
    // script tick. Tests should check `ready` before running a chunk, since a failure to make the
    // state is only noted there.
    void SetUp() override
    {
        temp_user_folder::SetUp();
        // The raft component has id 4 and names no file, so this is the file in the add-on's
        // folder that its spawn uses.
        put(user(std::string(probe_folder) + "/vehicle_4.xml"), "<vehicle/>");
        scene->addons = &holder;
        scene->tile_file_lock = &lock;
        operators.world = scene.get();
        operators.links.log = &log;
        scene->script_operators = &operators.operations();
        // Takes index 0, so the probe add-on has index 1, which the chunks pass as the add-on's
        // index.
        holder.playlists.playlists.push_back(vx_make_owned<c_playlist>())->name = vx_string("other");
        probe = holder.playlists.playlists.push_back(vx_make_owned<c_playlist>()).get();
        probe->name = vx_string("zone_probe");
        probe->folder_path = vx_string(probe_folder);
        // The script host below is given the same folder and store, so a call without a name finds
        // this add-on as its own.
        probe->file_store = 4;
        c_mission_location_descriptor& harbour = add_location(*probe, 1, "harbour", "");
        add_component(harbour, addon_component_zone, 1, "Zone A", "probe,a");
        // Moved 100 m along x, so that its box does not overlap Zone A's.
        add_component(harbour, addon_component_zone, 2, "Zone B", "probe,b")
            .spawn_transform.set_translation({100.0f, 0.0f, 0.0f});
        add_component(harbour, addon_component_cargo_zone, 3, "cargo", "probe,a,b");
        add_component(harbour, addon_component_vehicle, 4, "Raft", "raft").vehicle_is_transponder_active =
            true;
        // The parent is the component id of the raft within this location, not the id of a
        // vehicle. The spawn replaces it with the id the raft gets in the world.
        add_component(harbour, addon_component_fire, 5, "Fire", "").vehicle_parent_id = 4;
        add_component(harbour, addon_component_button, 6, "Horn", "").vehicle_parent_id = 4;
        c_mission_location_descriptor& north = add_location(*probe, 2, "north", "arctic_ocean");
        // Component ids count within their location, so 1 is used here again.
        add_component(north, addon_component_zone, 1, "North", "probe,north");

        host.host.operations = &operators.operations();
        host.host.path = vx_string(probe_folder);
        host.host.store = 4;
        // The script runs only when the state was made, and `ready` is true only when both steps
        // succeeded.
        ready = host.create_state(pool) && host.run_script(vx_string("x = 1"));
        lua_State* state = host.state();
        // The registration finds the `server` table on top of the stack, and the pop afterwards
        // leaves the stack as it was.
        lua_getglobal(state, "server");
        register_lua_api_server_addons(state, &host.host);
        lua_pop(state, 1);
        // Opens the spawn budget of a tick. Without a further call, all the chunks of a test draw
        // on the same one.
        operators.begin_script_tick();
    }

    // Runs the chunk and returns what it returns as text; "error: ..." when it raised.
    std::string run(const std::string& chunk)
    {
        lua_State* state = host.state();
        std::string text;
        const std::string text_of_chunk = std::string(lua_prelude) + chunk;
        // A chunk that does not compile and one that raises both leave their message on top of the
        // stack. One result is kept, so chunks join several values with t() or pick one with
        // second().
        if (luaL_loadstring(state, text_of_chunk.c_str()) != LUA_OK || lua_pcall(state, 0, 1, 0) != LUA_OK)
            text = std::string("error: ") + lua_tostring(state, -1);
        else if (lua_type(state, -1) == LUA_TSTRING)
            text = lua_tostring(state, -1);
        // Empties the stack for the next run. The text has been copied by now, which matters
        // because Lua may free the string once it is off the stack.
        lua_settop(state, 0);
        return text;
    }

    std::size_t zone_count() const { return scene->addon_zones.size(); }

    vx_fair_mutex lock;
    kept_lines console;
    // Writes to `console`, which therefore has to be declared before it.
    rate_limited_log log{console, 1000};
    std::unique_ptr<c_scene> scene = std::make_unique<c_scene>(c_scene::without_workers);
    scene_addon_holder holder;
    // Borrowed from `holder`, which owns the add-on.
    c_playlist* probe = nullptr;
    c_script_operators operators;
    // Declared before the script host, so the host and its Lua state are destroyed while the pool
    // still exists.
    lua_memory_pool pool{addon_limits::pool_bytes, addon_limits::state_bytes};
    c_playlist_lua_script host;
    bool ready = false;
};

// One chunk and the text it should return. An `expected` that begins with "raises " asks instead
// for an error whose message contains the rest.
struct api_case
{
    const char* name;
    const char* chunk;
    const char* expected;
};

class AddonApiCases : public AddonApi, public ::testing::WithParamInterface<api_case>
{
};

TEST_P(AddonApiCases, GiveTheirResults)
{
    ASSERT_TRUE(ready);
    // The harbour in place at the origin's translation, for the zone cases.
    ASSERT_EQ(run("local m, ok = server.spawnAddonLocation(matrix.translation(2000, 0, 3000), 1, 0)\n"
                  "return tostring(ok)"),
              "true");
    const std::string expected = GetParam().expected;
    const std::string reply = run(GetParam().chunk);
    // rfind with position 0 looks only at the beginning, and 7 is the length of "raises ". The
    // message is searched, not compared whole, because text such as the chunk's position may stand
    // before it.
    if (expected.rfind("raises ", 0) == 0)
        EXPECT_NE(reply.find(expected.substr(7)), std::string::npos) << reply;
    else
        EXPECT_EQ(reply, expected);
}

// Indices count from 0 and a fraction is cut, so 1.9 reads add-on 1. A failed index lookup gives
// 4294967295, the largest 32-bit value, with false. A trailing or doubled comma asks for an empty
// tag, which no harbour zone has. A filter keeps a zone only for true, not for 1, and an error in
// it drops that zone alone. Faces count as inside: the harbour stands at x 2000, so 2005 is in
// Zone A. A size of 6 reaches 3 either way, along z after a quarter turn about y.
const api_case api_cases[] = {
    {"OwnIndex", "return t(server.getAddonIndex())", "1 true"},
    {"UnknownName", "return t(server.getAddonIndex('nope'))", "4294967295 false"},
    {"NameByte", "return t(server.getPlaylistIndexByName('Zone_probe'))", "4294967295 false"},
    {"Current", "return t(server.getPlaylistIndexCurrent())", "1"},
    {"Count", "return t(server.getAddonCount(), server.getPlaylistCount())", "2 2"},
    {"DataAtCount", "return t(server.getAddonData(2), server.getAddonData(-1))", "nil nil"},
    {"Data", "local d = server.getAddonData(1.9) return t(d.name, d.path_id, d.file_store, d.location_count)",
     "zone_probe data/missions/zone_probe true 2"},
    {"LocationIndex",
     "local a, b = server.getLocationIndex(1, 'north') local c, d = server.getLocationIndex(7, 'north')\n"
     "return t(a, b, c, d)",
     "1 true 4294967295 false"},
    {"LocationData",
     "local d, ok = server.getLocationData(1, 1) return t(d.name, d.tile, d.component_count, ok)",
     "north arctic_ocean 1 true"},
    {"LocationOutOfRange",
     "local a, b = server.getLocationData(1, 2) local c, d = server.getLocationData(0/0, 0) return t(a, b, "
     "c, d)",
     "nil false nil false"},
    {"ComponentAtCount", "return t(server.getLocationComponentData(1, 0, 6))", "nil false"},
    {"Component",
     "local c, ok = server.getLocationComponentData(1, 0, 2)\n"
     "return t(c.display_name, c.type, c.id, c.tags_full, #c.tags, c.tags[3], ok)",
     "cargo zone 3 probe,a,b 3 b true"},
    {"AllZones", "return names(server.getZones())", "Zone A|Zone B|cargo"},
    {"EmptyTextIsEvery", "return names(server.getZones(''))", "Zone A|Zone B|cargo"},
    {"TagsEvery", "return names(server.getZones('probe,a'))", "Zone A|cargo"},
    {"BothTags", "return names(server.getZones('a,b'))", "cargo"},
    {"TrailingCommaAsksEmptyTag", "return names(server.getZones('a,'))", ""},
    {"DoubleCommaAsksEmptyTag", "return names(server.getZones('a,,b'))", ""},
    {"OtherArgument", "return t(#server.getZones({}))", "0"},
    {"FilterRaisingForOne",
     "return names(server.getZones(function(tags) if tags[2] == 'b' then error('no') end return true end))",
     "Zone A|cargo"},
    {"FilterReturningOne", "return t(#server.getZones(function() return 1 end))", "0"},
    {"InZoneCentre", "return t(server.isInZone(matrix.translation(2000, 0, 3000), 'Zone A'))", "true true"},
    {"InZoneFace", "return t(server.isInZone(matrix.translation(2005, 0, 3000), 'Zone A'))", "true true"},
    {"OutOfZone", "return t(server.isInZone(matrix.translation(2050, 0, 3000), 'Zone A'))", "false true"},
    {"NoSuchZone", "return t(server.isInZone(matrix.identity(), 'Zone C'))", "false false"},
    {"AreaFace",
     "return t(server.isInTransformArea(matrix.translation(1, 2, 3), matrix.identity(), 2, 4, 6),\n"
     "  server.isInTransformArea(matrix.translation(1.01, 0, 0), matrix.identity(), 2, 4, 6))",
     "true false"},
    {"AreaRotated",
     "return t(server.isInTransformArea(matrix.translation(0, 0, 3), matrix.rotationY(math.pi / 2), 6, 1, "
     "1))",
     "true"},
    {"AreaBadSizes",
     "return t(server.isInTransformArea(matrix.identity(), matrix.identity(), -1, 1, 1),\n"
     "  server.isInTransformArea(matrix.identity(), matrix.identity(), 0/0, 1, 1),\n"
     "  server.isInTransformArea(matrix.identity(), matrix.identity(), math.huge, 1, 1))",
     "false false false"},
    {"ComponentThreeArgs", "return t(server.spawnAddonComponent(matrix.identity(), 1, 0))",
     "raises Wrong number of args"},
    {"ComponentSixArgs", "return t(server.spawnAddonComponent(matrix.identity(), 1, 0, 0, 0, 0))",
     "raises Wrong number of args"},
    {"ZonesTwoArgs", "return t(server.getZones('', ''))", "raises Wrong number of args"},
    {"NamedUnknown", "return t(server.spawnNamedAddonLocation('nowhere'))", "false"},
};

// The case's name becomes part of the test's name, so it must be unique in the table and hold
// letters and digits only.
INSTANTIATE_TEST_SUITE_P(Table, AddonApiCases, ::testing::ValuesIn(api_cases),
                         [](const ::testing::TestParamInfo<api_case>& info)
                         { return std::string(info.param.name); });

// An identity matrix asks the world to find a tile for the location. Any other matrix is taken as
// the place itself, even when its translation is zero.
TEST_F(AddonApi, IdentityLetsTheWorldChooseARotationDoesNot)
{
    ASSERT_TRUE(ready);
    // The harbour's tile text is empty: an ocean tile within 8 km; north's is the arctic.
    EXPECT_EQ(
        run("local m, ok = server.spawnAddonLocation(matrix.identity(), 1, 0)\n"
            "local x, y, z = matrix.position(m)\n"
            "return tostring(ok and x % 1000 == 0 and z % 1000 == 0 and math.sqrt(x * x + z * z) <= 8000)"),
        "true");
    // The same limit of 8 km, measured here from a point at z 114000 instead of the origin.
    EXPECT_EQ(run("local m, ok = server.spawnAddonLocation(matrix.identity(), 1, 1)\n"
                  "local x, y, z = matrix.position(m)\n"
                  "return tostring(ok and math.sqrt(x * x + (z - 114000) ^ 2) <= 8000)"),
              "true");
    // Only rotated, so no longer the identity: the location is put at 0, 0 and no tile is looked
    // for.
    EXPECT_EQ(run("local m, ok = server.spawnAddonLocation(matrix.rotationY(0.5), 1, 1)\n"
                  "local x, y, z = matrix.position(m)\n"
                  "return tostring(ok) .. ' ' .. x .. ' ' .. z"),
              "true 0.0 0.0");
    // A location whose tile names a track is searched 150 km out, another name only 50 km.
    c_pseudo_data_tile* track = scene->tiles.create_tile(120, 0);
    ASSERT_NE(track, nullptr);
    track->file_name = vx_string("data/tiles/track_far.xml");
    // Tile 60 lies 60 km out. A track would be found there, but for this name the search ends at
    // 50 km.
    c_pseudo_data_tile* island = scene->tiles.create_tile(60, 0);
    ASSERT_NE(island, nullptr);
    island->file_name = vx_string("data/tiles/island_far.xml");
    // Added third and fourth, so the chunks below reach these locations by index 2 and 3, not by
    // their ids 3 and 4.
    add_location(*probe, 3, "track", "data/tiles/track_far.xml");
    add_location(*probe, 4, "island", "data/tiles/island_far.xml");
    EXPECT_EQ(run("local m, ok = server.spawnAddonLocation(matrix.identity(), 1, 2)\n"
                  "local x = matrix.position(m) return tostring(ok) .. ' ' .. x"),
              "true 120000.0");
    EXPECT_EQ(run("return second(server.spawnAddonLocation(matrix.identity(), 1, 3))"), "false");
}

// Follows the parent of a fire and of a zone in two cases: spawned with their location, where it
// comes from the component, and spawned alone, where the script passes a vehicle's id.
TEST_F(AddonApi, ParentsOfALocationAndOfASingleFire)
{
    ASSERT_TRUE(ready);
    // A file named outside the add-on is replaced by its own before the spawn.
    probe->locations.at(0)->components.at(3)->vehicle_file_name =
        vx_string("data/missions/other/vehicle_4.xml");
    ASSERT_EQ(run("return second(server.spawnAddonLocation(matrix.translation(10, 0, 10), 1, 0))"), "true");
    ASSERT_EQ(scene->vehicle_registry.records.size(), 1u);
    const std::uint32_t raft = scene->vehicle_registry.records.at(0)->id;
    ASSERT_EQ(scene->layers.transponders.size(), 1u) << "the raft's transponder joins the world's layer";
    EXPECT_EQ(scene->layers.transponders.at(0)->vehicle_global_id, raft);
    ASSERT_EQ(scene->objects.records().size(), 1u) << "the fire";
    // The component named parent 4, the raft's component id. The record holds the id the raft was
    // given in the world.
    EXPECT_EQ(scene->objects.records().at(0)->fire_vehicle_parent_id, static_cast<std::int32_t>(raft));

    // The fire alone, on the raft.
    const std::string spawn_fire = "local c, ok = server.spawnAddonComponent(matrix.identity(), 1, 0, 4, " +
                                   std::to_string(raft) +
                                   ")\nreturn c.type .. ' ' .. tostring(ok) .. ' ' .. c.id";
    // "fire true " has ten characters, and what follows is the id of the new object, which is
    // compared with the record's below.
    const std::string reply = run(spawn_fire);
    ASSERT_EQ(reply.substr(0, 10), "fire true ");
    ASSERT_EQ(scene->objects.records().size(), 2u);
    EXPECT_EQ(std::to_string(scene->objects.records().at(1)->id), reply.substr(10));
    EXPECT_EQ(scene->objects.records().at(1)->fire_vehicle_parent_id, static_cast<std::int32_t>(raft));

    // A zone spawned alone joins the world's list with the parent; a parent id that names no vehicle
    // gives none. The raft's component now names its file.
    EXPECT_EQ(run("local c, ok = server.spawnAddonComponent(matrix.translation(1, 2, 3), 1, 0, 0, " +
                  std::to_string(raft) + ")\nreturn c.display_name .. ' ' .. c.tags_full .. ' ' .. #c.tags"),
              "Zone A probe,a 2");
    // Three zones came with the harbour, the cargo zone among them, and the fourth is the one
    // spawned alone.
    ASSERT_EQ(zone_count(), 4u);
    EXPECT_EQ(scene->addon_zones.at(3)->vehicle_parent_id, raft);
    EXPECT_EQ(scene->addon_zones.at(3)->parent_vehicle, scene->vehicle_registry.records.at(0).get());
    // A parent id that names no vehicle does not refuse the spawn. The zone is made without a
    // parent.
    EXPECT_EQ(run("return second(server.spawnAddonComponent(matrix.identity(), 1, 0, 1, 999))"), "true");
    ASSERT_EQ(zone_count(), 5u);
    EXPECT_EQ(scene->addon_zones.at(4)->vehicle_parent_id, 0u) << "no vehicle has that id";
    EXPECT_EQ(scene->addon_zones.at(4)->parent_vehicle, nullptr);
    // The foreign path set at the start has been replaced in the add-on's own component, not just
    // for the one spawn.
    EXPECT_EQ(probe->locations.at(0)->components.at(3)->vehicle_file_name.view(),
              std::string(probe_folder) + "/vehicle_4.xml");
}

// A filter that spawns zones while the list is walked: each zone of the list as it was is asked
// once, and the walk survives the list growing under it.
TEST_F(AddonApi, AFilterThatSpawnsIsAskedOncePerZoneOfTheList)
{
    ASSERT_TRUE(ready);
    ASSERT_EQ(run("return second(server.spawnAddonLocation(matrix.translation(10, 0, 10), 1, 0))"), "true");
    // Every call of the filter spawns more zones, all tagged "north". Had the walk reached any of
    // them, `asked` would be above 3. The three harbour zones have "a" or "b" as their second tag,
    // so all of them are kept.
    EXPECT_EQ(run("local asked = 0\n"
                  "local zones = server.getZones(function(tags)\n"
                  "  asked = asked + 1\n"
                  "  for i = 1, 20 do server.spawnAddonLocation(matrix.translation(i, 0, 0), 1, 1) end\n"
                  "  return tags[2] ~= 'north'\n"
                  "end)\n"
                  "return t(asked, #zones)"),
              "3 3");
    // Shows that the list did grow during the walk, without which the count above would prove
    // nothing.
    EXPECT_GT(zone_count(), 3u);
}

TEST_F(AddonApi, ValuesThatAreNotFiniteSpawnNothing)
{
    ASSERT_TRUE(ready);
    // A matrix comes back even on refusal. Its element 13, the x that was passed as NaN, reads 0.
    EXPECT_EQ(run("local m, ok = server.spawnAddonLocation(matrix.translation(0/0, 0, 0), 1, 0)\n"
                  "return tostring(ok) .. ' ' .. tostring(m[13])"),
              "false 0.0");
    EXPECT_EQ(run("return second(server.spawnAddonComponent(matrix.translation(math.huge, 0, 0), 1, 0, 0))"),
              "false");
    EXPECT_EQ(
        run("return tostring(server.spawnNamedAddonLocation('harbour', matrix.translation(0, 0/0, 0)))"),
        "false");
    // Nothing is left from the refused calls, neither zones nor the harbour's raft.
    EXPECT_EQ(zone_count(), 0u);
    EXPECT_TRUE(scene->vehicle_registry.records.empty());
    // The same function without a matrix succeeds, so the refusals above came from the values and
    // not from the name or the setup.
    EXPECT_EQ(run("return tostring(server.spawnNamedAddonLocation('north'))"), "true");
    EXPECT_EQ(zone_count(), 1u);
}

// Three limits in turn: spawns of a tick counted per component, a location refused whole when too
// few are left, and the length of the zone list across ticks.
TEST_F(AddonApi, ATickOfLocationSpawnsStaysInItsBudgetAndTheZoneList)
{
    ASSERT_TRUE(ready);
    // Ten thousand calls in one tick: whole locations only, within the tick's spawns.
    EXPECT_EQ(run("local made = 0\n"
                  "for i = 1, 10000 do\n"
                  "  local m, ok = server.spawnAddonLocation(matrix.translation(i * 10, 0, 0), 1, 1)\n"
                  "  if ok then made = made + 1 end\n"
                  "end\n"
                  "return tostring(made)"),
              std::to_string(c_script_operators::object_spawns_per_tick));
    EXPECT_EQ(zone_count(), c_script_operators::object_spawns_per_tick);
    // The harbour (6 components) is refused whole once fewer are left.
    operators.begin_script_tick();
    std::string spawned_harbours =
        run("local made = 0\n"
            "for i = 1, 10000 do\n"
            "  local m, ok = server.spawnAddonLocation(matrix.translation(i, 0, 0), 1, 0)\n"
            "  if ok then made = made + 1 end\n"
            "end\n"
            "return tostring(made)");
    // Whole-number division: the harbour costs 6, so a budget of 100 would give 16 harbours and
    // leave 4 spawns unused.
    EXPECT_EQ(spawned_harbours, std::to_string(c_script_operators::object_spawns_per_tick / 6));
    // Each harbour adds three zones, its two zones and the cargo zone. The zones of the first tick
    // are still in the list.
    EXPECT_EQ(zone_count(), c_script_operators::object_spawns_per_tick + 3 * std::stoul(spawned_harbours));
    bool named = false;
    for (const std::string& line : console.lines)
        named = named || line.find("zone_probe") != std::string::npos;
    EXPECT_TRUE(named) << "the refusal names the add-on";

    // Ticks of spawns fill the zone list to its cap and no further.
    for (int tick = 0; tick < 200 && zone_count() < addon_zone_list_limit; ++tick)
    {
        operators.begin_script_tick();
        (void)run("for i = 1, 100 do server.spawnAddonLocation(matrix.translation(i, 0, 0), 1, 1) end");
        ASSERT_LE(zone_count(), addon_zone_list_limit);
    }
    EXPECT_EQ(zone_count(), addon_zone_list_limit);
    // A fresh tick, so the refusal below comes from the full list and not from a spent budget.
    operators.begin_script_tick();
    const std::size_t vehicles = scene->vehicle_registry.records.size();
    EXPECT_EQ(run("return second(server.spawnAddonComponent(matrix.identity(), 1, 0, 0))"), "false");
    EXPECT_EQ(zone_count(), addon_zone_list_limit);
    EXPECT_EQ(vehicles, scene->vehicle_registry.records.size());
}

// With the operations gone, calls answer in three ways: the component spawn raises, the location
// spawn returns false, and the queries return no values.
TEST_F(AddonApi, WithoutOperationsOnlyTheComponentSpawnRaises)
{
    ASSERT_TRUE(ready);
    host.host.operations = nullptr;
    EXPECT_NE(
        run("return t(server.spawnAddonComponent(matrix.identity(), 1, 0, 0))").find("cannot spawn mission"),
        std::string::npos);
    EXPECT_EQ(run("return second(server.spawnAddonLocation(matrix.identity(), 1, 0))"), "false");
    // table.pack counts the results, which tells a call that returns nothing from one that returns
    // nil.
    EXPECT_EQ(run("return t(table.pack(server.getZones()).n, table.pack(server.getAddonCount()).n)"), "0 0");
}

// The lookup goes by the last part of the folder's path: the add-on added here has no name of its
// own, yet it is the one found.
TEST_F(AddonApi, TheLaterOfTwoAddonsSharingAFolderNameGivesThePath)
{
    ASSERT_TRUE(ready);
    c_playlist& later = *holder.playlists.playlists.push_back(vx_make_owned<c_playlist>());
    later.folder_path = vx_string("elsewhere/zone_probe");
    later.file_store = 4;
    EXPECT_EQ(operators.get_addon_path(vx_string("zone_probe"), false).view(), "elsewhere/zone_probe");
    // With the second argument true neither of the two add-ons fits, and the answer is the text
    // "none", not an empty one.
    EXPECT_EQ(operators.get_addon_path(vx_string("zone_probe"), true).view(), "none");
}

} // namespace
