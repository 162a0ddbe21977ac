// A bomb stuck to the motor launch is saved with the launch's id, the body's id and its offset on
// that body, and stays stuck across a save and a restart: the bomb record loads first and waits,
// the launch loads from its file and its saved state, and the bomb sticks in the tick the launch is
// there, at the body's transform applied to the offset, and follows the launch from then on.
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/file/vehicle_state.h"
#include "world/objects/c_scene_object_movable.h"
#include "world/scene/first_spawn_fill.h"
#include "world/scene/tests/scene_vehicle_pipeline_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

constexpr std::uint32_t launch_id = 1;
const vx_vec3d launch_spawn{30.0, 0.0, 0.0};
// On the deck, a little aft of the middle.
const vx_vec3 bomb_offset{0.25f, 1.25f, -1.0f};

std::string launch_text()
{
    std::ifstream in(std::filesystem::path(MV_SOURCE_DIR) / "rom/data/debris/motor_launch.xml",
                     std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

vx_vec3d on_body(const vx_mat4d& frame, const vx_vec3& offset)
{
    return frame.transform_point(vx_vec3d(offset.x, offset.y, offset.z));
}

// Fuel and batteries are spent for real, as on the server.
class SceneBombRestart : public scene_spent_supplies_fixture
{
protected:
    // A world tick's steps that matter here, in their order: the objects' upkeep with its bomb
    // pass, the vehicles, the physics step and the live objects' read-back.
    void tick_with_objects()
    {
        arguments.network_tick = ++network_tick;
        c_scene_tick_state state{arguments, {}, 1, true, true};
        scene.run_tick_step(1, state);
        scene.run_tick_step(17, state);
        scene.run_tick_step(24, state);
        scene.run_tick_step(33, state);
        scene.physics.tick_synchronous(nullptr, 60, true);
        scene.apply_physics_results();
        scene.objects.sync_live_transforms(scene.physics);
        ++scene.clock.total_ticks;
    }

    // Runs the world until the launch has gone `metres` under its engine (3600 ticks at most),
    // checking after each tick that the bomb's record is where the body held it.
    void run_until_moved(c_scene_vehicle_body& body, const c_object_record& bomb, double metres)
    {
        const vx_vec3d start = body.physics_object->get_transform().translation();
        double worst = 0.0;
        for (int t = 0; t < 3600; ++t)
        {
            const vx_mat4d frame = body.physics_object->get_transform();
            if (std::hypot(frame[12] - start.x, frame[14] - start.z) >= metres)
                break;
            tick_with_objects();
            // The record reads its bomb back in the upkeep, before this tick's physics step.
            worst = std::max(worst, (bomb.position() - on_body(frame, bomb_offset)).length());
        }
        const vx_vec3d end = body.physics_object->get_transform().translation();
        EXPECT_GE(std::hypot(end.x - start.x, end.z - start.z), metres);
        EXPECT_LT(worst, 0.1) << "the bomb keeps its place on the body";
    }

    static c_scene_vehicle_body& first_body(c_scene_vehicle& vehicle)
    {
        c_scene_vehicle_body* body = vehicle.bodies.at(0).get();
        EXPECT_NE(body->physics_object, nullptr);
        return *body;
    }
};

TEST_F(SceneBombRestart, ABombOnTheLaunchIsSavedWithItAndSticksAgainAfterARestart)
{
    // Spawned for the first time, as an admin's request does: its tank filled, its engine started
    // from its battery.
    c_scene_vehicle& launch = add(launch_id, launch_text(), launch_spawn, false, 1);
    first_spawn_stock_list stock;
    (void)first_spawn_fill_vehicle(launch, {}, stock);
    c_scene_vehicle_body& hull = first_body(launch);
    const std::int32_t hull_id = hull.unique_id;

    // Placed on the hull as the placing request does: the body's transform applied to the offset.
    vx_mat4d at = hull.physics_object->get_transform();
    at.set_translation(on_body(at, bomb_offset));
    c_object_record& placed = scene.objects.create_object_record(at, dynamic_object_type_bomb);
    placed.bomb_vehicle_id = static_cast<std::int32_t>(launch_id);
    placed.bomb_body_id = hull.unique_id;
    placed.bomb_body_offset = bomb_offset;
    const std::uint32_t bomb_id = placed.id;
    scene.objects.spawn_object(placed);
    tick_with_objects();
    ASSERT_TRUE(scene.objects.waiting_bombs().empty());
    ASSERT_NE(placed.live_object->as_movable()->attach_constraint, nullptr);
    run_until_moved(hull, placed, 3.0);

    // The save: the object records and the launch's state, as the world save writes them.
    vx_archive records_out(e_archive_mode::xml, true);
    scene.objects.serialise(records_out, records_out.root());
    vx_array<std::uint8_t> records_text;
    ASSERT_TRUE(records_out.copy_output(records_text));
    vx_archive state_out(e_archive_mode::xml, true);
    ASSERT_TRUE(
        serialise_vehicle_state(launch, {library.get(), &scene.physics, 6}, state_out, state_out.root()));
    vx_array<std::uint8_t> state_text;
    ASSERT_TRUE(state_out.copy_output(state_text));
    const vx_mat4d saved_hull = hull.physics_object->get_transform();
    const std::string saved(reinterpret_cast<const char*>(records_text.data()), records_text.size());
    EXPECT_NE(saved.find("bomb_vehicle_id=\"1\""), std::string::npos) << saved;

    // The restart: nothing is left of the old world.
    scene.objects.clear(scene.physics);
    scene.vehicles.remove_all(scene.physics);
    scene.physics.execute_events();

    // The records load first; the bomb goes live and waits for its launch.
    vx_archive records_in(e_archive_mode::xml, false);
    ASSERT_TRUE(records_in.load_input(records_text));
    scene.objects.serialise(records_in, records_in.root());
    c_object_record* bomb = scene.objects.find_record(bomb_id);
    ASSERT_NE(bomb, nullptr);
    EXPECT_EQ(bomb->bomb_vehicle_id, static_cast<std::int32_t>(launch_id));
    EXPECT_EQ(bomb->bomb_body_id, hull_id);
    EXPECT_EQ(bomb->bomb_body_offset, bomb_offset);
    scene.objects.spawn_object(*bomb);
    ASSERT_TRUE(bomb->live_object);
    c_scene_object_movable* live = bomb->live_object->as_movable();
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->body->collision_flags, 4) << "stuck somewhere: no contact response";
    // While the launch is not there the bomb waits where it is: it has no contact response and
    // would otherwise fall through the world.
    const vx_vec3d waiting_at = bomb->position();
    for (int t = 0; t < 60; ++t)
        tick_with_objects();
    ASSERT_EQ(scene.objects.waiting_bombs().size(), 1u);
    EXPECT_EQ(live->attach_constraint, nullptr);
    EXPECT_LT((bomb->position() - waiting_at).length(), 1e-3);

    // The launch loads from its file at its spawn place and takes its saved state.
    c_scene_vehicle& restored = add(launch_id, launch_text(), launch_spawn);
    vx_archive state_in(e_archive_mode::xml, false);
    ASSERT_TRUE(state_in.load_input(state_text));
    ASSERT_TRUE(
        serialise_vehicle_state(restored, {library.get(), &scene.physics, 6}, state_in, state_in.root()));
    scene.physics.execute_events();
    c_scene_vehicle_body& restored_hull = first_body(restored);
    EXPECT_LT(
        (restored_hull.physics_object->get_transform().translation() - saved_hull.translation()).length(),
        1e-3);

    // Stuck in the first tick the launch is there, at the body's transform applied to the offset;
    // its record reads the place back in the next tick.
    tick_with_objects();
    EXPECT_TRUE(scene.objects.waiting_bombs().empty());
    ASSERT_NE(live->attach_constraint, nullptr);
    EXPECT_EQ(live->attached_body_id, restored_hull.unique_id);
    EXPECT_LT(
        (live->get_position() - on_body(restored_hull.physics_object->get_transform(), bomb_offset)).length(),
        0.1);

    // 6 m further under its engine the bomb is still on its body, and its record says so. (The
    // bomb rides at the waterline, and the water drags on it.)
    run_until_moved(restored_hull, *bomb, 6.0);
    EXPECT_EQ(bomb->bomb_vehicle_id, static_cast<std::int32_t>(launch_id));
    EXPECT_EQ(bomb->bomb_body_id, restored_hull.unique_id);
    scene.objects.clear(scene.physics);
}

} // namespace
