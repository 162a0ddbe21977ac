// The `server` table's object functions from a script, over the world's operations: what each
// call makes of the world's object registry, and the per-tick spawn budget.

#include "engine/core/random.h"
#include "engine/core/rate_limited_log.h"
#include "engine/core/vx_log_output.h"
#include "scripting/api/lua_api_server_objects.h"
#include "scripting/c_playlist_lua_script.h"
#include "scripting/operations/c_script_operators.h"
#include "world/scene/c_scene.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Runs scripts against the object functions of the `server` table over a world of its own. It
// gives the host no session, so what the tests see comes from the operations and the scene's
// records. Tests must check ready first.
class objects_rig
{
public:
    objects_rig()
    {
        // A fixed seed makes the random draws, such as a character's outfit, the same in each run.
        random_seed(3);
        operators.world = scene.get();
        host.host.operations = &operators.operations();
        ready = host.create_state(pool) && host.run_script(vx_string("x = 1"));
        lua_State* state = host.state();
        lua_getglobal(state, "server");
        register_lua_api_server_objects(state, &host.host);
        lua_pop(state, 1);
    }

    // The results of the chunk joined by ","; "error: ..." when it raised.
    std::string run(const std::string& chunk)
    {
        lua_State* state = host.state();
        std::string text;
        // LUA_MULTRET keeps however many results the chunk returns, so the usual pair of id and
        // success flag comes back as one text such as "12,true".
        if (luaL_loadstring(state, chunk.c_str()) != LUA_OK || lua_pcall(state, 0, LUA_MULTRET, 0) != LUA_OK)
        {
            text = std::string("error: ") + lua_tostring(state, -1);
        }
        else
        {
            // The comma joins the append and the pop into one loop body. The pop is essential:
            // luaL_tolstring pushes a string each time and the loop reads lua_gettop again on each
            // pass, so without it the stack would grow as fast as i and the loop would not end.
            // The text is copied before it is popped.
            for (int i = 1; i <= lua_gettop(state); ++i)
                text += (i > 1 ? "," : "") + std::string(luaL_tolstring(state, i, nullptr)),
                    lua_pop(state, 1);
        }
        lua_settop(state, 0);
        return text;
    }

    // Looks a record up by the id as run returned it. The text must start with a number, since
    // std::stoul throws otherwise; callers cut the id off at the first comma.
    c_object_record* record(const std::string& id_text)
    {
        return scene->objects.find_record(static_cast<std::uint32_t>(std::stoul(id_text)));
    }

    std::unique_ptr<c_scene> scene = std::make_unique<c_scene>(c_scene::without_workers);
    c_script_operators operators;
    lua_memory_pool pool{addon_limits::pool_bytes, addon_limits::state_bytes};
    c_playlist_lua_script host;
    bool ready = false;
};

struct object_call_case
{
    const char* call;
    // The results; "error: <text>" when it must raise with that text.
    const char* expected;
};

class ServerObjectCalls : public ::testing::TestWithParam<object_call_case>
{
};

TEST_P(ServerObjectCalls, ReadCheckAndAnswer)
{
    objects_rig rig;
    ASSERT_TRUE(rig.ready);
    const std::string got = rig.run(GetParam().call);
    const std::string expected = GetParam().expected;
    // rfind with position 0 can match at the start alone, so this is a prefix test. The 7 below is
    // the length of "error: ". The rest is searched for anywhere in the message, as Lua may put
    // the chunk's name and line in front of it.
    if (expected.rfind("error: ", 0) == 0)
    {
        EXPECT_NE(got.find(expected.substr(7)), std::string::npos) << GetParam().call << " -> " << got;
    }
    else
    {
        EXPECT_EQ(got, expected) << GetParam().call;
    }
}

// Two kinds of refusal are kept apart. A wrong type or argument count raises, while a bad
// placement or size returns -1 and false, so a script can go on. In Lua 0/0 is not a number, and
// the table of fifteen zeros and a 1 is a matrix whose axes have no length. Creature type 104 is
// the last one accepted and 105 the first refused. An unknown id gives the identity matrix, with 1
// in m[1] and m[6] and 0 in m[13], together with false.
INSTANTIATE_TEST_SUITE_P(
    Table, ServerObjectCalls,
    ::testing::Values(
        object_call_case{"return server.spawnAnimal(matrix.translation(0, -3, 0), 2, 1)",
                         "error: Invalid animal type"},
        object_call_case{"return server.spawnAnimal(matrix.translation(0, -3, 0), 5, 1)",
                         "error: Invalid animal type"},
        object_call_case{"return server.spawnCreature(matrix.translation(0, 0, 0), 105, 1)",
                         "error: Invalid creature type"},
        object_call_case{"return server.spawnCharacter()", "error: Wrong number of args"},
        object_call_case{"return server.spawnCharacter(matrix.translation(0, 0, 0), 1, 2)",
                         "error: Wrong number of args"},
        // Refused placements and sizes.
        object_call_case{"return server.spawnObject(matrix.translation(0/0, 0, 0), 2)", "-1,false"},
        object_call_case{"return server.spawnObject({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 2)",
                         "-1,false"},
        object_call_case{"return server.spawnAnimal(matrix.translation(0, -3, 0), 0, 0)", "-1,false"},
        object_call_case{"return server.spawnAnimal(matrix.translation(0, -3, 0), 0, 0/0)", "-1,false"},
        object_call_case{"return server.spawnCreature(matrix.translation(0, 0, 0), 28, -1)", "-1,false"},
        // Creature types are compared unsigned: -1 is as invalid as 105.
        object_call_case{"return server.spawnCreature(matrix.translation(0, 0, 0), -1, 1)",
                         "error: Invalid creature type"},
        object_call_case{"local id, ok = server.spawnCreature(matrix.translation(0, 0, 0), 104, 1) return ok",
                         "true"},
        // Unknown ids.
        object_call_case{"local m, ok = server.getObjectPos(999) return m[1], m[6], m[13], ok",
                         "1.0,1.0,0.0,false"},
        object_call_case{"return server.getObjectSimulating(999)", "false,false"},
        object_call_case{"return server.despawnObject(999, true)", "false"}));

TEST(ServerObjects, SpawnsMakeRecordsTheStreamingBringsToLife)
{
    objects_rig rig;
    ASSERT_TRUE(rig.ready);
    const std::string creature = rig.run("return server.spawnCreature(matrix.translation(16, 4, 8), 28, 1)");
    // The id itself is not fixed by the test, so the part from the comma on is compared and the
    // part before it is used to find the record.
    ASSERT_EQ(creature.substr(creature.find(',')), ",true");
    const c_object_record* made = rig.record(creature.substr(0, creature.find(',')));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->type, dynamic_object_type_creature);
    EXPECT_EQ(made->creature_type, 28);
    // Elements 13 to 15 of the Lua table are the translation, so the spawn point 16, 4, 8 must
    // come back unchanged.
    EXPECT_EQ(rig.run("local m, ok = server.getObjectPos(" + std::to_string(made->id) +
                      ") return m[13], m[14], m[15], ok"),
              "16.0,4.0,8.0,true");
    // The first value tells whether the object is simulated and the second whether the id is
    // known. A spawn makes a record alone, so the answer is false, true, unlike the false, false
    // of an unknown id.
    EXPECT_EQ(rig.run("return server.getObjectSimulating(" + std::to_string(made->id) + ")"), "false,true");

    const std::string crate = rig.run("return server.spawnObject(matrix.translation(20, 4, 10), 2)");
    // For plain objects the script's second argument becomes the record's type directly; creatures
    // and animals have a fixed type and keep their own kind apart from it.
    EXPECT_EQ(rig.record(crate.substr(0, crate.find(',')))->type, 2);
    const std::string shark = rig.run("return server.spawnAnimal(matrix.translation(230, -3, 40), 0, 1)");
    const c_object_record* animal = rig.record(shark.substr(0, shark.find(',')));
    EXPECT_EQ(animal->type, dynamic_object_type_animal);
    EXPECT_EQ(animal->pseudo_health, 500.0f);

    // Outfits: one argument draws 0 to 10, 11 is kept, 12 and -1 become 0.
    for (int i = 0; i < 20; ++i)
    {
        const std::string id = rig.run("return server.spawnCharacter(matrix.translation(12, 4, 4))");
        const c_object_record* character = rig.record(id.substr(0, id.find(',')));
        EXPECT_GE(character->char_outfit, 0);
        EXPECT_LE(character->char_outfit, 10);
        EXPECT_EQ(character->char_type, 1);
    }
    // Starts a new tick, so the spawns above do not count against the budget of those below.
    rig.operators.begin_script_tick();
    // Outfit 11 can be asked for although the draw stops at 10. Anything outside 0 to 11 falls
    // back to 0 and the character is still spawned.
    for (const auto& [given, kept] :
         {std::pair{"3", 3}, std::pair{"11", 11}, std::pair{"12", 0}, std::pair{"-1", 0}})
    {
        const std::string id =
            rig.run(std::string("return server.spawnCharacter(matrix.translation(12, 4, 4), ") + given + ")");
        EXPECT_EQ(rig.record(id.substr(0, id.find(',')))->char_outfit, kept) << given;
    }
}

// A size within the single range but past the largest creature is clamped to it, with a finite
// health; one past the single range (1e300, an infinity) is refused.
TEST(ServerObjects, HugeSizesFromAScriptAreClampedOrRefused)
{
    objects_rig rig;
    ASSERT_TRUE(rig.ready);
    const std::string creature =
        rig.run("return server.spawnCreature(matrix.translation(16, 4, 8), 28, 3e38)");
    // 3e38 still fits a single-precision number, whose largest value is about 3.4e38, so it is
    // accepted and then clamped to 100. The health must be finite as well, as a size that large
    // could overflow whatever is derived from it.
    ASSERT_EQ(creature.substr(creature.find(',')), ",true");
    const c_object_record* made = rig.record(creature.substr(0, creature.find(',')));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->creature_scale, 100.0f);
    EXPECT_TRUE(std::isfinite(made->pseudo_health));
    // 1e300 is finite as a Lua number but becomes infinite in single precision, so it is refused
    // like the true infinities, with -1 and false instead of an error.
    for (const char* size : {"1e300", "1/0", "-1/0"})
        EXPECT_EQ(rig.run(std::string("return server.spawnCreature(matrix.translation(16, 4, 8), 28, ") +
                          size + ")"),
                  "-1,false")
            << size;
}

TEST(ServerObjects, DespawningFlagsRecordsButNeverAPlayersCharacter)
{
    objects_rig rig;
    ASSERT_TRUE(rig.ready);
    // The references are used after further records have been created, so the registry has to keep
    // its records at fixed addresses.
    c_object_record& player = rig.scene->objects.create_character_record(vx_mat4d(), {}, 0);
    c_object_record& crate =
        rig.scene->objects.create_object_record(vx_mat4d(), static_cast<e_dynamic_object_type>(2));
    c_object_record& barrel =
        rig.scene->objects.create_object_record(vx_mat4d(), static_cast<e_dynamic_object_type>(6));
    // The call answers true because the id is known, yet neither flag is set: a true result does
    // not prove that something was despawned.
    EXPECT_EQ(rig.run("return server.despawnObject(" + std::to_string(player.id) + ", true)"), "true");
    EXPECT_FALSE(player.is_removed);
    EXPECT_FALSE(player.is_discard);
    // The second argument picks the flag: true marks the record as removed at once, false marks it
    // for discard and leaves is_removed alone.
    EXPECT_EQ(rig.run("return server.despawnObject(" + std::to_string(crate.id) + ", true)"), "true");
    EXPECT_TRUE(crate.is_removed);
    EXPECT_EQ(rig.run("return server.despawnObject(" + std::to_string(barrel.id) + ", false)"), "true");
    EXPECT_FALSE(barrel.is_removed);
    EXPECT_TRUE(barrel.is_discard);
}

TEST(ServerObjects, AtMostSixtyFourObjectSpawnsATick)
{
    objects_rig rig;
    ASSERT_TRUE(rig.ready);
    // All 70 tries run in one chunk and so in one tick: the first 64 succeed and the last 6 return
    // false without raising, which lets the loop finish and count.
    EXPECT_EQ(
        rig.run(
            "local n = 0 for i = 1, 70 do local id, ok = server.spawnObject(matrix.translation(i, 0, 0), 2) "
            "if ok then n = n + 1 end end return n"),
        "64");
    // The budget is shared between kinds: a creature is refused after 64 plain objects. The next
    // begin_script_tick opens it again.
    EXPECT_EQ(rig.run("return server.spawnCreature(matrix.translation(0, 0, 0), 28, 1)"), "-1,false");
    rig.operators.begin_script_tick();
    EXPECT_EQ(rig.run("local id, ok = server.spawnObject(matrix.translation(0, 0, 0), 2) return ok"), "true");
}

// Console text kept for the checks.
class captured_log final : public vx_log_output
{
public:
    // Lines are appended to one text with nothing put between them, so the tests search for a
    // fragment instead of comparing the whole.
    void write(const char* line) override { text += line; }
    [[nodiscard]] const char* name() const override { return "captured"; }
    std::string text;
};

// A rig whose script is the add-on "data/missions/<name>", its lines captured, with small caps.
class capped_rig : public objects_rig
{
public:
    // The base constructor has already made the state and run the script when this body starts, so
    // the path and the caps apply to the spawns that the tests make afterwards.
    explicit capped_rig(const char* name = "hoard")
    {
        // The path is the add-on's identity: it is stored in each record a spawn makes, decides
        // whose cap the record counts against and names the add-on in the log lines.
        host.host.path = vx_string(std::string("data/missions/") + name);
        operators.links.log = &lines;
        // One number per kind of object. Three for one add-on and five for all together mean that
        // a second add-on meets the shared cap before its own.
        operators.spawn_caps.per_addon = {3, 3, 3, 3, 3};
        operators.spawn_caps.total = {5, 5, 5, 5, 5};
    }
    // Spawns with the call `count` times over ticks of at most 64: how many were made.
    int spawned(const std::string& call, int count)
    {
        int made = 0;
        for (int i = 0; i < count; ++i)
        {
            // A new tick for each try keeps the per-tick budget out of the result, so that a
            // refusal comes from the caps or the placement.
            operators.begin_script_tick();
            const std::string result = run("local id, ok = " + call + " return ok");
            // A chunk that raised gives "error: ..." and counts as not made, the same as a
            // refusal.
            made += result == "true" ? 1 : 0;
        }
        return made;
    }

    captured_log sink;
    // Declared after sink, which it is built on; members are initialised in the order of their
    // declaration.
    rate_limited_log lines{sink};
};

// A spawn call and the word its kind has in the cap message, so the check also shows that the
// right kind was counted.
struct capped_kind_case
{
    const char* call;
    const char* plural;
};

class ServerObjectCaps : public ::testing::TestWithParam<capped_kind_case>
{
};

// Each kind stops at the add-on's cap with a line naming it; a despawn makes room for one more.
// (A record flagged for discard, a despawn that is not instant, counts until it unloads.)
TEST_P(ServerObjectCaps, StopAtTheAddOnsCapUntilADespawn)
{
    capped_rig rig;
    ASSERT_TRUE(rig.ready);
    // Six tries against a cap of 3: three are made and three refused.
    EXPECT_EQ(rig.spawned(GetParam().call, 6), 3);
    EXPECT_NE(rig.sink.text.find(std::string("[ERROR] Add-on \"data/missions/hoard\" keeps 3 ") +
                                 GetParam().plural + " in the world, its cap: not spawned"),
              std::string::npos)
        << rig.sink.text;
    c_object_record* kept = nullptr;
    // Keeps the last record of the list; any of the three would do, since each belongs to the
    // add-on.
    for (c_object_record* record : rig.scene->objects.records_by_id())
        kept = record;
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->parent_mission_path, vx_string("data/missions/hoard"));
    // The despawn is instant (true), so the record leaves the count at once: 3 - 1 leaves room for
    // one, and one of the three tries below succeeds.
    rig.run("server.despawnObject(" + std::to_string(kept->id) + ", true)");
    EXPECT_EQ(rig.spawned(GetParam().call, 3), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ServerObjectCaps,
    ::testing::Values(
        capped_kind_case{"server.spawnCharacter(matrix.translation(12, 4, 4))", "characters"},
        capped_kind_case{"server.spawnCreature(matrix.translation(16, 4, 8), 28, 1)", "creatures"},
        capped_kind_case{"server.spawnAnimal(matrix.translation(230, -3, 40), 0, 1)", "animals"},
        capped_kind_case{"server.spawnObject(matrix.translation(20, 4, 10), 2)", "objects"}));

// Two add-ons: each within its own cap, the second stops at the cap of all add-ons; a world over the
// caps (a save from before them) loses its newest records at the next script phase, with a line.
TEST(ServerObjectCapsTotal, TheCapOfAllAddOnsHoldsAndAWorldOverItIsTrimmed)
{
    capped_rig rig;
    ASSERT_TRUE(rig.ready);
    EXPECT_EQ(rig.spawned("server.spawnObject(matrix.translation(0, 0, 0), 2)", 4), 3);
    // Changing the path makes the same script count as another add-on. It has none of its own yet,
    // but 3 of the 5 shared places are taken, so 2 of its 4 tries succeed.
    rig.host.host.path = vx_string("data/missions/other");
    EXPECT_EQ(rig.spawned("server.spawnObject(matrix.translation(0, 0, 0), 2)", 4), 2);
    EXPECT_NE(
        rig.sink.text.find("[ERROR] Add-on \"data/missions/other\": the add-ons keep 5 objects in the world, "
                           "the cap of all add-ons: not spawned"),
        std::string::npos)
        << rig.sink.text;

    std::vector<c_object_record*> loaded;
    // These records are made directly in the registry, past the caps, as a loaded save would bring
    // them. The world now holds 3 + 2 + 6 = 11 objects against a cap of 5.
    for (int i = 0; i < 6; ++i)
    {
        c_object_record& record =
            rig.scene->objects.create_object_record(vx_mat4d(), static_cast<e_dynamic_object_type>(2));
        record.parent_mission_path = vx_string("data/missions/old");
        loaded.push_back(&record);
    }
    captured_log trimmed;
    // Trimming goes from the newest back. The six records of the old add-on came last, and the
    // five older ones already fill the shared cap, so all six go, not just the three over the
    // add-on's own cap. A separate log keeps the trim's line apart from the refusals above.
    EXPECT_EQ(rig.operators.spawn_census.trim(*rig.scene, rig.operators.spawn_caps, trimmed), 6u);
    for (const c_object_record* record : loaded)
        EXPECT_TRUE(record->is_removed);
    EXPECT_NE(
        trimmed.text.find("[WARNING] Add-on \"data/missions/old\" kept 6 objects in the world, over the caps "
                          "(3 for one add-on, 5 for all): the newest 6 were removed"),
        std::string::npos)
        << trimmed.text;
}

// Objects near players are simulated: an add-on with its cap of objects loaded spawns no more until
// one is stored again.
TEST(ServerObjectCapsLoaded, AnAddOnWithItsCapOfObjectsLoadedSpawnsNoMore)
{
    capped_rig rig;
    ASSERT_TRUE(rig.ready);
    // The ordinary caps are raised to 10 so that the cap on loaded objects, 2, is the one that
    // refuses.
    rig.operators.spawn_caps.per_addon = {10, 10, 10, 10, 10};
    rig.operators.spawn_caps.total = rig.operators.spawn_caps.per_addon;
    rig.operators.spawn_caps.loaded_objects_per_addon = 2;
    EXPECT_EQ(rig.spawned("server.spawnObject(matrix.translation(0, 0, 0), 2)", 2), 2);
    // No players or streaming run here, so the state is set by hand: a record with state 4 counts
    // as loaded and one with state 0 as stored.
    for (c_object_record* record : rig.scene->objects.records_by_id())
        record->state = 4;
    EXPECT_EQ(rig.spawned("server.spawnObject(matrix.translation(0, 0, 0), 2)", 2), 0);
    EXPECT_NE(rig.sink.text.find(
                  "[ERROR] Add-on \"data/missions/hoard\" has 2 objects loaded near players, its cap: "
                  "not spawned"),
              std::string::npos)
        << rig.sink.text;
    // Characters are capped on their own.
    EXPECT_EQ(rig.spawned("server.spawnCharacter(matrix.translation(5, 0, 0))", 1), 1);
    // Storing one of the two leaves one loaded, below the cap of 2, so the next spawn goes
    // through. The number of records in the world did not have to fall for that.
    rig.scene->objects.records_by_id().at(0)->state = 0;
    EXPECT_EQ(rig.spawned("server.spawnObject(matrix.translation(0, 0, 0), 2)", 1), 1);
}

// Spawns on one spot are spread over a grid of their spacing; spawns apart stay where they were
// asked for; a spot whose rings are all taken refuses with a line.
TEST(ServerObjectSpreading, SpawnsOnOneSpotAreSpreadAndSpawnsApartStay)
{
    capped_rig rig;
    ASSERT_TRUE(rig.ready);
    // High caps take the census out of the picture, so that the placement alone decides whether a
    // spawn succeeds.
    rig.operators.spawn_caps.per_addon = {1000, 1000, 1000, 5000, 1000};
    rig.operators.spawn_caps.total = rig.operators.spawn_caps.per_addon;
    std::vector<vx_vec3d> creatures;
    for (int i = 0; i < 40; ++i)
    {
        // Forty spawns would fit in one tick's budget; a tick for each keeps the budget out of the
        // check altogether.
        rig.operators.begin_script_tick();
        const std::string id = rig.run("return server.spawnCreature(matrix.translation(16, 4, 8), 28, 1)");
        ASSERT_EQ(id.substr(id.find(',')), ",true") << i;
        creatures.push_back(rig.record(id.substr(0, id.find(',')))->position());
    }
    for (std::size_t a = 0; a < creatures.size(); ++a)
    {
        // Spreading moves a spawn sideways only; the height asked for is kept.
        EXPECT_EQ(creatures[a].y, 4.0);
        for (std::size_t b = a + 1; b < creatures.size(); ++b)
        {
            const double dx = creatures[a].x - creatures[b].x;
            const double dz = creatures[a].z - creatures[b].z;
            // Each pair is compared once, 780 pairs for 40 creatures. The small allowance covers
            // rounding in the square root for neighbours that are exactly one spacing of 2 m
            // apart.
            EXPECT_GE(std::sqrt(dx * dx + dz * dz), 2.0 - 1e-9) << a << " " << b;
        }
    }
    // The two points are 1.5 m apart, less than the 2 m grid step for objects, and still both keep
    // their place: being near another object is not enough to be moved.
    const std::string apart = rig.run("return server.spawnObject(matrix.translation(500, 4, 501.5), 2)");
    const std::string beside = rig.run("return server.spawnObject(matrix.translation(500, 4, 500), 2)");
    EXPECT_EQ(rig.record(apart.substr(0, apart.find(',')))->position().z, 501.5);
    EXPECT_EQ(rig.record(beside.substr(0, beside.find(',')))->position().z, 500.0);

    // Every place of the 65 x 65 grid (2 m for objects) around one spot taken: the next spawn there
    // is refused.
    for (int x = -32; x <= 32; ++x)
    {
        for (int z = -32; z <= 32; ++z)
        {
            vx_mat4d at;
            at.set_translation({-3000.0 + 2.0 * x, 4.0, 2.0 * z});
            rig.scene->objects.create_object_record(at, static_cast<e_dynamic_object_type>(2));
        }
    }
    // Renews the budget, so the refusal below has to come from the full grid; the log line
    // confirms that reason.
    rig.operators.begin_script_tick();
    EXPECT_EQ(rig.run("return server.spawnObject(matrix.translation(-3000, 4, 0), 2)"), "-1,false");
    EXPECT_NE(
        rig.sink.text.find("[ERROR] Add-on \"data/missions/hoard\": no free place near the spawn point"),
        std::string::npos)
        << rig.sink.text;
}

} // namespace
