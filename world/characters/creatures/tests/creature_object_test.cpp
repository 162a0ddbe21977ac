/*
 * Checks a creature scene object against a real physics scene, from its table-driven construction
 * to the frame it is drawn at. The fixture owns one scene and one creature. Registry counts are
 * compared after scene.execute_events(), since creating and destroying bodies goes through the
 * scene's queue, while moves and mode changes are read back from the body directly. Expected
 * values are computed from the creature's own definition and size, so the tests follow changes to
 * the table.
 */
#include "engine/physics/vx_physics_constraint.h"
#include "engine/physics/vx_physics_registry.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "world/characters/creature_definitions.h"
#include "world/characters/creatures/c_scene_object_creature.h"
#include "world/characters/object/c_scene_object_character.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{

// A kind whose table row gives a body.
constexpr auto kind = static_cast<c_scene_object_creature::e_creature_type>(0);

// The first kind whose body lies along the axis, else -1.
std::int32_t kind_with_axis(std::int32_t axis)
{
    // Takes the first match in table order. Rows without a positive y size are passed over, as are
    // kinds for which the lookup gives null.
    for (std::int32_t k = 0; k < 105; ++k)
    {
        const c_creature_definition* d = creature_definition_find(k);
        if (d != nullptr && d->body_axis == axis && d->body_size.y > 0.0f)
            return k;
    }
    // Callers must check for -1 before casting the result to a kind.
    return -1;
}

// Each test gets a fresh scene and creature. The creature is declared after the scene, so it is
// destroyed first, while the scene it had bodies in still exists.
class CreatureObject : public ::testing::Test
{
protected:
    void SetUp() override { scene.init_world(); }
    void TearDown() override
    {
        // Runs for tests that never made a body too, so destroy_body has to accept a creature
        // without one. The removal is only queued; execute_events carries it out before the scene
        // goes away.
        creature.destroy_body(scene);
        scene.execute_events();
    }
    template <e_physics_list list>
    [[nodiscard]] std::uint32_t count() const
    {
        return scene.registry().list<list>().size();
    }

    vx_physics_scene scene;
    // The size factor of 2 makes a formula that forgets the size give a different number, which a
    // factor of 1 would hide.
    c_scene_object_creature creature{nullptr, vx_mat4d(), kind, 2.0f, 7};
};

TEST_F(CreatureObject, ConstructionTakesTheKindItsSizeAndTimersFromTheId)
{
    const c_creature_definition& definition = creature_definitions_get(0);
    EXPECT_EQ(creature.definition, &definition);
    EXPECT_FLOAT_EQ(creature.size, 2.0f * definition.scale);
    EXPECT_EQ(creature.object_id, 7u);
    EXPECT_EQ(creature.target_id, -1);
    EXPECT_EQ(creature.state, creature_state_idle);
    // The same id draws the same timers; the draws stay within 0..300.
    const c_scene_object_creature twin(nullptr, vx_mat4d(), kind, 2.0f, 7);
    EXPECT_EQ(twin.attack_ticks, creature.attack_ticks);
    EXPECT_EQ(twin.state_ticks, creature.state_ticks);
    // Counts how many of ten other ids draw state ticks unlike id 7's. Two may coincide by chance,
    // since the draws share a range of 301 values; a timer that ignored the id would give 0.
    std::uint32_t differing = 0;
    for (std::uint32_t id = 100; id < 110; ++id)
    {
        const c_scene_object_creature other(nullptr, vx_mat4d(), kind, 1.0f, id);
        EXPECT_GE(other.attack_ticks, 0);
        EXPECT_LE(other.attack_ticks, 300);
        EXPECT_LE(other.state_ticks, 300u);
        differing += other.state_ticks != creature.state_ticks ? 1u : 0u;
    }
    EXPECT_GE(differing, 8u);
    // A kind outside the table gets the empty definition and a usable size.
    const c_scene_object_creature stray(nullptr, vx_mat4d(),
                                        static_cast<c_scene_object_creature::e_creature_type>(500), 1.0f, 8);
    EXPECT_EQ(stray.definition->mass, 0.0f);
    EXPECT_EQ(stray.size, 1.0f);
}

TEST_F(CreatureObject, BodiesComeAndGoThroughTheQueue)
{
    creature.create_body(scene, true);
    // The second request comes before the queue has run and must not add a second set of bodies.
    // The counts below are for one creature: a capsule, two spheres, a ghost and two joints.
    creature.create_body(scene, true);
    scene.execute_events();
    EXPECT_EQ(count<e_physics_list::capsules>(), 1u);
    EXPECT_EQ(count<e_physics_list::spheres>(), 2u);
    EXPECT_EQ(count<e_physics_list::ghosts>(), 1u);
    EXPECT_EQ(count<e_physics_list::ball_socket_constraints>(), 2u);
    EXPECT_FLOAT_EQ(creature.body->mass, creature.definition->mass * creature.size);
    EXPECT_EQ(creature.body->user_data.load(), &creature.physics_user);
    EXPECT_EQ(creature.physics_user.kind, 12);
    creature.destroy_body(scene);
    // Destroying twice before the queue runs must be harmless as well, with each list back at zero
    // afterwards.
    creature.destroy_body(scene);
    scene.execute_events();
    EXPECT_EQ(count<e_physics_list::capsules>(), 0u);
    EXPECT_EQ(count<e_physics_list::spheres>(), 0u);
    EXPECT_EQ(count<e_physics_list::ghosts>(), 0u);
    EXPECT_EQ(count<e_physics_list::ball_socket_constraints>(), 0u);
}

TEST_F(CreatureObject, JointPivotsFollowTheBodyAxis)
{
    // Axis 3 spreads the two joints along z by half the body length; axis 2 leaves both at z 0.
    for (const std::int32_t axis : {2, 3})
    {
        SCOPED_TRACE(axis);
        const std::int32_t k = kind_with_axis(axis);
        ASSERT_GE(k, 0);
        c_scene_object_creature c(nullptr, vx_mat4d(),
                                  static_cast<c_scene_object_creature::e_creature_type>(k), 1.0f, 3);
        c.create_body(scene, true);
        const creature_definition_values v = c.values();
        // With size 1, leg_drop 0.3 and body_radius 0.4 this gives -0.3 - 0.06 - 0.02 = -0.38. For
        // axis 3 and a body_length of 2, half is 1, so the front pivot lies at z -1 and the back
        // one at z 1.
        const double y = -(c.size * v.leg_drop) - 0.06 - 0.05 * c.size * v.body_radius;
        const double half = axis == 3 ? 0.5 * c.size * v.body_length : 0.0;
        EXPECT_NEAR(c.front_joint->pivot_a.y, y, 1e-5);
        EXPECT_NEAR(c.front_joint->pivot_a.z, -half, 1e-5);
        EXPECT_NEAR(c.back_joint->pivot_a.z, half, 1e-5);
        EXPECT_EQ(c.front_joint->pivot_a.x, 0.0);
        // TearDown handles only the fixture's creature, so this one gives up its bodies before it
        // leaves scope.
        c.destroy_body(scene);
        scene.execute_events();
    }
}

TEST_F(CreatureObject, PhysicsModeSetsFlagsAndMasses)
{
    struct row
    {
        const char* name;
        bool authority;
        bool ragdoll;
        std::uint32_t mode;
        std::int32_t body_flags;
        // Selects which pair of mass formulas the row expects.
        bool passive;
    };
    const row rows[] = {
        {"free on the authority", true, false, 0, 0, false},
        {"limp on the authority", true, true, 4, 6, true},
        {"a client's copy stays kinematic", false, false, 0, 2 + 2048, false},
    };
    for (const row& r : rows)
    {
        SCOPED_TRACE(r.name);
        // One creature goes through all the rows, so a mode change must also undo the previous
        // one: the third row expects the full mass again after the limp row reduced it.
        creature.create_body(scene, r.authority);
        creature.ragdoll_active = r.ragdoll;
        creature.set_physics_mode(scene, r.mode, r.authority);
        EXPECT_EQ(creature.physics_mode, r.mode);
        EXPECT_EQ(creature.body->collision_flags, r.body_flags);
        EXPECT_EQ(creature.front_leg->collision_flags, static_cast<std::int32_t>(r.mode));
        const float mass = creature.definition->mass;
        // For a definition mass of 100 and a size of 2, a limp body weighs 5 and any other 200.
        // The limp mass leaves the size out.
        EXPECT_FLOAT_EQ(creature.body->mass, r.passive ? mass * 0.05f : mass * creature.size);
        // With the same numbers a leg weighs 20, or next to nothing when limp.
        EXPECT_FLOAT_EQ(creature.back_leg->mass, r.passive ? 1e-8f : mass * creature.size * 0.1f);
        creature.ragdoll_active = false;
    }
}

TEST_F(CreatureObject, TeleportMovesTheRagdollOnlyByThePartOutsideTheBand)
{
    creature.create_body(scene, true);
    vx_physics_scene_object_capsule* bone = scene.create_capsule({}, 0.1f, 0.2f, 1.0f, 0, 0, false, false, 2);
    creature.ragdoll.bones.push_back({});
    creature.ragdoll.bones.at(0).body = bone;
    creature.ragdoll_active = true;
    const creature_definition_values v = creature.values();
    // Height of the band in which a vertical move leaves the ragdoll alone. A target 2 above it
    // raises the bone by 2, and one at half its height by 0.
    const double band_top = creature.size * v.body_radius + creature.size * v.leg_drop;
    struct row
    {
        const char* name;
        vx_vec3d to;
        vx_vec3d bone_after;
    };
    const row rows[] = {
        {"a move under 0.01 m leaves it", {0.005, 0.0, 0.0}, {0.0, 0.0, 0.0}},
        {"inside the band only across", {1.0, band_top * 0.5, 0.0}, {1.0, 0.0, 0.0}},
        {"above the band by the part outside", {1.0, band_top + 2.0, 0.0}, {1.0, 2.0, 0.0}},
    };
    for (const row& r : rows)
    {
        SCOPED_TRACE(r.name);
        // The expected places are counted from the origin, so the bone returns there before each
        // row; otherwise the third row would start from the second row's result.
        scene.set_transform(bone, vx_mat4d());
        creature.teleport(scene, r.to, true);
        const vx_vec3d b = bone->get_transform().translation();
        EXPECT_NEAR(b.x, r.bone_after.x, 1e-6);
        EXPECT_NEAR(b.y, r.bone_after.y, 1e-6);
        EXPECT_NEAR(b.z, r.bone_after.z, 1e-6);
    }
    // The bone entry and the flag are cleared before the capsule is destroyed, so the creature
    // holds no pointer to it when TearDown runs.
    creature.ragdoll.bones.destroy();
    creature.ragdoll_active = false;
    scene.destroy_capsule(bone);
}

TEST_F(CreatureObject, MovesCarryItsBodiesAndRefuseNonFinitePositions)
{
    creature.create_body(scene, true);
    // No events run between the move and the checks, so the body must show the new position at
    // once.
    creature.set_position(scene, {1.0, 2.0, 3.0});
    EXPECT_EQ(creature.transform.translation(), (vx_vec3d{1.0, 2.0, 3.0}));
    EXPECT_EQ(creature.body->get_transform().translation(), (vx_vec3d{1.0, 2.0, 3.0}));
    // One bad component refuses the whole move: y and z keep their old values too, not the zeros
    // passed here.
    creature.set_position(scene, {NAN, 0.0, 0.0});
    EXPECT_EQ(creature.transform.translation(), (vx_vec3d{1.0, 2.0, 3.0}));
    creature.velocity = {1.0f, 0.0f, 0.0f};
    creature.stop(scene);
    EXPECT_EQ(creature.body->linear_velocity, vx_vec3());
    EXPECT_EQ(creature.velocity, vx_vec3());
}

TEST_F(CreatureObject, ANonFiniteBodyGoesBackToItsLastFinitePlace)
{
    creature.create_body(scene, true);
    creature.set_position(scene, {4.0, 5.0, 6.0});
    // Syncs once while the body is still finite, so that (4, 5, 6) is the last good place before
    // the transform is broken.
    creature.sync_from_body(scene, true);
    vx_mat4d broken = creature.body->get_transform();
    broken.m[13] = NAN;
    // Written straight into the body, because set_position would refuse the value.
    creature.body->transform = broken;
    creature.sync_from_body(scene, true);
    EXPECT_EQ(creature.transform.translation(), (vx_vec3d{4.0, 5.0, 6.0}));
    EXPECT_TRUE(transform_is_finite(creature.body->get_transform()));
}

TEST_F(CreatureObject, TheDrawnFrameIsTheTransformMovedByTheMeshOffset)
{
    vx_mat4d at;
    at.set_translation({10.0, 0.0, 0.0});
    // This test makes no body, so the drawn frame has to come from the creature's transform alone.
    creature.transform = at;
    vx_mat4d drawn;
    creature.get_world_transform(drawn);
    // The table's offset is for size 1 and grows with the creature: 0.1 up becomes 0.2 at size 2.
    const vx_vec3d offset = vx_vec3d{creature.values().mesh_offset.x, creature.values().mesh_offset.y,
                                     creature.values().mesh_offset.z} *
                            static_cast<double>(creature.size);
    const vx_vec3d expected = vx_vec3d{10.0, 0.0, 0.0} + offset;
    EXPECT_NEAR(drawn.translation().x, expected.x, 1e-5);
    EXPECT_NEAR(drawn.translation().y, expected.y, 1e-5);
    EXPECT_NEAR(drawn.translation().z, expected.z, 1e-5);
}

TEST_F(CreatureObject, ACarriedCreatureIsDrawnAtItsCarriersHandWhereverItsBodyLies)
{
    creature.create_body(scene, true);
    // Puts the body tens of metres from the carrier, so a frame taken from it could not pass by
    // accident.
    creature.set_position(scene, {50.0, 0.0, 50.0});
    c_scene_object_character carrier;
    carrier.transform.set_translation({1.0, 2.0, 3.0});
    carrier.attach_matrices[0].set_translation({0.3f, 1.2f, -0.2f});
    creature.carrier = &carrier;
    vx_mat4d drawn;
    creature.get_world_transform(drawn);
    // Creatures smaller than 1 are held as if their size were 1. At size 2 the hand point (0.3,
    // 1.2, -0.2) becomes (0.3, 1.44, 0.0) in the carrier's frame.
    const double s = std::max(static_cast<double>(creature.size), 1.0);
    const vx_vec3d hand =
        carrier.get_world_transform(true, true).transform_point({0.3, 1.2 + 0.12 * s, -0.2 + 0.1 * s});
    EXPECT_NEAR(drawn.translation().x, hand.x, 1e-5);
    EXPECT_NEAR(drawn.translation().y, hand.y, 1e-5);
    EXPECT_NEAR(drawn.translation().z, hand.z, 1e-5);
    // The carrier is a local, so the pointer is cleared before the carrier is destroyed and
    // TearDown uses the creature.
    creature.carrier = nullptr;
}

} // namespace
