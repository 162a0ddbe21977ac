/*
 * Follows a character's physics from creation to removal: three bodies, two joints, two ghosts of
 * its own and a hit ghost for each shaped bone, which a ragdoll replaces while the character is
 * limp. CharacterBodies uses a small made-up skeleton and compares exact numbers.
 * CharacterOnTheFloor loads a real mesh and steps the scene. Character methods queue commands on
 * the scene, so a test calls execute_events or ticks before it counts what the scene holds. The
 * expected counts come in pairs, the character's own pointers against the scene's lists, so that
 * neither side can lose or keep an object unnoticed.
 */
#include "engine/core/math/vx_mat.h"
#include "engine/physics/tests/physics_test_util.h"
#include "engine/physics/vx_physics_commands_constraints.h"
#include "engine/physics/vx_physics_constraint.h"
#include "engine/physics/vx_physics_event_pool.h"
#include "engine/physics/vx_physics_ghost.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "engine/physics/vx_physics_world.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/characters/object/character_physics_binding.h"
#include "world/characters/tests/test_skeletons.h"
#include "world/objects/c_object_record.h"

#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr std::uint32_t no_slot = 0xFFFFFFFF;

// A skeleton of the character's kind: 0 (root) -> 1 -> 2 (unshaped) -> 3, and 0 -> 4.
std::vector<test_bone> small_body()
{
    std::vector<test_bone> bones(5);
    bones[1].parent = 0;
    bones[1].offset = vx_vec3(0.0f, 0.3f, 0.0f);
    bones[2].parent = 1;
    bones[2].offset = vx_vec3(0.0f, 0.3f, 0.0f);
    // This gap tells two walks apart. Hit ghosts are given to each shaped bone by itself, so bone
    // 3 gets one, while the ragdoll goes down from parent to child and stops here, leaving bones
    // 0, 1 and 4.
    bones[2].shaped = false;
    bones[3].parent = 2;
    bones[3].offset = vx_vec3(0.0f, 0.2f, 0.0f);
    bones[4].parent = 0;
    bones[4].offset = vx_vec3(0.2f, -0.4f, 0.0f);
    return bones;
}

std::vector<std::uint8_t> read_source_file(const std::string& path)
{
    // Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
    // vector, not an error at this point.
    std::ifstream in(std::string(MV_SOURCE_DIR) + "/" + path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CharacterBodies : public ::testing::Test
{
protected:
    void SetUp() override
    {
        floor = scene.init_world();
        // The bodies carry the address of this tag as their user data, so the character must stay
        // in place for as long as its bodies exist.
        character.owner_tag = {physics_owner_tag::kind_character, &record};
        // The skeleton has to be there before create_physics, which makes the hit ghosts from its
        // bones.
        build_test_skeleton(body(), small_body());
    }
    void TearDown() override
    {
        // Destroying queues commands, and executing them here clears the scene while the character
        // still exists. Tests that already destroyed the bodies pass through again without harm.
        character.destroy_physics(scene);
        scene.execute_events();
    }

    c_skinned_mesh_instance& body()
    {
        return character.part_meshes[c_scene_object_character::part_body].instance;
    }
    // Counts what the scene holds, not what the character points at, so queued commands must be
    // executed before the number means anything.
    [[nodiscard]] std::uint32_t ghosts() const
    {
        return scene.registry().list<e_physics_list::ghosts>().size();
    }
    [[nodiscard]] std::uint32_t capsules() const
    {
        return scene.registry().list<e_physics_list::capsules>().size();
    }
    [[nodiscard]] std::uint32_t constraints() const
    {
        // Adds up three kinds of joint, so a ragdoll joint left behind shows whichever of these
        // kinds it is.
        return scene.registry().list<e_physics_list::fixed_constraints>().size() +
               scene.registry().list<e_physics_list::ball_socket_constraints>().size() +
               scene.registry().list<e_physics_list::cone_twist_constraints>().size();
    }
    [[nodiscard]] std::uint32_t hit_ghosts() const
    {
        // Counts the character's own slots. With its bodies made, ghosts() should be this number
        // plus 2, for the overlap and ground ghosts.
        std::uint32_t n = 0;
        for (const vx_physics_scene_object* ghost : character.bone_hit_bodies)
            n += ghost != nullptr ? 1 : 0;
        return n;
    }
    [[nodiscard]] std::array<std::int32_t, 3> flags() const
    {
        // The order is upper capsule, lower capsule, wheel. In Bullet's flags 2 is kinematic and 4
        // is no contact response, so 6 is a body that is placed by hand and pushes nothing.
        return {character.capsule_body->collision_flags, character.second_body->collision_flags,
                character.third_body->collision_flags};
    }
    static float ghost_radius(const vx_physics_scene_object* ghost)
    {
        // The casts are unchecked, so only a ghost with a capsule shape may be passed.
        return static_cast<float>(static_cast<const btCapsuleShape*>(
                                      static_cast<const vx_physics_ghost_object*>(ghost)->shape.get())
                                      ->getRadius());
    }
    static float ghost_height(const vx_physics_scene_object* ghost)
    {
        // Bullet's half height covers the cylinder without its caps. A hit ghost with height 0.3
        // and radius 0.125 is therefore 0.55 long from end to end.
        return static_cast<float>(2.0 * static_cast<const btCapsuleShape*>(
                                            static_cast<const vx_physics_ghost_object*>(ghost)->shape.get())
                                            ->getHalfHeight());
    }

    vx_physics_scene scene;
    vx_physics_scene_object_box* floor = nullptr;
    c_object_record record{7, vx_mat4d(), dynamic_object_type_character};
    // Declared after the scene and the record, so it is destroyed before both. It keeps to the
    // record it was built with.
    c_scene_object_character character{&record, vx_vec3d(1.0, 5.0, 2.0), 1};
};

TEST_F(CharacterBodies, CreateMakesThreeBodiesTwoJointsTwoGhostsAndAHitGhostPerShapedBone)
{
    character.create_physics(scene, false);
    auto* capsule = static_cast<vx_physics_scene_object_capsule*>(character.capsule_body);
    auto* lower = static_cast<vx_physics_scene_object_capsule*>(character.second_body);
    auto* wheel = static_cast<vx_physics_scene_object_sphere*>(character.third_body);
    ASSERT_NE(capsule, nullptr);
    ASSERT_NE(lower, nullptr);
    ASSERT_NE(wheel, nullptr);
    struct capsule_row
    {
        vx_physics_scene_object_capsule* body;
        float height;
        double y;
    };
    // Both capsules end at the same height when height leaves out the caps: 5.0 - 0.58 - 0.22 =
    // 4.2 and 4.55 - 0.13 - 0.22 = 4.2.
    for (const capsule_row& row : {capsule_row{capsule, 1.16f, 5.0}, capsule_row{lower, 0.26f, 4.55}})
    {
        EXPECT_FLOAT_EQ(row.body->radius, 0.22f);
        EXPECT_FLOAT_EQ(row.body->height, row.height);
        EXPECT_FLOAT_EQ(row.body->mass, 12.5f);
        EXPECT_NEAR(row.body->transform.translation().y, row.y, 1e-9);
    }
    EXPECT_FLOAT_EQ(wheel->radius, 0.19f);
    EXPECT_FLOAT_EQ(wheel->mass, 25.0f);
    for (vx_physics_scene_object* body :
         {character.capsule_body, character.second_body, character.third_body})
    {
        // 0x120 & 0x9f is 0, so under Bullet's default group and mask test the bodies of two
        // characters do not collide with each other.
        EXPECT_EQ(body->collision_group, 0x120);
        EXPECT_EQ(body->collision_mask, 0x9f);
        EXPECT_EQ(body->user_data.load(), &character.owner_tag);
    }
    EXPECT_EQ(character.ball_joint->object_a, capsule);
    EXPECT_EQ(character.ball_joint->object_b, wheel);
    // From the character's position down to the floor this gives 0.64 + 0.05 to the wheel's centre
    // and 0.19 for its radius, less the 0.05 it sinks: 0.83.
    EXPECT_EQ(character.ball_joint->pivot_a, vx_vec3d(0.0, -0.64, 0.0));
    // The wheel hangs the contacts' sink lower, so that it stands 0.83 high.
    EXPECT_EQ(character.ball_joint->pivot_b, vx_vec3d(0.0, 0.05, 0.0));
    EXPECT_NE(character.ball_joint->disable_collisions, 0);
    EXPECT_EQ(character.fixed_joint->object_a, lower);
    EXPECT_EQ(character.fixed_joint->object_b, capsule);
    // Seen from the lower capsule the joint lies 0.45 up, at 4.55 + 0.45 = 5.0, which is the
    // centre of the upper capsule and so needs no offset in frame_b.
    EXPECT_EQ(character.fixed_joint->frame_a.translation(), vx_vec3d(0.0, 0.45, 0.0));
    EXPECT_EQ(character.fixed_joint->frame_b, vx_mat4d());
    EXPECT_NE(character.fixed_joint->disable_collisions, 0);

    struct ghost_row
    {
        vx_physics_scene_object* ghost;
        float radius;
        float height;
        vx_vec3d at;
    };
    for (const ghost_row& row : {ghost_row{character.ghost_overlap, 0.22f, 0.94f, {1.0, 5.22, 2.0}},
                                 ghost_row{character.ghost_ground, 0.126f, 0.19f, {1.0, 5.0, 2.0}}})
    {
        EXPECT_FLOAT_EQ(ghost_radius(row.ghost), row.radius);
        EXPECT_FLOAT_EQ(ghost_height(row.ghost), row.height);
        EXPECT_NEAR((row.ghost->transform.translation() - row.at).length(), 0.0, 1e-6);
        EXPECT_EQ(row.ghost->user_data.load(), &character.owner_tag);
    }
    // Bones 0, 1, 3 and 4 are shaped.
    for (std::uint32_t i = 0; i < character.bone_hit_bodies.size(); ++i)
    {
        const vx_physics_scene_object* ghost = character.bone_hit_bodies[i];
        // The bound of 5 also covers slots beyond the skeleton's last bone, which must stay null.
        const bool shaped = i < 5 && i != 2;
        // A fatal check, since the lines below dereference the ghost.
        ASSERT_EQ(ghost != nullptr, shaped) << "bone " << i;
        if (!shaped)
            continue;
        EXPECT_FLOAT_EQ(ghost_radius(ghost), 0.125f);
        EXPECT_FLOAT_EQ(ghost_height(ghost), 0.3f);
        EXPECT_EQ(ghost->user_data.load(), &character.owner_tag);
    }
    // Bone 1 stands 0.3 above the drawn origin, 0.06 below the character's position.
    EXPECT_NEAR(character.bone_hit_bodies[1]->transform.translation().y, 5.0 - 0.06 + 0.3, 1e-6);

    // The checks from here on read Bullet's own objects and the scene's lists, so the queued
    // commands have to run first.
    scene.execute_events();
    const auto filter = [](const vx_physics_scene_object* ghost)
    {
        const btBroadphaseProxy* proxy =
            static_cast<const vx_physics_ghost_object*>(ghost)->ghost->getBroadphaseHandle();
        return std::pair{proxy->m_collisionFilterGroup, proxy->m_collisionFilterMask};
    };
    // 0x220 & 0x9f is 0 as well, so by the default filter these ghosts do not report the bodies or
    // ghosts of characters.
    EXPECT_EQ(filter(character.ghost_overlap), std::pair(0x220, 0x9f));
    EXPECT_EQ(filter(character.ghost_ground), std::pair(0x220, 0x9f));
    for (const vx_physics_scene_object* ghost : character.bone_hit_bodies)
    {
        if (ghost != nullptr)
        {
            // The mask lets through only bit 0x20. The three bodies carry it in 0x120, but their
            // mask 0x9f has no bit of 0x820, and Bullet's default test must pass in both
            // directions.
            EXPECT_EQ(filter(ghost), std::pair(0x820, 0x20));
        }
    }
    // Only the wheel grips the ground; the capsules slide along whatever they touch.
    EXPECT_DOUBLE_EQ(capsule->body->getFriction(), 0.0);
    EXPECT_DOUBLE_EQ(lower->body->getFriction(), 0.0);
    EXPECT_DOUBLE_EQ(wheel->body->getFriction(), 10.0);
    // An angular factor of zero means no contact or torque can turn the capsules, which keeps the
    // character upright.
    EXPECT_DOUBLE_EQ(capsule->body->getAngularFactor().length(), 0.0);
    EXPECT_DOUBLE_EQ(lower->body->getAngularFactor().length(), 0.0);
    // No joint connects the wheel and the lower capsule directly, so the joints'
    // disable_collisions does not cover this pair and it needs an exception of its own.
    EXPECT_FALSE(wheel->body->checkCollideWith(lower->body.get()));
    EXPECT_TRUE(wheel->body->checkCollideWith(floor->body.get()));
    EXPECT_EQ(capsules(), 2u);
    // Overlap, ground and four hit ghosts. The wheel is a sphere and so is missing from the
    // capsule count above.
    EXPECT_EQ(ghosts(), 6u);
    EXPECT_EQ(constraints(), 2u);
    EXPECT_EQ(character.body_mode_kinematic, 0);
    EXPECT_EQ(character.body_mode_walking, 1);
}

TEST_F(CharacterBodies, ARemoteProxyIsKinematicWithoutContactResponse)
{
    // The second argument asks for a proxy, whose bodies follow positions given to them instead of
    // being simulated.
    character.create_physics(scene, true);
    EXPECT_EQ(flags(), (std::array<std::int32_t, 3>{6, 6, 6}));
    EXPECT_EQ(character.body_mode_kinematic, 1);
    EXPECT_EQ(character.body_mode_walking, 0);
    // A proxy can still be hit, so it gets the same hit ghosts as a simulated character.
    EXPECT_EQ(hit_ghosts(), 4u);
}

TEST_F(CharacterBodies, FlagsAndMassesFollowTheBodyMode)
{
    struct row
    {
        const char* name;
        bool walking;
        std::uint8_t crouched;
        float submersion;
        std::array<std::int32_t, 3> flags;
        std::array<float, 3> masses;
    };
    // Standing, the upper capsule and the wheel take contacts and the lower capsule does not.
    // Crouching or being in water swaps the two capsules and leaves the masses alone. A passive
    // character takes no contacts whatever its crouch or water state, and nearly all its weight is
    // in the upper capsule.
    const row rows[] = {
        {"standing on land", true, 0, 0.0f, {0, 4, 0}, {12.5f, 12.5f, 25.0f}},
        {"crouched", true, 1, 0.0f, {4, 0, 0}, {12.5f, 12.5f, 25.0f}},
        {"in water", true, 0, 0.2f, {4, 0, 0}, {12.5f, 12.5f, 25.0f}},
        {"passive", false, 0, 0.0f, {4, 4, 4}, {2.5f, 1e-8f, 1e-8f}},
        {"passive crouched in water", false, 1, 1.0f, {4, 4, 4}, {2.5f, 1e-8f, 1e-8f}},
    };
    character.create_physics(scene, false);
    for (const row& r : rows)
    {
        SCOPED_TRACE(r.name);
        // Set before the call, because set_body_mode works out the flags from these two fields.
        character.is_crouched = r.crouched;
        character.submersion = r.submersion;
        character.set_body_mode(scene, r.walking);
        EXPECT_EQ(flags(), r.flags);
        EXPECT_FLOAT_EQ(character.capsule_body->mass, r.masses[0]);
        EXPECT_FLOAT_EQ(character.second_body->mass, r.masses[1]);
        EXPECT_FLOAT_EQ(character.third_body->mass, r.masses[2]);
        EXPECT_EQ(character.body_mode_kinematic, 0);
    }
    // The kinematic mode wins over any other.
    character.body_mode_kinematic = 1;
    // The last row left the flags at {4, 4, 4} with walking off, so the 6 can only come from the
    // kinematic mode.
    character.apply_collision_flags(scene);
    EXPECT_EQ(flags(), (std::array<std::int32_t, 3>{6, 6, 6}));
}

TEST_F(CharacterBodies, SetPositionStopsTheBodiesAndMoveToDoesNot)
{
    character.create_physics(scene, false);
    // Gives the three bodies and the character's own two velocity fields values other than zero,
    // so that a stop, or the lack of one, can be seen.
    const auto push = [&]
    {
        for (vx_physics_scene_object* body :
             {character.capsule_body, character.second_body, character.third_body})
        {
            scene.set_linear_velocity(body, vx_vec3(1.0f, 2.0f, 3.0f));
            scene.set_angular_velocity(body, vx_vec3(0.0f, 1.0f, 0.0f));
        }
        character.velocity = vx_vec3(1.0f, 0.0f, 0.0f);
        character.previous_velocity = vx_vec3(1.0f, 0.0f, 0.0f);
    };
    push();
    character.move_to(scene, vx_vec3d(3.0, 6.0, 2.0));
    EXPECT_EQ(character.transform.translation(), vx_vec3d(3.0, 6.0, 2.0));
    // The lower capsule keeps its 0.45 below the position: 6.0 - 0.45 = 5.55.
    EXPECT_NEAR(character.second_body->transform.translation().y, 5.55, 1e-9);
    // The wheel where its joint holds it: 0.64 and the contacts' sink below.
    EXPECT_NEAR(character.third_body->transform.translation().y, 5.31, 1e-9);
    // Two ticks ahead of the wheel.
    EXPECT_NEAR(character.ghost_ground->transform.translation().x, 3.0 + 2.0 / 60.0, 1e-6);
    EXPECT_EQ(character.capsule_body->linear_velocity, vx_vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(character.velocity, vx_vec3(1.0f, 0.0f, 0.0f));

    // Unlike move_to, this is a placement: speeds from before it must not carry on at the new
    // spot, in the bodies or in the character's own fields.
    character.set_position(scene, vx_vec3d(4.0, 6.0, 2.0));
    EXPECT_EQ(character.capsule_body->transform.translation(), vx_vec3d(4.0, 6.0, 2.0));
    for (vx_physics_scene_object* body :
         {character.capsule_body, character.second_body, character.third_body})
    {
        EXPECT_EQ(body->linear_velocity, vx_vec3());
        EXPECT_EQ(body->angular_velocity, vx_vec3());
    }
    EXPECT_EQ(character.velocity, vx_vec3());
    EXPECT_EQ(character.previous_velocity, vx_vec3());

    // A rotation turns the capsule and carries the lower capsule along its own axis.
    character.set_rotation(scene, vx_mat3_rotation_z(1.5707964f));
    // A quarter turn about z takes the lower capsule's offset (0, -0.45, 0) to (0.45, 0, 0), so x
    // becomes 4.0 + 0.45.
    EXPECT_NEAR(character.second_body->transform.translation().x, 4.45, 1e-6);
    EXPECT_NEAR(character.capsule_body->transform.m[1], 1.0, 1e-6);
}

TEST_F(CharacterBodies, PositionsAndMatricesThatAreNotNumbersChangeNothing)
{
    character.create_physics(scene, false);
    character.velocity = vx_vec3(1.0f, 0.0f, 0.0f);
    vx_mat4d bad;
    // A single bad element is enough for the whole matrix to be refused.
    bad.m[5] = NAN;
    // Each entry feeds one setter a value that is not finite, infinity among them. They run one
    // after another on the same character, so each must leave it fit for the next.
    const std::vector<std::pair<const char*, std::function<void()>>> moves{
        {"move_to", [&] { character.move_to(scene, vx_vec3d(NAN, 0.0, 0.0)); }},
        {"set_position", [&] { character.set_position(scene, vx_vec3d(0.0, INFINITY, 0.0)); }},
        {"set_transform", [&] { character.set_transform(scene, bad); }},
        {"set_rotation", [&] { character.set_rotation(scene, vx_mat3_scale_uniform(NAN)); }},
    };
    for (const auto& [name, move] : moves)
    {
        SCOPED_TRACE(name);
        move();
        EXPECT_TRUE(transform_is_finite(character.transform));
        EXPECT_EQ(character.transform.translation(), vx_vec3d(1.0, 5.0, 2.0));
        for (vx_physics_scene_object* body :
             {character.capsule_body, character.second_body, character.third_body})
            EXPECT_TRUE(transform_is_finite(body->transform));
        // set_position clears the velocity when it accepts a position, so an unchanged velocity
        // shows that the call was turned away before it did anything.
        EXPECT_EQ(character.velocity, vx_vec3(1.0f, 0.0f, 0.0f));
    }
}

TEST_F(CharacterBodies, StartRagdollReplacesHitGhostsWithBonesDepthFirst)
{
    // 0 -> 1 -> 3 and 0 -> 4; 2 has no shape, so 3 under it is not reached.
    character.create_physics(scene, false);
    // The two velocities differ so that each bone's starting speed shows where it came from. The
    // one that is not a number must reach the bodies as zero, or it would spoil the simulation.
    character.velocity = vx_vec3(0.0f, -2.0f, 0.0f);
    character.previous_velocity = vx_vec3(NAN, 0.0f, 0.0f);
    character.start_ragdoll(scene);
    EXPECT_EQ(character.ragdoll_started, 1);
    EXPECT_EQ(hit_ghosts(), 0u);
    // While limp, the three walking bodies stay in the scene but are kinematic and push nothing,
    // leaving the motion to the bones.
    EXPECT_EQ(flags(), (std::array<std::int32_t, 3>{6, 6, 6}));
    ASSERT_EQ(character.ragdoll_bones.size(), 3u);
    // Bone 4 comes after bone 1 and whatever hangs below it; bone 3 would stand between them if
    // bone 2 had a shape.
    const std::int32_t order[] = {0, 1, 4};
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        const character_ragdoll_bone& entry = character.ragdoll_bones.at(i);
        EXPECT_EQ(entry.bone, order[i]);
        EXPECT_EQ(entry.body->collision_group, 0x420);
        // This is the complement of 0x420, the bones' own group, so bones pass through each other
        // and through anything with bit 0x20, such as the character's walking bodies.
        EXPECT_EQ(entry.body->collision_mask, static_cast<std::int32_t>(0xfffffbdfu));
        EXPECT_FLOAT_EQ(entry.body->mass, 12.5f);
        EXPECT_FLOAT_EQ(entry.body->linear_damping, 0.05f);
        EXPECT_FLOAT_EQ(entry.body->angular_damping, 0.85f);
        EXPECT_EQ(entry.body->user_data.load(), &character.owner_tag);
        // Bones 1 and 4 both hang on the root, so both name its body as parent, and the root alone
        // has neither parent nor joint.
        EXPECT_EQ(entry.parent_body, i == 0 ? nullptr : character.ragdoll_bones.at(0).body);
        EXPECT_EQ(entry.joint == nullptr, i == 0);
        // The root moves at `velocity`; the others at `previous_velocity`, here not a number.
        EXPECT_EQ(entry.body->linear_velocity, i == 0 ? vx_vec3(0.0f, -2.0f, 0.0f) : vx_vec3());
    }
    scene.execute_events();
    EXPECT_EQ(ghosts(), 2u);
    // The two walking capsules plus three bones.
    EXPECT_EQ(capsules(), 5u);

    character.end_ragdoll(scene);
    EXPECT_EQ(character.ragdoll_started, 0);
    EXPECT_TRUE(character.ragdoll_bones.empty());
    EXPECT_EQ(hit_ghosts(), 4u);
    // The flags are those of a character standing on land, worked out anew rather than left at 6.
    EXPECT_EQ(flags(), (std::array<std::int32_t, 3>{0, 4, 0}));
    scene.execute_events();
    EXPECT_EQ(ghosts(), 6u);
    EXPECT_EQ(capsules(), 2u);
    // Back to the ball and fixed joints; the bones' joints went with the bones.
    EXPECT_EQ(constraints(), 2u);
}

TEST_F(CharacterBodies, AHeldRagdollFollowsOnlyPastTheSlack)
{
    character.create_physics(scene, false);
    character.start_ragdoll(scene);
    ASSERT_EQ(character.ragdoll_bones.size(), 3u);
    // The index counts entries of ragdoll_bones, not bones of the skeleton. In this body entry 1
    // happens to be bone 1 too.
    character.held_bone_index = 1;
    std::vector<vx_vec3d> before;
    for (const character_ragdoll_bone& entry : character.ragdoll_bones)
        before.push_back(entry.body->transform.translation());
    const vx_vec3d held = before[1];

    // Three moves inside the slack: 0.7 up, 0.79 down, and about 0.007 sideways. Each is measured
    // from the same held spot, because none of them may move a bone.
    character.move_to(scene, held + vx_vec3d(0.0, 0.7, 0.0));
    character.move_to(scene, held - vx_vec3d(0.0, 0.79, 0.0));
    character.move_to(scene, held + vx_vec3d(0.005, 0.0, 0.005));
    for (std::uint32_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(character.ragdoll_bones.at(i).body->transform.translation(), before[i]);

    // Past the sideways slack the ragdoll follows by the full 0.02, not only by the part beyond
    // it, and the whole body shifts together.
    character.move_to(scene, held + vx_vec3d(0.02, 0.0, 0.0));
    for (std::uint32_t i = 0; i < before.size(); ++i)
        EXPECT_NEAR((character.ragdoll_bones.at(i).body->transform.translation() - before[i] -
                     vx_vec3d(0.02, 0.0, 0.0))
                        .length(),
                    0.0, 1e-9);
    // 1.0 up from the held bone: 0.2 of it past the slack.
    const vx_vec3d moved = character.ragdoll_bones.at(0).body->transform.translation();
    // The bones already made the 0.02 sideways, so only the height counts. Unlike sideways, only
    // the excess is followed: 1.0 - 0.8 = 0.2.
    character.move_to(scene, held + vx_vec3d(0.02, 1.0, 0.0));
    EXPECT_NEAR(character.ragdoll_bones.at(0).body->transform.translation().y - moved.y, 0.2, 1e-9);

    // An index past the list, or this machine's own player, moves no bone.
    for (const auto& [index, local] : {std::pair{7, 0}, std::pair{-1, 0}, std::pair{1, 1}})
    {
        character.held_bone_index = index;
        character.is_local_player = static_cast<std::uint8_t>(local);
        const vx_vec3d at = character.ragdoll_bones.at(0).body->transform.translation();
        character.move_to(scene, at + vx_vec3d(5.0, 0.0, 0.0));
        EXPECT_EQ(character.ragdoll_bones.at(0).body->transform.translation(), at);
    }
}

TEST_F(CharacterBodies, ARootWithoutAShapeGoesLimpWithoutBonesAndGetsItsGhostsBack)
{
    std::vector<test_bone> bones = small_body();
    // The ragdoll walk begins at the root, so without a shape there it reaches no bone, although
    // three others are shaped.
    bones[0].shaped = false;
    build_test_skeleton(body(), bones);
    character.create_physics(scene, false);
    EXPECT_EQ(hit_ghosts(), 3u);

    character.start_ragdoll(scene);
    // The character still counts as limp with an empty bone list, so code that reads
    // ragdoll_started must not assume that there is an entry 0.
    EXPECT_EQ(character.ragdoll_started, 1);
    EXPECT_TRUE(character.ragdoll_bones.empty());
    EXPECT_EQ(hit_ghosts(), 0u);
    EXPECT_EQ(flags(), (std::array<std::int32_t, 3>{6, 6, 6}));

    character.end_ragdoll(scene);
    EXPECT_EQ(character.ragdoll_started, 0);
    EXPECT_EQ(hit_ghosts(), 3u);
    EXPECT_EQ(flags(), (std::array<std::int32_t, 3>{0, 4, 0}));
    scene.execute_events();
    // Overlap, ground and three hit ghosts, since the root has none in this skeleton.
    EXPECT_EQ(ghosts(), 5u);
}

TEST_F(CharacterBodies, NoSequenceLeaksOrLosesAGhost)
{
    // One call in the sequence and the number of hit ghosts expected after it. The op is a pointer
    // to member function, so calls with the same signature can be listed in any order.
    struct step
    {
        const char* name;
        void (c_scene_object_character::*op)(vx_physics_scene&);
        std::uint32_t hit_ghosts;
    };
    // Repeated and out of order calls are the point here. The ghosts made while limp are already
    // in place when the ragdoll ends, so ending it must leave 4 and not add a second set.
    const step steps[] = {
        {"end without a start", &c_scene_object_character::end_ragdoll, 4},
        {"hit ghosts again", &c_scene_object_character::create_hit_ghosts, 4},
        {"start", &c_scene_object_character::start_ragdoll, 0},
        {"start again", &c_scene_object_character::start_ragdoll, 0},
        {"end", &c_scene_object_character::end_ragdoll, 4},
        {"end again", &c_scene_object_character::end_ragdoll, 4},
        {"start", &c_scene_object_character::start_ragdoll, 0},
        {"hit ghosts while limp", &c_scene_object_character::create_hit_ghosts, 4},
        {"end", &c_scene_object_character::end_ragdoll, 4},
    };
    character.create_physics(scene, false);
    for (const step& s : steps)
    {
        SCOPED_TRACE(s.name);
        (character.*s.op)(scene);
        // Runs the queue after each call, so a ghost made twice or removed too late shows at the
        // step that caused it.
        scene.execute_events();
        EXPECT_EQ(hit_ghosts(), s.hit_ghosts);
        EXPECT_EQ(ghosts(), 2u + s.hit_ghosts);
        // The bones' bodies are capsules as well: 2 when upright, 2 + 3 = 5 when limp.
        EXPECT_EQ(capsules(), 2u + character.ragdoll_bones.size());
    }
    character.start_ragdoll(scene);
    // Making the bodies again while limp must first clear away the old bodies and the bones, or
    // the capsule count would stay above 2.
    character.create_physics(scene, false);
    scene.execute_events();
    EXPECT_EQ(character.ragdoll_started, 0);
    EXPECT_EQ(ghosts(), 6u);
    EXPECT_EQ(capsules(), 2u);
}

TEST_F(CharacterBodies, DestroyWhileLimpRemovesEverythingAndTwiceIsHarmless)
{
    character.create_physics(scene, false);
    character.start_ragdoll(scene);
    // The bones are really in the scene before they are destroyed; without this, creation and
    // removal would meet in one run of the queue.
    scene.execute_events();
    character.destroy_physics(scene);
    // Called before the first call's commands have run, so the cleared pointers must be what keeps
    // it from queueing the removals twice.
    character.destroy_physics(scene);
    scene.execute_events();
    EXPECT_EQ(character.ragdoll_started, 0);
    EXPECT_TRUE(character.ragdoll_bones.empty());
    EXPECT_EQ(hit_ghosts(), 0u);
    EXPECT_EQ(character.capsule_body, nullptr);
    EXPECT_EQ(character.ghost_ground, nullptr);
    EXPECT_EQ(character.ball_joint, nullptr);
    EXPECT_EQ(ghosts(), 0u);
    EXPECT_EQ(capsules(), 0u);
    EXPECT_EQ(constraints(), 0u);
    // The floor is a box, so an empty sphere list means the wheel is gone.
    EXPECT_EQ(scene.registry().list<e_physics_list::spheres>().size(), 0u);
}

// A character's tick commands have their blocks kept in the physics pool while it has bodies, once
// however often the bodies are made again, and given back with them.
TEST_F(CharacterBodies, TheBodiesKeepCommandBlocksForTheTickOnceAndGiveThemBack)
{
    // The pool keeps its blocks by size, and the command that sets a fixed joint's frames stands
    // in for the tick commands here.
    const std::size_t frames = sizeof(vx_physics_scene::event_set_constraint_fixed_set_frames);
    scene.execute_events();
    // The count belongs to the pool and not to one scene, so it is compared with this starting
    // value instead of a fixed number.
    const std::uint32_t before = vx_physics_event_pool::kept_blocks(frames);
    character.create_physics(scene, false);
    scene.execute_events();
    const std::uint32_t with_bodies = vx_physics_event_pool::kept_blocks(frames);
    EXPECT_GE(with_bodies, before + 2);
    // Made again without a destroy in between, and with the other body mode. The reserve must stay
    // as it was and not grow with each creation.
    character.create_physics(scene, true);
    scene.execute_events();
    EXPECT_EQ(vx_physics_event_pool::kept_blocks(frames), with_bodies);
    character.destroy_physics(scene);
    character.destroy_physics(scene);
    scene.execute_events();
    // Exactly the starting value: the second destroy must not give the blocks back again, which
    // would take from what others keep.
    EXPECT_EQ(vx_physics_event_pool::kept_blocks(frames), before);
}

TEST_F(CharacterBodies, TheSeatIsEmptiedOnlyWhenItHoldsThisCharacter)
{
    c_scene_vehicle_component_seat own;
    c_scene_vehicle_component_seat other;
    c_scene_object_character stranger(nullptr, vx_vec3d(), 1);
    own.occupant = &character;
    own.seated_peer_id = 3;
    own.seated_id = 7;
    other.occupant = &stranger;
    other.seated_peer_id = 4;

    character.create_physics(scene, false);
    // The character points at a seat that holds someone else. Destroying its bodies must go by the
    // seat's occupant, not by this pointer alone.
    character.seat = &other;
    character.destroy_physics(scene);
    EXPECT_EQ(other.occupant, &stranger);
    EXPECT_EQ(other.seated_peer_id, 4);

    // The destroy above removed the bodies, so they are made anew for the second case.
    character.create_physics(scene, false);
    character.seat = &own;
    character.destroy_physics(scene);
    EXPECT_EQ(own.occupant, nullptr);
    EXPECT_EQ(own.seated_peer_id, c_scene_vehicle_component_seat::no_peer);
    EXPECT_EQ(own.seated_id, c_scene_vehicle_component_seat::no_occupant);
    // TearDown destroys the physics once more after the local seats are gone, so no pointer to a
    // seat may be left.
    EXPECT_EQ(character.seat, nullptr);
}

TEST_F(CharacterBodies, ADropStartsOnlyWithACarriedCharacter)
{
    // With nobody carried the call does nothing at all; not even the countdown starts.
    character.begin_drop_carried(scene, vx_vec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(character.drop_pending, 0);
    EXPECT_EQ(character.drop_countdown, 0);

    c_scene_object_character carried(nullptr, vx_vec3d(0.0, 5.0, 0.0), 1);
    carried.create_physics(scene, false);
    // A carried character is passive, with flags at 4, so the 0 expected below shows that the drop
    // gives it its contacts back at once.
    carried.set_body_mode(scene, false);
    character.carried_object = &carried;
    character.begin_drop_carried(scene, vx_vec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(character.drop_pending, 1);
    EXPECT_EQ(character.drop_countdown, 6);
    // The offset is 0.5 along the given direction when that direction has length 1.
    EXPECT_EQ(character.drop_offset, vx_vec3(0.5f, 0.0f, 0.0f));
    EXPECT_EQ(carried.capsule_body->collision_flags, 0);
    EXPECT_EQ(carried.impact_damage_cooldown, 16);
    // The fixture cleans up only its own character, and these bodies carry the address of a tag
    // inside this local one.
    carried.destroy_physics(scene);
}

TEST_F(CharacterBodies, EveryObjectOfTheCharacterIsItsOwnAndNoOtherIs)
{
    c_object_record owner(8, vx_mat4d(), dynamic_object_type_character);
    // The record owns the character here, because the ownership check starts from a record and
    // looks at its live object.
    owner.live_object = vx_make_owned<c_scene_object_character>(&owner, vx_vec3d(0.0, 5.0, 0.0), 0);
    c_scene_object_character& own_character = *owner.live_object->as_character();
    build_test_skeleton(own_character.part_meshes[c_scene_object_character::part_body].instance,
                        small_body());
    own_character.create_physics(scene, false);
    character.create_physics(scene, false);
    // The fixture's record gets a plain object instead of a character, so the check must answer no
    // for it, whatever physics object it is asked about.
    record.live_object = vx_make_owned<c_scene_object>();

    std::vector<const vx_physics_scene_object*> own{own_character.capsule_body, own_character.second_body,
                                                    own_character.third_body, own_character.ghost_overlap,
                                                    own_character.ghost_ground};
    for (const vx_physics_scene_object* ghost : own_character.bone_hit_bodies)
    {
        if (ghost != nullptr)
            own.push_back(ghost);
    }
    // Captures the list by reference, so the same check serves again after the contents have been
    // exchanged.
    const auto check = [&]
    {
        for (const vx_physics_scene_object* object : own)
        {
            EXPECT_TRUE(character_owns_physics_object(owner, *object));
            EXPECT_FALSE(character_owns_physics_object(record, *object));
        }
    };
    // Three bodies, two ghosts and four hit ghosts.
    EXPECT_EQ(own.size(), 9u);
    check();
    // Limp: the bones instead of the hit ghosts.
    own.resize(5);
    own_character.start_ragdoll(scene);
    for (const character_ragdoll_bone& entry : own_character.ragdoll_bones)
        own.push_back(entry.body);
    EXPECT_EQ(own.size(), 8u);
    check();
    // Another character's objects, and a plain object's body, are not its own.
    EXPECT_FALSE(character_owns_physics_object(owner, *character.capsule_body));
    EXPECT_FALSE(character_owns_physics_object(owner, *floor));
    // The bodies live in the fixture's scene, which outlasts the local record and its character,
    // so they are taken out first.
    own_character.destroy_physics(scene);
}

TEST_F(CharacterBodies, BodiesOverThirtyTwoBonesGetNoHitGhostsAndNoRagdoll)
{
    // One bone over the limit of 32. The whole body then goes without hit ghosts; it does not get
    // them for its first 32 bones.
    build_test_skeleton(body(), test_chain(33));
    character.create_physics(scene, false);
    EXPECT_EQ(hit_ghosts(), 0u);
    character.start_ragdoll(scene);
    EXPECT_TRUE(character.ragdoll_bones.empty());
    // Ending a ragdoll normally makes the hit ghosts again, and the limit has to hold on that path
    // too.
    character.end_ragdoll(scene);
    scene.execute_events();
    EXPECT_EQ(ghosts(), 2u);
}

// The project's male body on a floor, stepped as the world does: commands, step, read-back, then
// the characters' sync.
class CharacterOnTheFloor : public ::testing::Test
{
protected:
    static constexpr double floor_top = 2.0;

    void SetUp() override
    {
        scene.init_world();
        // A floor as the world's tiles make them: a triangle mesh.
        vx_physics_mesh_part part = make_floor_part(0.0f, 0.0f, 20.0f, static_cast<float>(floor_top));
        scene.create_triangle_meshes_prebuilt(make_mesh_group({&part}));
        const std::vector<std::uint8_t> bytes = read_source_file("rom/data/meshes/survivor_male.anim");
        std::string reason;
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a mesh that
        // did not load.
        ASSERT_TRUE(body().build(nullptr, bytes, reason)) << reason;
        // The number of hit ghosts to expect is taken from the mesh itself, so the tests hold for
        // other skeletons within the bone limit.
        for (const c_skinned_mesh_instance::bone& bone : body().bones())
            shaped += bone.has_shape ? 1 : 0;
    }
    void TearDown() override
    {
        character.destroy_physics(scene);
        scene.execute_events();
    }

    c_skinned_mesh_instance& body()
    {
        return character.part_meshes[c_scene_object_character::part_body].instance;
    }
    // The sync after each tick carries the bodies' results over to the character, so after run()
    // its transform can be compared with the floor.
    void run(int ticks)
    {
        for (int i = 0; i < ticks; ++i)
        {
            scene.tick_synchronous(nullptr, 60, true);
            character.sync_after_physics(scene);
        }
    }

    vx_physics_scene scene;
    // Starts at 2.0 + 0.83 + 3.0 = 5.83. The 0.83 is the height at which it rests above the floor,
    // which leaves a fall of three metres.
    c_scene_object_character character{nullptr, vx_vec3d(0.0, floor_top + 0.83 + 3.0, 0.0), 2};
    std::uint32_t shaped = 0;
};

TEST_F(CharacterOnTheFloor, AMissionCharacterDroppedFromThreeMetresSettlesUpright)
{
    character.create_physics(scene, false);
    // Three seconds at 60 ticks a second. At 9.81 m/s² a fall of three metres takes about 0.8
    // seconds, and the rest is for settling.
    run(180);
    // Resting contacts sink by the world's linear slop (0.05); the wheel hangs that much lower.
    EXPECT_NEAR(character.transform.translation().y, floor_top + 0.83, 0.01);
    const vx_vec3d settled = character.transform.translation();
    // Two more seconds in which a character at rest may creep by less than a centimetre.
    run(120);
    EXPECT_LT((character.transform.translation() - settled).length(), 0.01);
    EXPECT_NEAR(character.transform.m[5], 1.0, 1e-4);
    // Its hit ghosts follow the body.
    ASSERT_NE(character.bone_hit_bodies[0], nullptr);
    // The bound is loose because the bone need not be at the character's position, but a ghost
    // left where the fall began would be about three metres off and fail.
    EXPECT_LT(std::abs(character.bone_hit_bodies[0]->transform.translation().y - settled.y), 1.5);
}

// The hit ghosts are placed again only when the character moved: a character at rest queues no
// command for them, and one moved a metre takes every ghost along, also after going limp and
// standing up again somewhere else.
TEST_F(CharacterOnTheFloor, HitGhostsFollowOnlyACharacterThatMoved)
{
    character.create_physics(scene, false);
    run(180);
    ASSERT_NE(character.bone_hit_bodies[0], nullptr);
    // Lists the places in slot order, so entry i is the same bone before and after a move, even
    // when the ghosts were made anew in between.
    const auto ghost_places = [&]
    {
        std::vector<vx_vec3d> places;
        for (const vx_physics_scene_object* ghost : character.bone_hit_bodies)
        {
            if (ghost != nullptr)
                places.push_back(ghost->transform.translation());
        }
        return places;
    };
    // Empties the queue first, so whatever is found in it afterwards comes from the sync alone.
    scene.execute_events();
    character.sync_after_physics(scene);
    EXPECT_EQ(scene.events().size(), 0u) << "a character at rest";

    struct move_case
    {
        const char* what;
        bool limp_between;
        vx_vec3d offset;
    };
    // The millimetre is ten times the tolerance of 1e-4 used below, so ghosts that ignored such a
    // small move would be noticed.
    const move_case cases[] = {
        {"a metre across", false, {1.0, 0.0, 0.0}},
        {"a millimetre across", false, {0.001, 0.0, 0.0}},
        {"limp, then up again two metres on", true, {0.0, 0.0, 2.0}},
    };
    for (const move_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::vector<vx_vec3d> before = ghost_places();
        const vx_vec3d to = character.transform.translation() + c.offset;
        if (c.limp_between)
        {
            // Going limp and getting up replaces the ghosts with new ones at the old spot, before
            // the move. The sync has to move these new ones as well.
            character.start_ragdoll(scene);
            character.end_ragdoll(scene);
        }
        character.set_position(scene, to);
        scene.execute_events();
        // This sync is what takes the ghosts along, which is why their places are read only after
        // it.
        character.sync_after_physics(scene);
        const std::vector<vx_vec3d> after = ghost_places();
        ASSERT_EQ(after.size(), before.size());
        // Compared with the mesh's own count, so that two equally short lists do not pass.
        ASSERT_EQ(after.size(), shaped);
        for (std::size_t i = 0; i < after.size(); ++i)
            EXPECT_LT((after[i] - before[i] - c.offset).length(), 1e-4) << "ghost " << i;
        // The commands of the sync that moved the ghosts are run first. The next sync must then
        // see the move as dealt with and queue nothing.
        scene.execute_events();
        character.sync_after_physics(scene);
        EXPECT_EQ(scene.events().size(), 0u) << "at rest again";
    }
}

TEST_F(CharacterOnTheFloor, AProxyStaysWherePlaced)
{
    character.create_physics(scene, true);
    const vx_vec3d placed = character.transform.translation();
    run(120);
    // The proxy hangs three metres above the floor, so any effect of gravity over 120 ticks would
    // show, and the comparison can be exact.
    EXPECT_EQ(character.transform.translation(), placed);
}

TEST_F(CharacterOnTheFloor, TheMaleBodyHasAHitGhostOnEveryShapedBoneAndGoesLimpOnTheFloor)
{
    // Without a lower bound a mesh with no shaped bones would pass the comparisons below as 0
    // equal to 0.
    EXPECT_GT(shaped, 10u);
    character.create_physics(scene, false);
    std::uint32_t ghosts = 0;
    for (const vx_physics_scene_object* ghost : character.bone_hit_bodies)
        ghosts += ghost != nullptr ? 1 : 0;
    EXPECT_EQ(ghosts, shaped);
    run(120);
    character.start_ragdoll(scene);
    // In this skeleton no shaped bone hangs below one without a shape, so the walk from the root
    // reaches them all, unlike in small_body.
    EXPECT_EQ(character.ragdoll_bones.size(), shaped);
    run(180);
    for (const character_ragdoll_bone& entry : character.ragdoll_bones)
    {
        EXPECT_TRUE(transform_is_finite(entry.body->transform));
        // Allows for the 0.05 by which resting contacts sink. Together with the upper bound this
        // catches bones that fall through the floor or are thrown upwards.
        EXPECT_GT(entry.body->transform.translation().y, floor_top - 0.05);
        EXPECT_LT(entry.body->transform.translation().y, floor_top + 2.0);
    }
}

} // namespace
