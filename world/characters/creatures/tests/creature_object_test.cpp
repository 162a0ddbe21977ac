#include "engine/physics/vx_physics_registry.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "net/messages/network_roles.h"
#include "world/characters/creature_definitions.h"
#include "world/characters/creatures/c_scene_object_creature.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace
{

// A kind whose table row gives a body.
constexpr auto kind = static_cast<c_scene_object_creature::e_creature_type>(0);

class CreatureObject : public ::testing::Test
{
protected:
    void SetUp() override { scene.init_world(); }
    void TearDown() override
    {
        creature.destroy_physics(scene);
        scene.execute_events();
        network_roles_reset_for_tests();
    }
    template <e_physics_list list>
    [[nodiscard]] std::uint32_t count() const
    {
        return scene.registry().list<list>().size();
    }

    vx_physics_scene scene;
    c_scene_object_creature creature{nullptr, vx_mat4d(), kind, 2.0f, 7};
};

TEST_F(CreatureObject, ConstructionTakesTheKindAndItsScaledSize)
{
    const c_creature_definition& definition = creature_definitions_get(0);
    EXPECT_EQ(&creature.definition(), &definition);
    EXPECT_FLOAT_EQ(creature.size(), 2.0f * definition.scale);
    EXPECT_EQ(creature.object_id, 7u);
    EXPECT_EQ(creature.as_creature(), &creature);
    // A kind outside the table gets the empty definition and a usable size.
    const c_scene_object_creature stray(nullptr, vx_mat4d(),
                                        static_cast<c_scene_object_creature::e_creature_type>(500), 1.0f, 8);
    EXPECT_EQ(stray.definition().mass, 0.0f);
    EXPECT_EQ(stray.size(), 1.0f);
}

TEST_F(CreatureObject, BodiesComeAndGoThroughTheQueue)
{
    creature.create_physics(scene);
    creature.create_physics(scene);
    scene.execute_events();
    EXPECT_EQ(count<e_physics_list::capsules>(), 1u);
    EXPECT_EQ(count<e_physics_list::spheres>(), 2u);
    EXPECT_EQ(count<e_physics_list::ghosts>(), 1u);
    EXPECT_EQ(count<e_physics_list::fixed_constraints>(), 2u);
    const c_creature_definition& definition = creature.definition();
    EXPECT_FLOAT_EQ(creature.main_body->mass, definition.mass * creature.size());
    creature.destroy_physics(scene);
    creature.destroy_physics(scene);
    scene.execute_events();
    EXPECT_EQ(count<e_physics_list::capsules>(), 0u);
    EXPECT_EQ(count<e_physics_list::spheres>(), 0u);
    EXPECT_EQ(count<e_physics_list::ghosts>(), 0u);
    EXPECT_EQ(count<e_physics_list::fixed_constraints>(), 0u);
}

TEST_F(CreatureObject, CollisionModeSetsFlagsAndMasses)
{
    struct row
    {
        const char* name;
        bool authority;
        std::uint8_t kinematic;
        std::int32_t mode;
        std::int32_t main_flags;
        bool passive;
    };
    const row rows[] = {
        {"free on the authority", true, 0, 0, 0, false},
        {"kinematic on the authority", true, 1, 0, 2, false},
        {"free on a client", false, 0, 0, 2048, false},
        {"passive on the authority", true, 1, 4, 6, true},
    };
    creature.create_physics(scene);
    for (const row& r : rows)
    {
        SCOPED_TRACE(r.name);
        network_roles_reset_for_tests();
        (void)set_network_roles(r.authority, r.authority);
        creature.is_kinematic = r.kinematic;
        creature.collision_mode(scene, r.mode);
        EXPECT_EQ(creature.collision_mode_value, r.mode);
        EXPECT_EQ(creature.main_body->collision_flags, r.main_flags);
        EXPECT_EQ(creature.second_body->collision_flags, r.mode);
        const float mass = creature.definition().mass;
        EXPECT_FLOAT_EQ(creature.main_body->mass, r.passive ? mass * 0.05f : mass * creature.size());
        EXPECT_FLOAT_EQ(creature.second_body->mass, r.passive ? 1e-8f : mass * creature.size() * 0.1f);
    }
}

TEST_F(CreatureObject, MovesCarryItsBodiesAndRefuseNonFinitePositions)
{
    creature.create_physics(scene);
    creature.set_position(scene, {1.0, 2.0, 3.0});
    EXPECT_EQ(creature.transform.translation(), (vx_vec3d{1.0, 2.0, 3.0}));
    EXPECT_EQ(creature.main_body->get_transform().translation(), (vx_vec3d{1.0, 2.0, 3.0}));
    creature.set_position(scene, {NAN, 0.0, 0.0});
    EXPECT_EQ(creature.transform.translation(), (vx_vec3d{1.0, 2.0, 3.0}));
    creature.velocity = {1.0f, 0.0f, 0.0f};
    creature.speed = 1.0f;
    creature.stop_motion(scene);
    EXPECT_EQ(creature.main_body->linear_velocity, vx_vec3());
    EXPECT_EQ(creature.speed, 0.0f);
}

TEST_F(CreatureObject, ResettingTheTargetKeepsItAsThePreviousOne)
{
    creature.behaviour.target = 5;
    creature.behaviour.target_index = 3;
    creature.behaviour.target_ticks = 9;
    creature.behaviour.path.push_back({1.0, 0.0, 0.0});
    creature.behaviour.reset();
    EXPECT_EQ(creature.behaviour.previous_target, 5);
    EXPECT_EQ(creature.behaviour.target, 0);
    EXPECT_EQ(creature.behaviour.target_index, -1);
    EXPECT_EQ(creature.behaviour.target_ticks, 0);
    EXPECT_TRUE(creature.behaviour.path.empty());
}

} // namespace
