// Shells fired at the target hull of our own (rom/data/debris/target_hull.xml) through the whole
// world tick, with the real vehicle container, its "vehicle_tick" workers and the physics scene:
// each shell leaves one hit record on the hull's body with the damage of its kind and ammunition,
// at the face it struck.

#include "net/messages/network_roles.h"
#include "world/scene/tests/fake_scene_session.h"
#include "world/scene/tests/scene_vehicle_pipeline_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

std::string target_hull_text()
{
    std::ifstream in(std::filesystem::path(MV_SOURCE_DIR) / "rom/data/debris/target_hull.xml",
                     std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The hull stands fixed with its middle at `hull_at`: a floor of 5 x 7 blocks and walls two
// blocks high, so its side at x = -2 blocks ends half a block further out.
const vx_vec3d hull_at{300.0, 20.0, 300.0};
constexpr double hull_near_face_x = -2.5 * c_scene_vehicle_body::voxel_size;
// Half-way up the lower wall row.
constexpr double hull_wall_y = 1.0 * c_scene_vehicle_body::voxel_size;

class SceneProjectileHull : public scene_vehicle_pipeline_fixture
{
protected:
    void SetUp() override
    {
        scene_vehicle_pipeline_fixture::SetUp();
        session.add(0, "host");
        session.add(3, "guest");
        arguments.session = &session;
    }

    // The whole world tick, then the physics step the server overlaps with the next one.
    void world_tick(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            arguments.network_tick = ++network_tick;
            scene.tick(arguments);
            arguments.reference_tick = arguments.network_tick;
            scene.physics.tick_synchronous(nullptr, 60, true);
            scene.apply_physics_results();
        }
    }

    fake_session session;
};

TEST_F(SceneProjectileHull, AShellLeavesOneHitOfItsDamageOnTheHullsBody)
{
    c_scene_vehicle& hull = add(21, target_hull_text(), hull_at, true);
    ASSERT_EQ(hull.bodies.size(), 1u);
    const vx_physics_scene_object* body = hull.bodies.at(0)->physics_object;
    ASSERT_NE(body, nullptr);

    struct shell_case
    {
        const char* name;
        std::int32_t kind;
        e_projectile_damage ammo;
        double speed;
        // Speed over 1000 times the kind's damage, scaled by the ammunition; or fixed.
        float damage;
    };
    const shell_case cases[] = {
        {"kinetic cannon shell", 9, e_projectile_damage::kinetic, 600.0, 0.6f * 0.6f},
        {"high-explosive light shell, fixed damage", 7, e_projectile_damage::high_explosive, 600.0, 0.2f},
        {"fragmentation heavy shell", 12, e_projectile_damage::fragmentation, 300.0, 1.0f * 0.4f},
        {"incendiary rifle bullet", 4, e_projectile_damage::incendiary, 800.0, 0.8f * 0.1f * 0.65f},
    };
    std::uint64_t drained = scene.projectile_hits_drained;
    for (const shell_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // From 4 m off the hull's side: within one tick's flight at these speeds.
        const vx_vec3d from = hull_at + vx_vec3d{hull_near_face_x - 4.0, hull_wall_y, 0.0};
        ASSERT_TRUE(projectile_list_spawn(scene.projectiles, c.kind, static_cast<std::int32_t>(c.ammo), from,
                                          {c.speed, 0.0, 0.0}, {1.0f, 0.0f, 0.0f}));
        world_tick();
        EXPECT_TRUE(scene.projectiles.projectiles.empty()) << "the shell is spent on the hull";
        EXPECT_EQ(scene.projectile_hits_drained, drained + 1);
        drained = scene.projectile_hits_drained;
        ASSERT_EQ(scene.last_projectile_hits.size(), 1u);
        const c_projectile_list::hit& hit = scene.last_projectile_hits.at(0);
        EXPECT_EQ(hit.object, body);
        EXPECT_EQ(hit.kind, c.kind);
        EXPECT_EQ(hit.ammo_type, static_cast<std::int32_t>(c.ammo));
        // The wind may have moved the shell a little before the cast.
        EXPECT_NEAR(hit.damage, c.damage, 0.01f * c.damage + 0.001f);
        EXPECT_NEAR(hit.position.x, hull_at.x + hull_near_face_x, 0.01);
        EXPECT_NEAR(hit.position.y, hull_at.y + hull_wall_y, 0.05);
        EXPECT_NEAR(hit.normal.x, -1.0f, 0.001f);
        EXPECT_NEAR(hit.direction.x, 1.0f, 0.01f);
    }

    // Over the walls' top the shell flies on; the hit list stays empty.
    ASSERT_TRUE(projectile_list_spawn(scene.projectiles, 9, 0, hull_at + vx_vec3d{-8.0, 2.0, 0.0},
                                      {600.0, 0.0, 0.0}, {1.0f, 0.0f, 0.0f}));
    world_tick(2);
    EXPECT_EQ(scene.projectile_hits_drained, drained);
    EXPECT_TRUE(scene.last_projectile_hits.empty());
    EXPECT_EQ(scene.projectiles.projectiles.size(), 1u);
}

// An armour-piercing shell goes on through the near wall at the kind's penetration factor and
// strikes the far wall with what is left; both records name the hull's body.
TEST_F(SceneProjectileHull, AnArmourPiercingShellGoesOnThroughTheHull)
{
    c_scene_vehicle& hull = add(22, target_hull_text(), hull_at, true);
    const vx_physics_scene_object* body = hull.bodies.at(0)->physics_object;
    ASSERT_NE(body, nullptr);
    const vx_vec3d from = hull_at + vx_vec3d{hull_near_face_x - 6.0, hull_wall_y, 0.0};
    ASSERT_TRUE(projectile_list_spawn(scene.projectiles, 9,
                                      static_cast<std::int32_t>(e_projectile_damage::armor_piercing), from,
                                      {1000.0, 0.0, 0.0}, {1.0f, 0.0f, 0.0f}));
    world_tick();
    ASSERT_GE(scene.last_projectile_hits.size(), 2u);
    const c_projectile_list::hit& first = scene.last_projectile_hits.at(0);
    EXPECT_EQ(first.object, body);
    EXPECT_NEAR(first.damage, 0.45f, 0.005f);
    EXPECT_NEAR(first.position.x, hull_at.x + hull_near_face_x, 0.01);
    // Each record after the first is half the one before (penetration 0.5), never more.
    for (std::uint32_t i = 1; i < scene.last_projectile_hits.size(); ++i)
    {
        const c_projectile_list::hit& hit = scene.last_projectile_hits.at(i);
        EXPECT_EQ(hit.object, body);
        EXPECT_NEAR(hit.damage, scene.last_projectile_hits.at(i - 1).damage * 0.5f, 0.002f);
        EXPECT_GE(hit.position.x, scene.last_projectile_hits.at(i - 1).position.x);
    }
    EXPECT_LE(scene.last_projectile_hits.size(), c_projectile_list::max_ray_hits);
}

} // namespace
