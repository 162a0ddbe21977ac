// The `server` table's object functions from a script, over the world's operations: what each
// call makes of the world's object registry, and the per-tick spawn budget.

#include "engine/core/random.h"
#include "scripting/api/lua_api_server_objects.h"
#include "scripting/c_playlist_lua_script.h"
#include "scripting/operations/c_script_operators.h"
#include "world/scene/c_scene.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cmath>
#include <memory>
#include <string>

namespace
{

class objects_rig
{
public:
    objects_rig()
    {
        random_seed(3);
        operators.world = scene.get();
        host.host.operations = &operators;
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
        if (luaL_loadstring(state, chunk.c_str()) != LUA_OK || lua_pcall(state, 0, LUA_MULTRET, 0) != LUA_OK)
        {
            text = std::string("error: ") + lua_tostring(state, -1);
        }
        else
        {
            for (int i = 1; i <= lua_gettop(state); ++i)
                text += (i > 1 ? "," : "") + std::string(luaL_tolstring(state, i, nullptr)),
                    lua_pop(state, 1);
        }
        lua_settop(state, 0);
        return text;
    }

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
    if (expected.rfind("error: ", 0) == 0)
    {
        EXPECT_NE(got.find(expected.substr(7)), std::string::npos) << GetParam().call << " -> " << got;
    }
    else
    {
        EXPECT_EQ(got, expected) << GetParam().call;
    }
}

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
        object_call_case{"return server.spawnCreature(matrix.translation(0, 0, 0), -1, 1)", "-1,false"},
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
    ASSERT_EQ(creature.substr(creature.find(',')), ",true");
    const c_object_record* made = rig.record(creature.substr(0, creature.find(',')));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->type, dynamic_object_type_creature);
    EXPECT_EQ(made->creature_type, 28);
    EXPECT_EQ(rig.run("local m, ok = server.getObjectPos(" + std::to_string(made->id) +
                      ") return m[13], m[14], m[15], ok"),
              "16.0,4.0,8.0,true");
    EXPECT_EQ(rig.run("return server.getObjectSimulating(" + std::to_string(made->id) + ")"), "false,true");

    const std::string crate = rig.run("return server.spawnObject(matrix.translation(20, 4, 10), 2)");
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
    rig.operators.begin_script_tick();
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
    ASSERT_EQ(creature.substr(creature.find(',')), ",true");
    const c_object_record* made = rig.record(creature.substr(0, creature.find(',')));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->creature_scale, 100.0f);
    EXPECT_TRUE(std::isfinite(made->pseudo_health));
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
    c_object_record& player = rig.scene->objects.create_character_record(vx_mat4d(), {}, 0);
    c_object_record& crate =
        rig.scene->objects.create_object_record(vx_mat4d(), static_cast<e_dynamic_object_type>(2));
    c_object_record& barrel =
        rig.scene->objects.create_object_record(vx_mat4d(), static_cast<e_dynamic_object_type>(6));
    EXPECT_EQ(rig.run("return server.despawnObject(" + std::to_string(player.id) + ", true)"), "true");
    EXPECT_FALSE(player.is_removed);
    EXPECT_FALSE(player.is_discard);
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
    EXPECT_EQ(
        rig.run(
            "local n = 0 for i = 1, 70 do local id, ok = server.spawnObject(matrix.translation(i, 0, 0), 2) "
            "if ok then n = n + 1 end end return n"),
        "64");
    EXPECT_EQ(rig.run("return server.spawnCreature(matrix.translation(0, 0, 0), 28, 1)"), "-1,false");
    rig.operators.begin_script_tick();
    EXPECT_EQ(rig.run("local id, ok = server.spawnObject(matrix.translation(0, 0, 0), 2) return ok"), "true");
}

} // namespace
