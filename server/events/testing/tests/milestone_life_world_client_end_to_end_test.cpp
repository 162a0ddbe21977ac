// The real server program with the project's own add-on "milestone_life" (beside the request
// suites): its onCreate(true) spawns a creature, a crate, a barrel and a script character by the
// start island. After a save and a restart, a player's client with a world of its own joins; its
// own registry holds the four as live objects, near where the add-on put them.

#include "net/messages/network_roles.h"
#include "server/events/testing/c_world_test_client.h"
#include "server/events/testing/tests/world_client_end_to_end_server.h"
#include "server/requests/tests/saved_scene_text.h"
#include "world/objects/c_object_record.h"
#include "world/scene/c_scene.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>

namespace
{

// What the add-on spawns on land: a record type, a check of its own keys and where it goes.
struct life_thing
{
    const char* name;
    std::int32_t type;
    double x;
    double z;
    bool (*matches)(const c_object_record&);
};

constexpr double rest_margin = 1.5;

const life_thing life_things[] = {
    {"creature", dynamic_object_type_creature, 16.0, 8.0,
     [](const c_object_record& r) { return r.creature_type == 28; }},
    {"crate", 2, 20.0, 10.0, [](const c_object_record&) { return true; }},
    {"barrel", 6, 20.0, 6.0, [](const c_object_record&) { return true; }},
    {"character", dynamic_object_type_character, 12.0, 4.0,
     [](const c_object_record& r) { return r.char_type == 1 && r.char_outfit == 3; }},
};

// The live record of the client's registry that is the thing; null while there is none.
const c_object_record* live_thing(c_scene& scene, const life_thing& thing)
{
    for (const c_object_record* record : scene.objects.live_records())
    {
        if (record->type != thing.type || !record->live_object || record->is_removed ||
            !thing.matches(*record))
            continue;
        const vx_vec3d at = record->position();
        if (std::hypot(at.x - thing.x, at.z - thing.z) < rest_margin)
            return record;
    }
    return nullptr;
}

class ServerWorldClientLife : public server_test::world_client_end_to_end_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    void SetUp() override
    {
        open_world("mv_server_life_world_", "");
        install_addon("milestone_life", "life", {"playlist.xml", "script.lua"},
                      {client->connection().player_id(), keeper.player_id()});
        start();
    }

    c_server_test_client keeper;
};

TEST_F(ServerWorldClientLife, AJoiningClientsOwnRegistryHoldsTheAddonsThingsLiveAfterARestart)
{
    // The first run: the add-on spawns; time for the things to settle, then the save.
    join(keeper, "Keeper");
    pump_for(keeper, std::chrono::seconds(4));
    ASSERT_TRUE(save(keeper)) << m_server->output();
    const std::string dynamics = dynamics_of(saved_scene());
    for (const life_thing& thing : life_things)
        EXPECT_NE(dynamics.find(" type=\"" + std::to_string(thing.type) + "\""), std::string::npos)
            << thing.name << "\n"
            << dynamics;

    keeper.vanish();
    stop();
    start();
    ASSERT_TRUE(client->connect(m_port, "Keeper", "Harbour"));
    const bool all_live = pump_until(
        [&]
        {
            for (const life_thing& thing : life_things)
                if (live_thing(client->scene(), thing) == nullptr)
                    return false;
            return true;
        });
    std::string missing;
    for (const life_thing& thing : life_things)
        if (live_thing(client->scene(), thing) == nullptr)
            missing += std::string(" ") + thing.name;
    EXPECT_TRUE(all_live) << "not live on the client:" << missing << "\n" << client->log_text();
    EXPECT_GE(client->scene().objects.live_records().size(), std::size(life_things));
}

} // namespace
