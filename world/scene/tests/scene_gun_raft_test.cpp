// The gun raft of our own data through the real load and attach: its boxes are filled at spawn,
// its belt is joined link to link into the gun, the gun's barrel is measured, and a pull brings a
// round from the box into the gun with the belt closing up behind it.
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/components/c_scene_vehicle_component_weapon.h"
#include "world/scene/tests/scene_vehicle_pipeline_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

std::string gun_raft_text()
{
    std::ifstream file(std::string(MV_SOURCE_DIR) + "/rom/data/debris/gun_raft.xml", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The raft's weapons of one definition, in voxel x order.
std::vector<c_scene_vehicle_component_weapon*> weapons(c_scene_vehicle& vehicle, const char* definition_name)
{
    std::vector<c_scene_vehicle_component_weapon*> found;
    for (const auto& owned : vehicle.bodies.at(0)->components)
    {
        auto* weapon = owned->as_weapon();
        if (weapon != nullptr && weapon->definition->file_name.view() == definition_name)
            found.push_back(weapon);
    }
    std::sort(found.begin(), found.end(),
              [](const auto* a, const auto* b) { return a->voxel_position.x < b->voxel_position.x; });
    return found;
}

using SceneGunRaft = scene_vehicle_pipeline_fixture;

TEST_F(SceneGunRaft, BoxesAreFilledAndTheBeltFeedsTheGun)
{
    c_scene_vehicle& raft = add(1, gun_raft_text(), {0.0, 0.5, 0.0}, false, 1);
    const auto belt_box = weapons(raft, "weapon_mg_box");
    const auto cannon_box = weapons(raft, "weapon_ac_box");
    const auto links = weapons(raft, "weapon_mg_belt");
    const auto guns = weapons(raft, "weapon_mg");
    ASSERT_EQ(belt_box.size(), 1u);
    ASSERT_EQ(cannon_box.size(), 1u);
    ASSERT_EQ(links.size(), 2u);
    ASSERT_EQ(guns.size(), 1u);
    c_scene_vehicle_component_weapon& gun = *guns[0];

    EXPECT_EQ(belt_box[0]->ammo_storage, (std::array<std::uint32_t, 5>{200, 0, 0, 0, 0}));
    EXPECT_EQ(cannon_box[0]->ammo_storage, (std::array<std::uint32_t, 5>{0, 500, 0, 0, 0}));
    EXPECT_EQ(cannon_box[0]->ammo_type, 8);
    EXPECT_FLOAT_EQ(gun.muzzle_distance, 2.175f);
    EXPECT_NE(gun.shot_counters, nullptr);
    EXPECT_EQ(gun.rng, 26u);
    for (const auto* link : links)
        EXPECT_EQ(link->ammo_loaded, 0u);
    ASSERT_EQ(gun.connector_in.linked_component, links[1]) << "the coupling pass joined the belt";

    // A tick leaves the rounds where they are (nothing fires yet) and ends the guards.
    tick();
    int pulls = 0;
    while (gun.ammo_loaded == 0 && pulls < 3)
    {
        gun.pull_round(nullptr, {});
        tick();
        ++pulls;
    }
    EXPECT_LE(pulls, 2);
    EXPECT_EQ(gun.ammo_loaded, 1u);
    EXPECT_EQ(gun.ammo_type, 6);
    EXPECT_EQ(gun.ammo_damage, 0);
    EXPECT_EQ(belt_box[0]->store_total() + links[0]->ammo_loaded + links[1]->ammo_loaded, 199u);
}

} // namespace
