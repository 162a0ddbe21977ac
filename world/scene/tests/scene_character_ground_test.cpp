// The vehicle a character stands on, from the physics object under it: the vehicle and body its
// object names, or, where the name is wrong, the body found by walking every vehicle.

#include "world/scene/scene_characters.h"
#include "world/scene/tests/scene_vehicle_pipeline_fixture.h"
#include "world/scene/tests/vehicle_fixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

class SceneCharacterGround : public scene_vehicle_pipeline_fixture
{
};

TEST_F(SceneCharacterGround, TheOwnerOfABodysObjectIsItsVehicleAndBodyWhateverItsRecordSays)
{
    const std::string one(vehicle_one_block);
    const std::string two(vehicle_two_bodies);
    (void)add(3, one, {0.0, 40.0, 0.0}, true);
    c_scene_vehicle& pair = add(8, two, {30.0, 40.0, 0.0}, true);
    (void)add(5, one, {60.0, 40.0, 0.0}, true);
    ASSERT_EQ(pair.body_count(), 2u);
    const scene_character_surroundings surroundings(scene);
    struct probe
    {
        std::uint32_t vehicle;
        std::uint32_t body;
    };
    for (const probe p : {probe{3, 0}, probe{8, 0}, probe{8, 1}, probe{5, 0}})
    {
        c_scene_vehicle_body& body = *scene.vehicles.get_entry(p.vehicle)->vehicle->bodies.at(p.body);
        ASSERT_NE(body.physics_object, nullptr);
        character_ground_ids ids;
        ASSERT_TRUE(surroundings.ground_owner(*body.physics_object, ids)) << p.vehicle << "/" << p.body;
        EXPECT_EQ(ids.vehicle_id, p.vehicle);
        EXPECT_EQ(ids.body_id, p.body);
        // A record naming another body, another vehicle or none that exists: the walk finds it.
        const physics_owner_record kept = body.collision_identity;
        for (const physics_owner_record wrong :
             {physics_owner_record{kept.kind, kept.vehicle_id, kept.body_index ^ 1u, nullptr},
              physics_owner_record{kept.kind, p.vehicle == 3 ? 5u : 3u, 0u, nullptr},
              physics_owner_record{kept.kind, 999u, 0u, nullptr}})
        {
            body.collision_identity = wrong;
            character_ground_ids walked;
            ASSERT_TRUE(surroundings.ground_owner(*body.physics_object, walked));
            EXPECT_EQ(walked.vehicle_id, p.vehicle);
            EXPECT_EQ(walked.body_id, p.body);
        }
        body.collision_identity = kept;
    }
    // An object no vehicle holds has no owner.
    vx_physics_scene_object_box* loose =
        scene.physics.create_box({0.0, 80.0, 0.0}, {1.0f, 1.0f, 1.0f}, 0.0f, 1, -1, false, false);
    scene.physics.execute_events();
    character_ground_ids none;
    EXPECT_FALSE(surroundings.ground_owner(*loose, none));
    scene.physics.destroy_box(loose);
    scene.physics.execute_events();
}

TEST_F(SceneCharacterGround, AnObjectHeldByMoreThanOneBodyBelongsToTheFirstInContainerOrder)
{
    const std::string one(vehicle_one_block);
    const std::string two(vehicle_two_bodies);
    c_scene_vehicle& first = add(3, one, {0.0, 40.0, 0.0}, true);
    c_scene_vehicle& pair = add(8, two, {30.0, 40.0, 0.0}, true);
    c_scene_vehicle& last = add(5, one, {60.0, 40.0, 0.0}, true);
    ASSERT_EQ(pair.body_count(), 2u);
    c_scene_vehicle_body& shared = *pair.bodies.at(1);
    vx_physics_scene_object* const object = shared.physics_object;
    const physics_owner_record kept = shared.collision_identity;
    // The record names no vehicle that exists, so the walk decides.
    shared.collision_identity.vehicle_id = 999;
    vx_physics_scene_object* const first_own = first.bodies.at(0)->physics_object;
    vx_physics_scene_object* const last_own = last.bodies.at(0)->physics_object;
    struct holders_case
    {
        const char* what;
        bool first_holds;
        bool last_holds;
        std::uint32_t vehicle;
        std::uint32_t body;
    };
    for (const holders_case c : {holders_case{"the pair alone", false, false, 8, 1},
                                 holders_case{"the pair and a later vehicle", false, true, 8, 1},
                                 holders_case{"an earlier vehicle and the pair", true, false, 3, 0},
                                 holders_case{"all three", true, true, 3, 0}})
    {
        first.bodies.at(0)->physics_object = c.first_holds ? object : first_own;
        last.bodies.at(0)->physics_object = c.last_holds ? object : last_own;
        // One value a pass: the holders as they are now.
        const scene_character_surroundings surroundings(scene);
        character_ground_ids ids;
        ASSERT_TRUE(surroundings.ground_owner(*object, ids)) << c.what;
        EXPECT_EQ(ids.vehicle_id, c.vehicle) << c.what;
        EXPECT_EQ(ids.body_id, c.body) << c.what;
        // The others' own objects, asked after, keep their owners (their records are right).
        character_ground_ids mine;
        ASSERT_TRUE(surroundings.ground_owner(*pair.bodies.at(0)->physics_object, mine)) << c.what;
        EXPECT_EQ(mine.vehicle_id, 8u);
        EXPECT_EQ(mine.body_id, 0u);
    }
    first.bodies.at(0)->physics_object = first_own;
    last.bodies.at(0)->physics_object = last_own;

    // A vehicle that is not ready holds nothing: the next in container order does.
    last.bodies.at(0)->physics_object = object;
    vehicle_local_entry& pair_entry = *scene.vehicles.get_entry(8);
    const auto ready = pair_entry.state;
    pair_entry.state = vehicle_state_ready + 1;
    {
        const scene_character_surroundings surroundings(scene);
        character_ground_ids ids;
        ASSERT_TRUE(surroundings.ground_owner(*object, ids));
        EXPECT_EQ(ids.vehicle_id, 5u);
        EXPECT_EQ(ids.body_id, 0u);
        // The waiting vehicle's own object is nobody's, asked once or again.
        for (int i = 0; i < 2; ++i)
            EXPECT_FALSE(surroundings.ground_owner(*pair.bodies.at(0)->physics_object, ids));
    }
    pair_entry.state = ready;
    last.bodies.at(0)->physics_object = last_own;
    shared.collision_identity = kept;
}

} // namespace
