// The scene's record upkeep: every live record is updated in the tick step, and a bomb that waits
// for its vehicle sticks in the tick the vehicle is there.

#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "world/objects/c_scene_object_movable.h"
#include "world/scene/tests/scene_vehicle_pipeline_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{

// Runs the record upkeep by itself, one tick step per call, so each test can count updates
// exactly. One test takes a bomb from waiting to attached around the loading of its hull, and the
// other compares how two record types age over the same calls. Both spawn live objects from
// records and release them at the end, while the scene's physics still exists.
std::string upkeep_hull_text()
{
    std::ifstream in(std::filesystem::path(MV_SOURCE_DIR) / "rom/data/debris/target_hull.xml",
                     std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

constexpr std::uint32_t upkeep_hull_id = 41;

class SceneObjectUpkeep : public scene_vehicle_pipeline_fixture
{
protected:
    // Runs step 17 alone, so nothing from the other tick steps happens between two calls.
    void upkeep()
    {
        c_scene_tick_state state{arguments, {}, 1, true, true};
        scene.run_tick_step(17, state);
    }
};

TEST_F(SceneObjectUpkeep, ABombWaitingForItsVehicleSticksInTheTickTheVehicleIsThere)
{
    vx_mat4d at;
    at.set_translation({300.0, 5.0, 300.0});
    c_object_record& bomb = scene.objects.create_object_record(at, dynamic_object_type_bomb);
    bomb.bomb_vehicle_id = static_cast<std::int32_t>(upkeep_hull_id);
    bomb.bomb_body_offset = {0.5f, 1.0f, 0.25f};
    // Keeps its default vehicle id, as the control case beside the bomb that names the hull.
    c_object_record& free_bomb = scene.objects.create_object_record(at, dynamic_object_type_bomb);
    // The body id comes from the vehicle once it is loaded (below).
    scene.objects.spawn_object(free_bomb);
    for (int i = 0; i < 3; ++i)
        upkeep();
    EXPECT_TRUE(scene.objects.waiting_bombs().empty()) << "a bomb naming nothing never waits";

    const vx_vec3d hull_at{-150.0, 30.0, 120.0};
    // Spawned while the vehicle is not loaded: it stays where it is and waits.
    bomb.bomb_body_id = 1;
    scene.objects.spawn_object(bomb);
    c_scene_object_movable* live = bomb.live_object->as_movable();
    ASSERT_NE(live, nullptr);
    for (int i = 0; i < 3; ++i)
        upkeep();
    EXPECT_EQ(live->attach_constraint, nullptr);
    EXPECT_EQ(bomb.position(), vx_vec3d(300.0, 5.0, 300.0));
    ASSERT_EQ(scene.objects.waiting_bombs().size(), 1u);

    c_scene_vehicle& hull = add(upkeep_hull_id, upkeep_hull_text(), hull_at, true);
    ASSERT_GT(hull.body_count(), 0u);
    // Must come before the next upkeep, because that single call has to find the body and attach
    // the bomb.
    bomb.bomb_body_id = hull.bodies.at(0)->unique_id;
    upkeep();
    EXPECT_NE(live->attach_constraint, nullptr);
    EXPECT_TRUE(scene.objects.waiting_bombs().empty());
    // Elements 0, 4 and 8 hold the x parts of the body's axes and 12 its x position, so this turns
    // the body offset into a world position. With an unrotated hull still at its spawn point the
    // result would be (-149.5, 31, 120.25).
    const vx_mat4d& frame = hull.bodies.at(0)->physics_object->transform;
    const vx_vec3d expected{frame[0] * 0.5 + frame[4] * 1.0 + frame[8] * 0.25 + frame[12],
                            frame[1] * 0.5 + frame[5] * 1.0 + frame[9] * 0.25 + frame[13],
                            frame[2] * 0.5 + frame[6] * 1.0 + frame[10] * 0.25 + frame[14]};
    EXPECT_NEAR(live->get_position().x, expected.x, 1e-6);
    EXPECT_NEAR(live->get_position().y, expected.y, 1e-6);
    EXPECT_NEAR(live->get_position().z, expected.z, 1e-6);

    scene.objects.release_live_object(bomb, &scene.physics);
    scene.objects.release_live_object(free_bomb, &scene.physics);
}

TEST_F(SceneObjectUpkeep, EveryLiveRecordIsUpdatedOnceATick)
{
    vx_mat4d at;
    at.set_translation({10.0, 200.0, 10.0});
    c_object_record& crate = scene.objects.create_object_record(at, static_cast<e_dynamic_object_type>(2));
    c_object_record& chaff = scene.objects.create_object_record(at, static_cast<e_dynamic_object_type>(68));
    scene.objects.spawn_object(crate);
    scene.objects.spawn_object(chaff);
    for (int i = 0; i < 31; ++i)
        upkeep();
    // Equal to the number of calls: a second update per tick would give 62, and a skipped one less
    // than 31.
    EXPECT_EQ(crate.time_alive, 31);
    EXPECT_TRUE(chaff.is_removed);
    EXPECT_FALSE(crate.is_removed);
    // Bounds are relative to the crate's centre, not the world: a crate 1 wide gives 0.5 here,
    // although it was spawned at x 10.
    EXPECT_DOUBLE_EQ(crate.bounds.max.x, crate.live_object->as_movable()->size.x * 0.5);
    scene.objects.release_live_object(crate, &scene.physics);
    // Being marked removed does not replace this step; the test still releases the live object
    // itself.
    scene.objects.release_live_object(chaff, &scene.physics);
}

} // namespace
