/*
 * Builds ragdolls from small in-memory skeletons and checks the capsules, joints and bookkeeping
 * that result. A test describes its bones, the fixture turns them into a mesh instance and its
 * bind pose, and c_ragdoll::build places bodies in the physics scene. Results are read from two
 * sides: the ragdoll's own entries, and the scene's lists, which the tests count after
 * execute_events. The ragdoll has to be destroyed while its scene still exists.
 */
#include "world/characters/c_ragdoll.h"

#include "engine/core/vx_log_output.h"
#include "engine/physics/vx_physics_constraint.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "world/characters/object/physics_owner_tag.h"
#include "world/characters/tests/test_skeletons.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace
{

// Joins all messages into one string, so a test can search everything logged since it began.
class string_log final : public vx_log_output
{
public:
    void write(const char* text) override { lines += text; }
    [[nodiscard]] const char* name() const override { return "test"; }
    std::string lines;
};

constexpr std::int32_t creature_group = 0x440;
// The complement of creature_group: 0x440 inverted is 0xFFFFFBBF, every bit except those two. The
// cast is needed because the value does not fit a signed 32-bit literal.
constexpr std::int32_t creature_mask = static_cast<std::int32_t>(0xFFFFFBBFu);

class RagdollBuild : public ::testing::Test
{
protected:
    void SetUp() override { scene.init_world(); }
    // Runs before the fixture's members are destroyed, so scene and tag are both still valid here.
    void TearDown() override { ragdoll.destroy_physics(scene); }

    // Puts the skeleton in its bind pose at (10, 5, -3), moving down at 1. The fixed 2.0 is the
    // factor that reappears in the expected mass.
    void build(const std::vector<test_bone>& bones, float scale = 1.0f)
    {
        build_test_skeleton(instance, bones);
        // Taken after the skeleton is built, because the pose gets one matrix per bone of the
        // instance.
        const std::vector<vx_mat4> pose = bind_pose(instance);
        vx_mat4d world;
        world.set_translation({10.0, 5.0, -3.0});
        ragdoll.build(scene, world, vx_vec3(0.0f, -1.0f, 0.0f), scale, 2.0f, creature_group, creature_mask,
                      &tag, instance, pose, &log);
    }

    [[nodiscard]] std::uint32_t capsules() const
    {
        return scene.registry().list<e_physics_list::capsules>().size();
    }
    [[nodiscard]] std::uint32_t joints() const
    {
        return scene.registry().list<e_physics_list::cone_twist_constraints>().size();
    }
    // The bone index of the entry whose capsule a joint's parent side holds.
    [[nodiscard]] std::int32_t joined_to(const c_ragdoll::bone_entry& entry) const
    {
        for (const c_ragdoll::bone_entry& other : ragdoll.bones)
        {
            // Compares body pointers, since a joint knows its two bodies but not their bones. An
            // entry without a joint, such as the root, ends at -1.
            if (entry.joint != nullptr && other.body == entry.joint->object_a)
                return static_cast<std::int32_t>(other.bone_index);
        }
        return -1;
    }

    // Declared first and therefore destroyed last, after the ragdoll that has bodies in it.
    vx_physics_scene scene;
    c_skinned_mesh_instance instance;
    c_ragdoll ragdoll;
    // Bodies carry the address of this tag in user_data, so it has to stay in place while they
    // exist.
    physics_owner_tag tag{physics_owner_tag::kind_character, nullptr};
    string_log log;
};

TEST_F(RagdollBuild, ShapedBonesBecomeCapsulesJoinedDepthFirstToTheirNearestShapedAncestor)
{
    // 0 -> 1 (shaped) -> 3; 0 -> 2 (unshaped) -> 4 (shaped): 4 joins 0.
    std::vector<test_bone> bones(5);
    bones[1].parent = 0;
    bones[2].parent = 0;
    bones[2].shaped = false;
    bones[3].parent = 1;
    bones[4].parent = 2;
    // Every bone gets a different sideways offset, so a capsule hung on the wrong parent would
    // land in a different place.
    for (std::uint32_t i = 1; i < 5; ++i)
        bones[i].offset = vx_vec3(0.1f * static_cast<float>(i), 0.2f, 0.0f);
    build(bones);
    scene.execute_events();

    ASSERT_EQ(ragdoll.bones.size(), 4u);
    // Depth first, bone 3 comes directly after its parent 1 and before 4. Bone 2 has no shape and
    // so no entry, which makes positions in this list differ from bone indices.
    const std::vector<std::uint32_t> order{0, 1, 3, 4};
    const std::vector<std::int32_t> parents{-1, 0, 1, 0};
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        const c_ragdoll::bone_entry& entry = ragdoll.bones.at(i);
        EXPECT_EQ(entry.bone_index, order[i]);
        EXPECT_EQ(joined_to(entry), parents[i]) << "bone " << order[i];
        EXPECT_EQ(entry.parent == nullptr, i == 0);
        if (entry.parent != nullptr)
        {
            EXPECT_EQ(entry.parent->bone_index, static_cast<std::uint32_t>(parents[i]));
        }
        EXPECT_EQ(entry.body->collision_group, creature_group);
        EXPECT_EQ(entry.body->collision_mask, creature_mask);
        EXPECT_EQ(entry.body->user_data.load(), &tag);
        EXPECT_FLOAT_EQ(entry.body->linear_velocity.y, -1.0f);
    }
    EXPECT_EQ(ragdoll.is_active, 1);
    EXPECT_EQ(capsules(), 4u);
    // One joint for each entry except the root: 4 - 1 = 3.
    EXPECT_EQ(joints(), 3u);
    // Every joint's two frames meet at one world point: the child bone's origin.
    for (const c_ragdoll::bone_entry& entry : ragdoll.bones)
    {
        if (entry.joint == nullptr)
            continue;
        // Each frame is relative to its own body, so both are carried into world space before they
        // are compared.
        const vx_vec3d a =
            vx_mat4d::product(entry.joint->object_a->transform, entry.joint->frame_a).translation();
        const vx_vec3d b =
            vx_mat4d::product(entry.joint->object_b->transform, entry.joint->frame_b).translation();
        EXPECT_NEAR((a - b).length(), 0.0, 1e-6);
    }
    // Bone 3 hangs at 0.1 + 0.3 across and 0.4 up from the root at (10, 5, -3).
    const vx_vec3d third = ragdoll.bones.at(2).body->transform.translation();
    EXPECT_NEAR(third.x, 10.4, 1e-5);
    EXPECT_NEAR(third.y, 5.4, 1e-5);
}

TEST_F(RagdollBuild, CapsuleRadiusMassAndPlaceFollowTheScale)
{
    struct row
    {
        float scale;
        float radius;
    };
    // The bone radius is 0.05. At scale 1 the capsule is expected at 0.125 and not 0.05; at scale
    // 3 the scaled 0.15 is larger than that and is used as it is.
    for (const row& r : {row{1.0f, 0.125f}, row{3.0f, 0.15f}})
    {
        std::vector<test_bone> bones(1);
        bones[0].radius = 0.05f;
        bones[0].height = 0.2f;
        bones[0].shape_offset = vx_vec3(0.0f, 0.1f, 0.0f);
        build(bones, r.scale);
        ASSERT_EQ(ragdoll.bones.size(), 1u);
        const auto* capsule = static_cast<const vx_physics_scene_object_capsule*>(ragdoll.bones.at(0).body);
        EXPECT_FLOAT_EQ(capsule->radius, r.radius);
        EXPECT_FLOAT_EQ(capsule->height, 0.2f * r.scale);
        // Worked from the bone's own 0.05, not from the raised capsule radius: about 0.0838. Scale
        // enters by its cube, so the mass is about 0.168 at scale 1 and 27 times that, about 4.52,
        // at scale 3.
        const double measure = 2.0 * std::numbers::pi * 0.05 * (4.0 / 3.0 * 0.05 + 0.2);
        EXPECT_NEAR(capsule->mass, measure * r.scale * r.scale * r.scale * 2.0, 1e-5);
        // The shape offset grows with the scale too: 5.0 + 0.1 * 3 = 5.3 in the second pass.
        EXPECT_NEAR(capsule->transform.translation().y, 5.0 + 0.1 * r.scale, 1e-6);
        ragdoll.destroy_physics(scene);
    }
}

TEST_F(RagdollBuild, EdgeCases)
{
    // A skeleton, whether a two-bone ragdoll stands before it is built, and the state expected
    // afterwards.
    struct row
    {
        const char* name;
        std::vector<test_bone> bones;
        bool built_before;
        std::uint8_t active;
        std::uint32_t entries;
    };
    std::vector<test_bone> unshaped = test_chain(3);
    for (test_bone& bone : unshaped)
        bone.shaped = false;
    std::vector<test_bone> rootless = test_chain(3);
    // Bones 1 and 2 keep their shapes, yet no entry is expected: without a shaped root nothing is
    // built below it.
    rootless[0].shaped = false;
    std::vector<test_bone> not_numbers = test_chain(2);
    not_numbers[0].radius = NAN;
    not_numbers[1].height = INFINITY;
    std::vector<test_bone> negative = test_chain(2);
    negative[0].radius = -1.0f;
    negative[0].height = -1.0f;
    negative[1].radius = -1.0f;
    negative[1].height = -1.0f;
    // Where a build is turned down, the 2 entries expected are those of the earlier ragdoll, as in
    // the row with 33 bones. The rootless row differs: it empties the earlier ragdoll and still
    // counts as active. The limit lies between 32 and 33 bones.
    const std::vector<row> rows{
        {"no shapes keeps an earlier ragdoll", unshaped, true, 1, 2},
        {"no shapes leaves an empty one inactive", unshaped, false, 0, 0},
        {"a root without a shape is active and empty", rootless, true, 1, 0},
        {"radius and height that are no numbers count as 0", not_numbers, false, 1, 2},
        {"negative sizes measure nothing", negative, true, 1, 2},
        {"33 bones build nothing", test_chain(33), true, 1, 2},
        {"32 bones build", test_chain(32), false, 1, 32},
    };
    for (const row& r : rows)
    {
        SCOPED_TRACE(r.name);
        // The ragdoll is shared by all rows, so it is emptied first; otherwise a row marked as not
        // built before would inherit the last one.
        ragdoll.destroy_physics(scene);
        if (r.built_before)
            build(test_chain(2));
        build(r.bones);
        EXPECT_EQ(ragdoll.is_active, r.active);
        EXPECT_EQ(ragdoll.bones.size(), r.entries);
        for (const c_ragdoll::bone_entry& entry : ragdoll.bones)
            EXPECT_TRUE(transform_is_finite(entry.body->transform));
    }
    // The log spans all rows, so the message about the refused skeleton can be looked for after
    // the loop.
    EXPECT_NE(log.lines.find("has 33 bones"), std::string::npos);
    ragdoll.destroy_physics(scene);
    // Lets the scene work off the pending changes of all rows before the lists are counted.
    scene.execute_events();
    EXPECT_EQ(capsules(), 0u);
    EXPECT_EQ(joints(), 0u);
}

TEST_F(RagdollBuild, DestroyTwiceIsHarmlessAndLeavesNothingInTheScene)
{
    build(test_chain(4));
    scene.execute_events();
    EXPECT_EQ(capsules(), 4u);
    ragdoll.destroy_physics(scene);
    // The second call meets a ragdoll that is already empty and has to leave it that way.
    ragdoll.destroy_physics(scene);
    scene.execute_events();
    EXPECT_EQ(ragdoll.is_active, 0);
    EXPECT_TRUE(ragdoll.bones.empty());
    // The storage itself is given back, not just the entries cleared.
    EXPECT_EQ(ragdoll.bones.capacity(), 0u);
    EXPECT_EQ(capsules(), 0u);
    EXPECT_EQ(joints(), 0u);
}

TEST_F(RagdollBuild, AVelocityOrWorldThatIsNotANumberPutsNoneIntoTheScene)
{
    build_test_skeleton(instance, test_chain(3));
    const std::vector<vx_mat4> pose = bind_pose(instance);
    // The velocity mixes a NaN and an infinity, and each body is expected to start at rest
    // instead.
    ragdoll.build(scene, vx_mat4d(), vx_vec3(NAN, 0.0f, INFINITY), 1.0f, 1.0f, creature_group, creature_mask,
                  &tag, instance, pose, &log);
    ASSERT_EQ(ragdoll.bones.size(), 3u);
    for (const c_ragdoll::bone_entry& entry : ragdoll.bones)
        EXPECT_EQ(entry.body->linear_velocity, vx_vec3());

    vx_mat4d bad;
    bad.m[13] = NAN;
    // No destroy comes between, so this build meets the three-bone ragdoll from above. Afterwards
    // there must again be three entries, with no NaN from the world matrix in their transforms.
    ragdoll.build(scene, bad, vx_vec3(), 1.0f, 1.0f, creature_group, creature_mask, &tag, instance, pose,
                  &log);
    EXPECT_EQ(ragdoll.bones.size(), 3u);
    for (const c_ragdoll::bone_entry& entry : ragdoll.bones)
        EXPECT_TRUE(transform_is_finite(entry.body->transform));
}

} // namespace
