// The `server` functions that stage people and fires, called from a script over the world's
// operations (a world with a loaded raft) and a fake view of the session whose two joined peers,
// the server's own 0 and a player 3, keep the events of this tick.

#include "engine/core/rate_limited_log.h"
#include "engine/core/vx_log_output.h"
#include "net/messages/client_to_server_requests_1_52.h"
#include "net/messages/server_to_client_events_1_40.h"
#include "net/messages/server_to_client_events_41_86.h"
#include "net/messages/server_to_client_events_87_129.h"
#include "scripting/api/lua_api_server_fire_ai.h"
#include "scripting/api/lua_api_server_objects.h"
#include "scripting/c_playlist_lua_script.h"
#include "scripting/operations/tests/component_world_fixture.h"
#include "world/characters/creatures/c_scene_object_creature.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/scene/script_chat_sink.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace
{

class captured_lines final : public vx_log_output
{
public:
    void write(const char* line) override { text += line; }
    [[nodiscard]] const char* name() const override { return "captured"; }
    std::string text;
};

class people_session final : public script_chat_sink
{
public:
    void send_chat(std::string_view, std::string_view) override {}
    [[nodiscard]] std::uint32_t peer_count() const override { return 2; }
    [[nodiscard]] script_peer peer_at(std::uint32_t index) const override
    {
        script_peer peer;
        peer.peer_id = index == 0 ? 0 : 3;
        peer.is_joined = true;
        peer.has_player = true;
        return peer;
    }
    void visit_joined_updates(const update_visit& visit) override
    {
        for (const std::uint16_t id : {std::uint16_t{0}, std::uint16_t{3}})
            visit(id, events[id]);
    }
    void console_line(std::string_view line) override { console.emplace_back(line); }
    [[nodiscard]] c_client_to_server_request_queue* own_requests() override { return &requests; }

    // The type ids of the peer's events, in order.
    std::vector<std::uint32_t> types(std::uint16_t id)
    {
        std::vector<std::uint32_t> found;
        for (const vx_owned_ptr<c_server_to_client_event>& event : events[id])
            found.push_back(event->type_id);
        return found;
    }
    template <typename Kind>
    const Kind& last(std::uint16_t id)
    {
        return static_cast<const Kind&>(*events[id].at(events[id].size() - 1));
    }

    std::map<std::uint16_t, c_server_to_client_event_list> events;
    std::vector<std::string> console;
    c_client_to_server_request_queue requests;
};

class people_rig : public component_world
{
public:
    explicit people_rig(const char* path = "data/missions/crew_probe")
    {
        host.host.operations = &ops.operations();
        host.host.session = &lua_session;
        host.host.path = vx_string(path);
        ready = host.create_state(pool) && host.run_script(vx_string("x = 1"));
        lua_State* state = host.state();
        lua_getglobal(state, "server");
        register_lua_api_server_objects(state, &host.host);
        register_lua_api_server_fire_ai(state, &host.host);
        lua_pop(state, 1);
    }

    // The results of the chunk joined by ","; "error: ..." when it raised; "" for none at all
    // (a nil result reads "nil").
    std::string run(const std::string& chunk)
    {
        lua_State* state = host.state();
        std::string text;
        if (luaL_loadstring(state, chunk.c_str()) != LUA_OK || lua_pcall(state, 0, LUA_MULTRET, 0) != LUA_OK)
            text = std::string("error: ") + lua_tostring(state, -1);
        else
        {
            for (int i = 1; i <= lua_gettop(state); ++i)
            {
                text += (i > 1 ? "," : "") + std::string(luaL_tolstring(state, i, nullptr));
                lua_pop(state, 1);
            }
        }
        lua_settop(state, 0);
        return text;
    }
    std::string run(const std::string& chunk, std::uint32_t id)
    {
        std::string text = chunk;
        for (std::size_t at = text.find("ID"); at != std::string::npos; at = text.find("ID"))
            text.replace(at, 2, std::to_string(id));
        return run(text);
    }
    // A new tick: the spawn counts and the output share start again.
    void tick()
    {
        ops.begin_script_tick();
        host.host.output_bytes = 0;
    }
    c_object_record& npc(std::int32_t char_type = 1)
    {
        c_object_record& record = scene->objects.create_character_record(vx_mat4d(), {}, char_type);
        record.live_object = vx_make_owned<c_scene_object_character>(&record, vx_vec3d(), 1);
        return record;
    }

    people_session lua_session;
    lua_memory_pool pool{addon_limits::pool_bytes, addon_limits::state_bytes};
    c_playlist_lua_script host;
    bool ready = false;
};

struct people_call_case
{
    const char* call;
    // The results; "error: <text>" when it must raise with that text.
    const char* expected;
};

class PeopleCalls : public ::testing::TestWithParam<people_call_case>
{
};

// ID is a script character's id (its slot 1 holds item 5), PLAYER a player's character's.
TEST_P(PeopleCalls, ReadCheckAndAnswer)
{
    people_rig rig;
    ASSERT_TRUE(rig.ready);
    c_object_record& npc = rig.npc();
    npc.inventory_data.slots[1].item = 5;
    c_object_record& player = rig.npc(0);
    std::string call = GetParam().call;
    for (std::size_t at = call.find("PLAYER"); at != std::string::npos; at = call.find("PLAYER"))
        call.replace(at, 6, std::to_string(player.id));
    const std::string got = rig.run(call, npc.id);
    const std::string expected = GetParam().expected;
    if (expected.rfind("error: ", 0) == 0)
        EXPECT_NE(got.find(expected.substr(7)), std::string::npos) << GetParam().call << " -> " << got;
    else
        EXPECT_EQ(got, expected) << GetParam().call;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PeopleCalls,
    ::testing::Values(
        // Equipment ids 0 to 78; the type is compared unsigned.
        people_call_case{
            "local id, ok = server.spawnEquipment(matrix.translation(1, 1, 1), 78, 1, 0.5) return ok",
            "true"},
        people_call_case{"return server.spawnEquipment(matrix.translation(1, 1, 1), 79, 1, 0.5)",
                         "error: Invalid equipment type"},
        people_call_case{"return server.spawnEquipment(matrix.translation(1, 1, 1), -1, 1, 0.5)",
                         "error: Invalid equipment type"},
        people_call_case{"return server.spawnEquipment(matrix.translation(1, 1, 1), 5, 1, 0/0)", "-1,false"},
        people_call_case{"return server.spawnEquipment(matrix.translation(1, 1, 1), 5, 1)",
                         "error: Wrong number of args"},
        // Slots: reads 0 to 10, writes 1 to 10; anything else (1e30, not a number) is outside.
        people_call_case{"return server.getCharacterItem(ID, 1)", "5,true"},
        people_call_case{"return server.getCharacterItem(ID, 1.9)", "5,true"},
        people_call_case{"return server.getCharacterItem(ID, 0)", "0,true"},
        people_call_case{"return server.getCharacterItem(ID, 11)", "-1,false"},
        people_call_case{"return server.getCharacterItem(ID, 255)", "-1,false"},
        people_call_case{"return server.getCharacterItem(ID, -1)", "-1,false"},
        people_call_case{"return server.getCharacterItem(ID, 0/0)", "-1,false"},
        people_call_case{"return server.getCharacterItem(ID, 1e30)", "-1,false"},
        people_call_case{"return server.getCharacterItem(999, 1)", "-1,false"},
        people_call_case{"return server.setCharacterItem(ID, 11, 0, false)", "false"},
        people_call_case{"return server.setCharacterItem(ID, 255, 0, false)", "false"},
        people_call_case{"return server.setCharacterItem(ID, -1, 0, false)", "false"},
        people_call_case{"return server.setCharacterItem(ID, 0/0, 0, false)", "false"},
        people_call_case{"return server.setCharacterItem(ID, 0, 0, false)", "false"},
        people_call_case{"return server.setCharacterItem(ID, 5, 0, false)", "true"},
        people_call_case{"return server.setCharacterItem(ID, 5, 0, false, 1, 2, 3)",
                         "error: Wrong number of args"},
        people_call_case{"return server.setCharacterItem(ID, 5, 0)", "error: Wrong number of args"},
        people_call_case{"return server.setCharacterItem(999, 5, 0, false)", "false"},
        // Lookups of nothing.
        people_call_case{"return server.getObjectData(999)", "nil"},
        people_call_case{"return server.getCharacterData(ID).interactable", "true"},
        people_call_case{"return server.getCharacterVehicle(ID)", "0,false"},
        people_call_case{"return server.setAITarget(999, matrix.translation(1, 2, 3))", ""},
        people_call_case{"return server.setAITargetVehicle(999, 4)", ""},
        people_call_case{"return server.setAITargetCharacter(999, 4)", ""},
        people_call_case{"return server.setAITarget(ID, matrix.translation(0/0, 2, 3))", ""},
        people_call_case{"return server.getAITarget(999)", "nil"},
        people_call_case{"return server.getFireData(999)", "false,false"},
        // The move target answers whether the record exists, creature or not.
        people_call_case{"return server.setCreatureMoveTarget(ID, matrix.translation(5, 0, 5))", "true"},
        people_call_case{"return server.setCreatureMoveTarget(999, matrix.translation(5, 0, 5))", "false"},
        people_call_case{"return server.setCreatureMoveTarget(ID, matrix.translation(1/0, 0, 5))", "false"},
        // Tooltips: never a player's character, whose table stays readable.
        people_call_case{"return server.setCharacterTooltip(PLAYER, 'x')", "false"},
        people_call_case{"return server.getObjectData(PLAYER).object_type", "1.0"},
        people_call_case{"return server.setCreatureTooltip(ID, 12), server.getObjectData(ID).name",
                         "true,12"},
        people_call_case{"return server.despawnObject(PLAYER, true), server.getObjectSimulating(PLAYER)",
                         "true,false,true"},
        // AI ids are unsigned 32-bit, all bits for none.
        people_call_case{"server.setAITargetCharacter(ID, 7) local t = server.getAITarget(ID) "
                         "return t.character, t.vehicle",
                         "7,4294967295"},
        people_call_case{"server.setAITargetVehicle(ID, -1) local t = server.getAITarget(ID) "
                         "return t.character, t.vehicle",
                         "4294967295,4294967295"},
        people_call_case{
            "server.setAITargetVehicle(ID, 9) server.setAITarget(ID, matrix.translation(1, 2, 3)) "
            "local t = server.getAITarget(ID) return t.vehicle, t.x, t.y, t.z",
            "9,1.0,2.0,3.0"},
        people_call_case{"server.setAIState(ID, 3) return server.setAIState(999, 1)", ""},
        // Argument counts.
        people_call_case{"return server.spawnFire(matrix.translation(0, 0, 0), 1, 1, true, false, 0)",
                         "error: Wrong number of args"},
        people_call_case{"return server.setSeated(ID, 1, 1, 1)", "error: Wrong number of args"},
        people_call_case{"return server.setFireData(ID, true)", "error: Wrong number of args"},
        people_call_case{"return server.getAITarget()", "error: Wrong number of args"}));

// A rotated matrix moves the object without turning it; a live record is announced to every peer but
// the server's own, a stored one to nobody.
TEST(PeopleMoves, SetObjectPosKeepsTheRotationAndTellsThePlayers)
{
    people_rig rig;
    ASSERT_TRUE(rig.ready);
    c_object_record& npc = rig.npc();
    vx_mat4d turned;
    turned[0] = 0.0;
    turned[2] = -1.0;
    turned[8] = 1.0;
    turned[10] = 0.0;
    npc.transform = turned;
    npc.state = 4;
    EXPECT_EQ(rig.run("return server.setObjectPos(ID, matrix.multiply(matrix.translation(7, 8, 9), "
                      "matrix.rotationY(1)))",
                      npc.id),
              "true");
    EXPECT_EQ(npc.position(), vx_vec3d(7.0, 8.0, 9.0));
    EXPECT_EQ(npc.transform[2], -1.0);
    EXPECT_EQ(npc.transform[8], 1.0);
    EXPECT_TRUE(rig.lua_session.types(0).empty());
    ASSERT_EQ(rig.lua_session.types(3), std::vector<std::uint32_t>{83});
    EXPECT_EQ(rig.lua_session.last<c_server_to_client_event_teleport_dynamic_object>(3).position,
              vx_vec3d(7.0, 8.0, 9.0));

    npc.state = 0;
    EXPECT_EQ(rig.run("return server.setObjectPos(ID, matrix.translation(1, 1, 1))", npc.id), "true");
    EXPECT_EQ(rig.lua_session.types(3).size(), 1u);
    EXPECT_EQ(rig.run("return server.setObjectPos(ID, matrix.translation(0/0, 1, 1))", npc.id), "false");
    EXPECT_EQ(rig.run("return server.setObjectPos(999, matrix.translation(1, 1, 1))"), "false");
    EXPECT_EQ(npc.position(), vx_vec3d(1.0, 1.0, 1.0));
}

// Kill, revive, data and items reach every joined peer, peer 0 included; kill and revive do not look
// the id up; a health that is no number sends nothing, a huge one is clamped.
TEST(PeopleEvents, CharacterEventsGoToEveryJoinedPeer)
{
    people_rig rig;
    ASSERT_TRUE(rig.ready);
    c_object_record& npc = rig.npc();
    rig.run("server.killCharacter(999) server.reviveCharacter(999)");
    for (const std::uint16_t peer : {0, 3})
        EXPECT_EQ(rig.lua_session.types(peer), (std::vector<std::uint32_t>{97, 98})) << peer;
    EXPECT_EQ(rig.lua_session.last<c_server_to_client_event_recover_character>(0).amount, 10.0f);
    EXPECT_TRUE(rig.lua_session.last<c_server_to_client_event_recover_character>(0).flag);

    rig.run("server.setCharacterData(ID, 1e30, false, true) server.setCharacterData(ID, 0/0, true, true)",
            npc.id);
    ASSERT_EQ(rig.lua_session.types(3).size(), 3u);
    const auto& data = rig.lua_session.last<c_server_to_client_event_set_character_data>(3);
    EXPECT_EQ(data.character_id, npc.id);
    EXPECT_EQ(data.value, npc.pseudo_max_health);
    EXPECT_FALSE(data.flag_a);
    EXPECT_TRUE(data.flag_b);

    EXPECT_EQ(rig.run("return server.setCharacterItem(ID, 5, 0, true, 2, 0.5)", npc.id), "true");
    EXPECT_EQ(rig.lua_session.types(3).size(), 3u) << "36 goes through the world's session";
    ASSERT_EQ(rig.peer(0).types(), std::vector<std::uint32_t>{36});
    ASSERT_EQ(rig.peer(1).types(), std::vector<std::uint32_t>{36});
}

// Killing a player's character tells every script's onPlayerDie of that player first (its peer
// record's values); a script character's kill tells nobody.
TEST(PeopleEvents, KillingAPlayersCharacterRunsOnPlayerDie)
{
    people_rig rig;
    ASSERT_TRUE(rig.ready);
    playlist_script& listener = *rig.addons.scripts.scripts.push_back(vx_make_owned<playlist_script>());
    ASSERT_TRUE(listener.host.create_state(rig.addons.scripts.pool()) &&
                listener.host.run_script(vx_string("deaths = 0 function onPlayerDie(steam_id, name, peer_id) "
                                                   "deaths = deaths + 1 g_peer = peer_id end")));
    c_object_record& player = rig.npc(0);
    player.char_network_peer_id = 3;
    c_object_record& npc = rig.npc();
    rig.run("server.killCharacter(ID)", npc.id);
    rig.run("server.killCharacter(ID)", player.id);
    lua_State* state = listener.host.state();
    lua_getglobal(state, "deaths");
    lua_getglobal(state, "g_peer");
    EXPECT_EQ(lua_tointeger(state, -2), 1);
    EXPECT_EQ(lua_tointeger(state, -1), 3);
    lua_settop(state, 0);
    EXPECT_EQ(rig.lua_session.types(3), (std::vector<std::uint32_t>{97, 97}));
    rig.addons.scripts.release();
}

// An explosive fire starts at magnitude 0 with its ignition point drawn from 0.4 to 0.8 and keeps
// its explosion magnitude; a plain one keeps its magnitude with the point 0.5. Sizes and magnitudes
// that are negative or no number spawn nothing.
TEST(PeopleFires, SpawnFireAndItsData)
{
    people_rig rig;
    ASSERT_TRUE(rig.ready);
    const std::string explosive =
        rig.run("return server.spawnFire(matrix.translation(3, 0, 3), 2, 0.7, true, true, 0, 4)");
    ASSERT_EQ(explosive.substr(explosive.find(',')), ",true");
    const c_object_record* bomb = rig.scene->objects.find_record(std::stoul(explosive));
    ASSERT_NE(bomb, nullptr);
    EXPECT_EQ(bomb->fire_magnitude, 0.0f);
    EXPECT_EQ(bomb->explosion_magnitude, 4.0f);
    EXPECT_TRUE(bomb->is_explosion);
    EXPECT_GE(bomb->explosion_ignition_point, 0.4f);
    EXPECT_LE(bomb->explosion_ignition_point, 0.8f);
    EXPECT_EQ(bomb->parent_mission_path, vx_string("data/missions/crew_probe"));

    const std::string plain =
        rig.run("return server.spawnFire(matrix.translation(9, 0, 3), 2, 0.7, true, false, 7, 4)");
    const c_object_record* fire = rig.scene->objects.find_record(std::stoul(plain));
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->fire_magnitude, 0.7f);
    EXPECT_EQ(fire->explosion_ignition_point, 0.5f);
    EXPECT_EQ(fire->fire_vehicle_parent_id, 7);
    EXPECT_EQ(rig.run("return server.getFireData(ID)", fire->id), "true,true");
    rig.run("server.setFireData(ID, false, false)", fire->id);
    EXPECT_EQ(rig.run("return server.getFireData(ID)", fire->id), "false,true");
    ASSERT_EQ(rig.peer(1).types(), std::vector<std::uint32_t>{79});

    for (const char* bad : {"-1, 1, true, false, 0, 1", "1, 0/0, true, false, 0, 1",
                            "1, 1, true, false, 0, -2", "1/0, 1, true, false, 0, 1"})
        EXPECT_EQ(rig.run(std::string("return server.spawnFire(matrix.translation(1, 0, 1), ") + bad + ")"),
                  "-1,false")
            << bad;
}

// Seating by name and by voxel queues the server's own request 12 for the next tick; without the
// session's queue nothing happens.
TEST(PeopleSeats, SeatingGoesThroughTheServersOwnRequest)
{
    people_rig rig;
    ASSERT_TRUE(rig.ready);
    c_object_record& npc = rig.npc();
    rig.run("server.setCharacterSeated(ID, " + std::to_string(rig.raft_id) +
                ", 'Helm') server.setSeated(ID, " + std::to_string(rig.raft_id) +
                ", 0, 0, 0) server.setCreatureSeated(ID, 999, 'Helm')",
            npc.id);
    EXPECT_EQ(rig.lua_session.requests.size(), 2u);
    vx_owned_ptr<c_client_to_server_request> request;
    while (rig.lua_session.requests.pop(request))
    {
        ASSERT_EQ(request->type, c_client_to_server_request_attach_character_to_seat::kind_id);
        EXPECT_EQ(static_cast<c_client_to_server_request_attach_character_to_seat&>(*request).vehicle_id,
                  npc.id);
    }
}

// A script calling killCharacter 100,000 times in a tick sends at most its output share of the
// tick (64 bytes a call); the next tick it sends again.
TEST(PeopleSafety, AFloodOfKillsStaysWithinTheOutputShare)
{
    people_rig rig;
    ASSERT_TRUE(rig.ready);
    rig.run("for i = 1, 100000 do server.killCharacter(i) end");
    const std::size_t sent = rig.lua_session.types(0).size();
    EXPECT_EQ(sent, addon_limits::output_bytes_per_tick / 64);
    EXPECT_EQ(rig.lua_session.types(3).size(), sent);
    EXPECT_FALSE(rig.lua_session.console.empty());
    rig.tick();
    rig.run("server.killCharacter(1)");
    EXPECT_EQ(rig.lua_session.types(0).size(), sent + 1);
}

// An add-on spawning characters as fast as it may keeps at most 4,096 records whatever its caps by
// kind; another add-on still spawns in the same tick; the line names the add-on.
TEST(PeopleSafety, AnAddOnKeepsAtMostItsRecordsAndOthersStillSpawn)
{
    people_rig rig("data/missions/flood");
    ASSERT_TRUE(rig.ready);
    rig.ops.spawn_caps.per_addon = {100000, 100000, 100000, 100000, 64};
    rig.ops.spawn_caps.total = rig.ops.spawn_caps.per_addon;
    captured_lines lines;
    rate_limited_log log(lines);
    rig.ops.links.log = &log;
    for (int tick = 0; tick < 70; ++tick)
    {
        rig.tick();
        rig.host.host.path = vx_string("data/missions/flood");
        rig.run("for i = 1, 2000 do server.spawnCharacter(matrix.translation(" + std::to_string(tick * 200) +
                ", 0, 0)) end");
        rig.host.host.path = vx_string("data/missions/other");
        ASSERT_EQ(rig.run("local id, ok = server.spawnCharacter(matrix.translation(-500, 0, " +
                          std::to_string(tick * 10) + ")) return ok"),
                  "true")
            << tick;
    }
    // With its spawns of the tick spent, a spawn is refused before its matrix is read, but what is
    // no matrix or no valid type still raises.
    rig.host.host.path = vx_string("data/missions/flood");
    EXPECT_EQ(rig.run("return server.spawnObject(matrix.translation(0, 0, 0), 2)"), "-1,false");
    EXPECT_EQ(rig.run("return server.spawnFire(matrix.translation(0, 0, 0), 1, 1, true, false, 0, 1)"),
              "-1,false");
    for (const char* call :
         {"server.spawnCharacter(nil)", "server.spawnAnimal(matrix.translation(0, 0, 0), 2, 1)",
          "server.spawnCreature(matrix.translation(0, 0, 0), -1, 1)",
          "server.spawnEquipment(matrix.translation(0, 0, 0), 79, 1, 1)"})
        EXPECT_EQ(rig.run(call).rfind("error: ", 0), 0u) << call;
    std::size_t flood = 0;
    for (const c_object_record* record : rig.scene->objects.records_by_id())
        flood += record->parent_mission_path == vx_string("data/missions/flood") ? 1 : 0;
    EXPECT_EQ(flood, addon_spawn_caps::default_records_per_addon);
    EXPECT_NE(
        lines.text.find("[ERROR] Add-on \"data/missions/flood\" spawned 64 objects in this tick already"),
        std::string::npos);
    EXPECT_NE(
        lines.text.find("[ERROR] Add-on \"data/missions/flood\" keeps 4096 records in the world, its cap "
                        "of records: not spawned"),
        std::string::npos)
        << lines.text;
}

} // namespace
