// The firing raft of our own data through the real load: its flare launcher asks the server's own
// request queue for exactly one red parachute flare, its locker starts with a full defibrillator,
// and the vehicle update clears its shot counters each tick.
#include "definitions/inventory_item_table.h"
#include "net/messages/client_to_server_requests.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/components/c_scene_vehicle_component_flare_launcher.h"
#include "vehicle/components/c_scene_vehicle_component_inventory.h"
#include "vehicle/components/c_scene_vehicle_component_weapon.h"
#include "world/scene/tests/scene_vehicle_pipeline_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// Reads the raft's XML byte for byte from the source tree. A file that cannot be opened gives an
// empty string here, not an error.
std::string firing_raft_text()
{
    std::ifstream file(std::string(MV_SOURCE_DIR) + "/rom/data/debris/firing_raft.xml", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

using SceneFiringRaft = scene_vehicle_pipeline_fixture;

TEST_F(SceneFiringRaft, TheLauncherAsksOnceAndTheLockerHoldsAFullDefibrillator)
{
    c_client_to_server_request_queue requests;
    arguments.requests = &requests;
    c_scene_vehicle& raft = add(1, firing_raft_text(), {0.0, 0.5, 0.0}, false, 1);
    auto* launcher = pipeline_find_component<c_scene_vehicle_component_flare_launcher>(raft);
    auto* locker = pipeline_find_component<c_scene_vehicle_component_inventory>(raft);
    ASSERT_NE(launcher, nullptr);
    ASSERT_NE(locker, nullptr);
    // The expected uses and charge come from the item's own definition, so a change to its limits
    // there needs no change here.
    const inventory_item_info& defibrillator = inventory_item_get_definition(9);
    EXPECT_EQ(locker->item.item, 9);
    EXPECT_EQ(locker->item.uses, defibrillator.max_uses);
    EXPECT_EQ(locker->item.oxygen, defibrillator.max_charge);

    // The shot counters start each tick at zero.
    raft.shot_counters.fill(5);
    for (int i = 0; i < 30; ++i)
        tick();
    EXPECT_EQ(raft.shot_counters, (std::array<std::uint32_t, 8>{}));
    // The queue is a local of this test but arguments belongs to the fixture, so the pointer is
    // cleared before the queue goes out of scope.
    arguments.requests = nullptr;
    EXPECT_TRUE(launcher->is_launched);
    std::uint32_t flares = 0;
    vx_owned_ptr<c_client_to_server_request> request;
    while (requests.pop(request))
    {
        // Other requests may share the queue. They are popped and passed over, because the cast
        // below is valid only for this kind.
        if (request->type != c_client_to_server_request_launch_flare::kind_id)
            continue;
        ++flares;
        const auto& flare = static_cast<const c_client_to_server_request_launch_flare&>(*request);
        EXPECT_EQ(flare.color, (vx_color{255, 64, 32, 255}));
        EXPECT_TRUE(flare.flag_a);
        EXPECT_FALSE(flare.flag_b);
        EXPECT_TRUE(flare.flag_d) << "a parachute";
        EXPECT_FALSE(flare.flag_c);
        EXPECT_GT(flare.velocity.y, 50.0f);
    }
    EXPECT_EQ(flares, 1u);
}

TEST_F(SceneFiringRaft, WithoutCeasefireTheGunFiresEveryFourTicksAndTheBoxFallsARoundAShot)
{
    // Both settings are set before the raft is added and ticked. The balance of 200 rounds at the
    // end holds only if shots really use up ammunition.
    game_settings_get().ceasefire = false;
    game_settings_get().infinite_ammo = false;
    c_client_to_server_request_queue requests;
    arguments.requests = &requests;
    c_scene_vehicle& raft = add(1, firing_raft_text(), {0.0, 0.5, 0.0}, false, 1);
    c_scene_vehicle_component_weapon* gun = nullptr;
    c_scene_vehicle_component_weapon* box = nullptr;
    for (const auto& owned : raft.bodies.at(0)->components)
    {
        // as_weapon gives null for a component that is no weapon. The pointer stays in scope in
        // the else branch, so null must be ruled out there again.
        if (auto* weapon = owned->as_weapon(); weapon != nullptr && weapon->is_kind(e_weapon_type::gun))
            gun = weapon;
        else if (weapon != nullptr && weapon->is_kind(e_weapon_type::ammo_store))
            box = weapon;
    }
    ASSERT_NE(gun, nullptr);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->store_total(), 200u);
    std::vector<int> shots;
    std::uint32_t spawned = 0;
    for (int t = 0; t < 120; ++t)
    {
        tick();
        // A tick counts as one shot when the projectile list has grown since the tick before. Two
        // rounds in one tick would add one entry only and upset the sum of 200 below.
        if (scene.projectiles.projectiles.size() > spawned)
            shots.push_back(t);
        spawned = scene.projectiles.projectiles.size();
    }
    arguments.requests = nullptr;
    // Twenty shots four ticks apart span 76 ticks, so the first may come as late as t = 43 (43 +
    // 76 = 119, the last tick). That leaves time for rounds to reach the gun.
    ASSERT_GE(shots.size(), 20u);
    for (std::size_t i = 1; i < shots.size(); ++i)
        EXPECT_EQ(shots[i] - shots[i - 1], 4) << i;
    // The rounds in flight, the box and the rounds on their way along the belt make up the 200.
    std::uint64_t in_belt = 0;
    for (const auto& owned : raft.bodies.at(0)->components)
    {
        if (auto* weapon = owned->as_weapon(); weapon != nullptr && weapon->is_kind(e_weapon_type::ammo_feed))
            in_belt += weapon->ammo_loaded;
    }
    // A gun marked is_detonated adds nothing, since its round is already among the shots and would
    // be counted twice.
    const std::uint64_t in_gun = gun->is_detonated ? 0 : gun->ammo_loaded;
    // After 25 shots, for example, box, belt and gun must together hold 175.
    EXPECT_EQ(box->store_total() + in_belt + in_gun + shots.size(), 200u);
    EXPECT_EQ(scene.projectiles.projectiles.at(0).kind, 6);
    EXPECT_EQ(scene.projectiles.gunshots.size(), shots.size()) << "heard until the projectile tick";
    std::uint32_t flares = 0;
    vx_owned_ptr<c_client_to_server_request> request;
    while (requests.pop(request))
        flares += request->type == c_client_to_server_request_launch_flare::kind_id ? 1 : 0;
    EXPECT_EQ(flares, 1u);
}

} // namespace
