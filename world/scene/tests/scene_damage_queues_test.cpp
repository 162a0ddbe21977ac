// The world's damage queues with the target hull of our own (rom/data/debris/target_hull.xml) in
// the physics scene: a queued damage ray that meets a body of a loaded vehicle leaves one damage
// entry at the point in the body's frame, others leave nothing; the world tick casts the rays
// only after the physics step has been waited for and empties what nothing consumed at its end.

#include "net/messages/network_roles.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/scene/tests/fake_scene_session.h"
#include "world/scene/tests/scene_vehicle_pipeline_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>

namespace
{

std::string damage_hull_text()
{
    std::ifstream in(std::filesystem::path(MV_SOURCE_DIR) / "rom/data/debris/target_hull.xml",
                     std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The hull stands fixed with its middle here; its near side wall lies 2.5 blocks off in -x.
const vx_vec3d damage_hull_at{-200.0, 30.0, 150.0};
constexpr double damage_hull_face_x = -2.5 * c_scene_vehicle_body::voxel_size;
constexpr double damage_hull_wall_y = 1.0 * c_scene_vehicle_body::voxel_size;
constexpr std::uint32_t damage_hull_id = 31;

class SceneDamageQueues : public scene_vehicle_pipeline_fixture
{
protected:
    void SetUp() override
    {
        scene_vehicle_pipeline_fixture::SetUp();
        session.add(0, "host");
        arguments.session = &session;
        add(damage_hull_id, damage_hull_text(), damage_hull_at, true);
    }

    // A ray along +x at the wall's height that starts 4 m off the near side.
    static scene_damage_ray ray_at_wall(float amount, double height = damage_hull_wall_y)
    {
        const vx_vec3d from = damage_hull_at + vx_vec3d{damage_hull_face_x - 4.0, height, 0.0};
        return {5, from, from + vx_vec3d{8.0, 0.0, 0.0}, amount};
    }

    fake_session session;
};

TEST_F(SceneDamageQueues, ARayOnTheHullLeavesOneEntryWithItsRadiusAndTheLocalPoint)
{
    struct ray_case
    {
        const char* name;
        scene_damage_ray ray;
        bool invulnerable;
        // -1: no entry.
        float radius;
    };
    const ray_case cases[] = {
        {"amount 8000 gives the largest radius", ray_at_wall(8000.0f), false, 4.0f},
        {"amount 20000 keeps radius 4", ray_at_wall(20000.0f), false, 4.0f},
        {"amount 2000 gives radius 1", ray_at_wall(2000.0f), false, 1.0f},
        {"a ray over the walls misses", ray_at_wall(2000.0f, 6.0), false, -1.0f},
        {"an invulnerable vehicle takes nothing", ray_at_wall(2000.0f), true, -1.0f},
    };
    const c_scene_vehicle_body& body = *scene.vehicles.get_vehicle(damage_hull_id)->bodies.at(0);
    for (const ray_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        scene.vehicles.get_entry(damage_hull_id)->is_invulnerable = c.invulnerable ? 1 : 0;
        scene.damage_queues.vehicle_damage.destroy();
        ASSERT_TRUE(scene.damage_queues.queue_damage_ray(c.ray));
        const std::uint32_t added = scene.damage_queues.cast_damage_rays(scene.physics, scene.vehicles);
        EXPECT_TRUE(scene.damage_queues.damage_rays.empty());
        if (c.radius < 0.0f)
        {
            EXPECT_EQ(added, 0u);
            EXPECT_TRUE(scene.damage_queues.vehicle_damage.empty());
            continue;
        }
        ASSERT_EQ(added, 1u);
        ASSERT_EQ(scene.damage_queues.vehicle_damage.size(), 1u);
        const scene_vehicle_damage_entry& entry = scene.damage_queues.vehicle_damage.at(0);
        EXPECT_EQ(entry.kind, 0u);
        EXPECT_EQ(entry.vehicle_id, damage_hull_id);
        EXPECT_EQ(entry.body_index, 0u);
        EXPECT_FLOAT_EQ(entry.radius, c.radius);
        EXPECT_FLOAT_EQ(entry.amount, c.ray.amount);
        // Back in the world the local point is where the ray met the wall.
        const vx_vec3d local{entry.local_point.x, entry.local_point.y, entry.local_point.z};
        const vx_vec3d world = vx_mat4d::transformed_point(body.physics_object->get_transform(), local);
        EXPECT_NEAR(world.x, damage_hull_at.x + damage_hull_face_x, 0.01);
        EXPECT_NEAR(world.y, damage_hull_at.y + damage_hull_wall_y, 0.01);
        EXPECT_NEAR(world.z, damage_hull_at.z, 0.01);
    }
}

TEST_F(SceneDamageQueues, TheQueueOfRaysIsCapped)
{
    for (std::uint32_t i = 0; i < scene_damage_ray_limit; ++i)
        ASSERT_TRUE(scene.damage_queues.queue_damage_ray(ray_at_wall(1.0f)));
    EXPECT_FALSE(scene.damage_queues.queue_damage_ray(ray_at_wall(1.0f)));
    EXPECT_EQ(scene.damage_queues.damage_rays.size(), scene_damage_ray_limit);
}

// The request step queues a ray while the step posted by the previous tick may still run; the
// world tick casts it once that step has been waited for, and empties the unconsumed lists at its end.
TEST_F(SceneDamageQueues, ARayQueuedWhileAStepRunsIsCastByTheNextWorldTick)
{
    ASSERT_TRUE(scene.post_physics_step(60));
    ASSERT_TRUE(scene.damage_queues.queue_damage_ray(ray_at_wall(2000.0f)));
    EXPECT_TRUE(scene.damage_queues.vehicle_damage.empty());
    ASSERT_TRUE(scene.wait_physics_step().has_value());
    EXPECT_TRUE(scene.read_back_physics_step());
    scene.apply_physics_results();
    const std::uint64_t damage_before = scene.damage_queues.damage_drained;
    arguments.network_tick = ++network_tick;
    scene.tick(arguments);
    EXPECT_TRUE(scene.damage_queues.damage_rays.empty());
    EXPECT_EQ(scene.damage_queues.damage_drained, damage_before + 1) << "the cast made one entry";
    EXPECT_TRUE(scene.damage_queues.vehicle_damage.empty());
}

// The debug rays of the live characters reach even an invulnerable vehicle, with a fixed damage.
TEST_F(SceneDamageQueues, ACharactersDebugRayAlongItsLookDamagesTheHull)
{
    scene.vehicles.get_entry(damage_hull_id)->is_invulnerable = 1;
    c_object_record& looking = scene.objects.create_character_record(vx_mat4d());
    looking.live_object = vx_make_owned<c_scene_object_character>(&looking, vx_vec3d(), 0);
    c_scene_object_character& character = *looking.live_object->as_character();
    // Its eyes at the height of the wall.
    const double eye_height = character.eye_position(false, true).y - character.position().y;
    character.set_position(damage_hull_at +
                           vx_vec3d{damage_hull_face_x - 4.0, damage_hull_wall_y - eye_height, 0.0});
    character.look_replicated.yaw = std::numbers::pi_v<float> / 2.0f;
    if (character.look_rotation(false).column(2).x < 0.0f)
        character.look_replicated.yaw = -character.look_replicated.yaw;
    scene.objects.add_live(looking);
    // A record without a live character casts nothing.
    c_object_record& crate = scene.objects.create_record_unindexed(vx_mat4d(), dynamic_object_type_crate);
    crate.live_object = vx_make_owned<c_scene_object>();
    scene.objects.add_live(crate);

    EXPECT_EQ(scene.damage_queues.cast_debug_damage_rays(scene.objects.live_records(), scene.physics,
                                                         scene.vehicles),
              1u);
    ASSERT_EQ(scene.damage_queues.vehicle_damage.size(), 1u);
    const scene_vehicle_damage_entry& entry = scene.damage_queues.vehicle_damage.at(0);
    EXPECT_EQ(entry.vehicle_id, damage_hull_id);
    EXPECT_FLOAT_EQ(entry.radius, 0.5f);
    EXPECT_FLOAT_EQ(entry.amount, 1000.0f);

    // Looking away, it misses.
    character.look_replicated.yaw = -character.look_replicated.yaw;
    EXPECT_EQ(scene.damage_queues.cast_debug_damage_rays(scene.objects.live_records(), scene.physics,
                                                         scene.vehicles),
              0u);
}

} // namespace
