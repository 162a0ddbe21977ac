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

} // namespace
