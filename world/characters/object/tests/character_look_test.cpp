/*
 * Checks how a character looks, steers and poses its arms, mostly on default-built characters with
 * no record or mesh. The look tests set a look pair, a blend or a target and compare the resulting
 * point, rotation or input bits with values worked out by hand. The arm tests run arm_chain in its
 * required order: setup measures the bones of a body, the caller writes target and bend_point,
 * then solve places the joints and returns its number of passes. They use a small hand-made
 * skeleton, and the survivor mesh for one check of real bone lengths.
 */
#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"
#include "vehicle/geometry/ladder_segment.h"
#include "world/characters/object/arm_chain.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/characters/tests/test_skeletons.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

namespace
{

constexpr float pi = std::numbers::pi_v<float>;

TEST(CharacterLook, EyesStandAboveTheCapsuleAndSinkWithTheCrouch)
{
    c_scene_object_character character;
    // A quarter turn about z takes the up axis from +y to -x. An eye height wrongly added along
    // world y would leave x at 10 and fail.
    character.transform.set_rotation(vx_mat3_rotation_z(pi / 2.0f));
    character.transform.set_translation({10.0, 2.0, -4.0});
    // Along the capsule's up axis, which here points along -x.
    const vx_vec3d standing = character.eye_position(false, true);
    EXPECT_NEAR(standing.x, 10.0 - 0.712, 1e-5);
    EXPECT_NEAR(standing.y, 2.0, 1e-5);
    EXPECT_NEAR(c_scene_object_character::eye_height, 0.712, 1e-9);
    character.crouch_blend.set_target(-0.96f);
    // The blend moves over several updates; 40 are enough to settle within the tolerance. The eye
    // then sits at 10 - 0.712 + 0.96 = 10.248, since a negative crouch value lowers it along the
    // same tilted axis.
    for (int i = 0; i < 40; ++i)
        character.crouch_blend.update();
    EXPECT_NEAR(character.eye_position(false, true).x, 10.0 - 0.712 + 0.96, 1e-5);
}

// Forward is the third column of the rotation. Positive pitch looks down, so a look target above
// the character needs a negative pitch.
TEST(CharacterLook, TheLookRotationTurnsYawThenPitch)
{
    c_scene_object_character character;
    struct look_case
    {
        const char* name;
        character_look look;
        vx_vec3 forward;
    };
    const look_case cases[] = {
        {"ahead", {0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
        {"pitch +pi/2 looks down", {0.0f, pi / 2.0f}, {0.0f, -1.0f, 0.0f}},
        {"yaw +pi/2 looks along +x", {pi / 2.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
    };
    for (const look_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        character.look_replicated = c.look;
        // The local look stays zero while the replicated one changes, so reading the wrong pair
        // gives straight ahead and fails.
        character.look_local = {};
        const vx_vec3 f = character.look_rotation(false).column(2);
        EXPECT_NEAR(f.x, c.forward.x, 1e-6f);
        EXPECT_NEAR(f.y, c.forward.y, 1e-6f);
        EXPECT_NEAR(f.z, c.forward.z, 1e-6f);
        // The local pair is used only when asked for.
        EXPECT_NEAR(character.look_rotation(true).column(2).z, 1.0f, 1e-6f);
    }
}

TEST(CharacterLook, OnlyTheLocalPlayerMovesItsHeadCameraAndAnIdleHoldPosesNoArm)
{
    c_scene_object_character character;
    // Gives the head a place other than the default, so that the camera has somewhere to move once
    // the character is the local player.
    character.attach_matrices[1].set_translation({0.3f, 1.7f, 0.1f});
    const vx_mat4 camera = character.head_camera;
    character.update_head_camera();
    EXPECT_EQ(character.head_camera, camera);
    character.is_local_player = 1;
    character.update_head_camera();
    EXPECT_NE(character.head_camera, camera);

    c_scene_object_character holder;
    // The target is not a default, so even an overwrite with zeros would be noticed while the hold
    // blend is still at rest.
    holder.arm_right.target = {1.0, 2.0, 3.0};
    const arm_chain right = holder.arm_right;
    holder.item_hand_offset = {0.0f, 0.0f, 0.5f};
    holder.update_arm_pose();
    EXPECT_EQ(holder.arm_right.target, right.target);
    EXPECT_EQ(holder.arm_right.joint_matrices, right.joint_matrices);
    // Asking for a hold is what lets update_arm_pose write the arm's target. It is the only call
    // made between this line and the check, so it also has to advance the blend by itself.
    holder.item_hold_blend.set_target(1.0f);
    for (int i = 0; i < 20; ++i)
        holder.update_arm_pose();
    EXPECT_NE(holder.arm_right.target, right.target);
}

TEST(CharacterLook, SteeringWritesTheLookTargetAndTheInputBits)
{
    c_scene_object_character character;
    character.transform.set_translation({0.0, 0.0, 0.0});
    // A point along +x: a quarter turn.
    character.steer_toward({5.0, 0.0, 0.0}, true);
    EXPECT_NEAR(character.ai_control.look_target.yaw, pi / 2.0f, 1e-5f);
    EXPECT_NEAR(character.ai_control.look_target.pitch, 0.0f, 1e-5f);
    EXPECT_TRUE(input_bit(character.ai_control.ai_input.bits, input_bit_forward));
    EXPECT_TRUE(input_bit(character.ai_control.ai_input.bits, input_bit_sprint));
    character.steer_toward({5.0, 0.0, 0.0}, false);
    // The second call has to clear the bit that the first one set; input bits are not just added
    // to.
    EXPECT_FALSE(input_bit(character.ai_control.ai_input.bits, input_bit_sprint));

    // At its own position the look target stays.
    character.ai_control.look_target = {0.25f, -0.5f};
    // A point 1e-7 away gives no usable direction. Keeping the old look avoids a sudden turn when
    // the character arrives.
    character.steer_toward({0.0, 0.0, 1e-7}, false);
    EXPECT_FLOAT_EQ(character.ai_control.look_target.yaw, 0.25f);
    EXPECT_FLOAT_EQ(character.ai_control.look_target.pitch, -0.5f);

    // On a ladder: up (bit 2) or down (bit 3) by the side of the point along it.
    // Its third axis points up.
    ladder_segment ladder;
    ladder.orientation = vx_mat3_rotation_x(-pi / 2.0f);
    character.ladder = &ladder;
    // On a ladder the look direction is not what moves the character, so the steering turns into
    // the forward bit for up and the back bit for down. The small sideways offset of 0.2 must not
    // affect the choice.
    struct ladder_case
    {
        const char* name;
        vx_vec3d point;
        std::uint32_t bit;
    };
    for (const ladder_case& c : {ladder_case{"above", {0.2, 3.0, 0.0}, input_bit_forward},
                                 ladder_case{"below", {0.2, -3.0, 0.0}, input_bit_back}})
    {
        SCOPED_TRACE(c.name);
        // Starts each case with no bits, so that forward from the first case cannot be mistaken
        // for a result of the second.
        character.ai_control.ai_input.bits = {};
        character.steer_toward(c.point, false);
        EXPECT_TRUE(input_bit(character.ai_control.ai_input.bits, c.bit));
        EXPECT_FALSE(input_bit(character.ai_control.ai_input.bits,
                               c.bit == input_bit_forward ? input_bit_back : input_bit_forward));
    }
    // The ladder is a local declared after the character and goes away first, so the pointer is
    // cleared before that.
    character.ladder = nullptr;
}

TEST(CharacterLook, DebugLinesAndTheTransformHistory)
{
    c_scene_object_character character;
    character.add_debug_line({0.0, 0.0, 0.0}, {1.0, 0.0, 0.0}, 0x11223344u);
    ASSERT_EQ(character.debug_lines.size(), 1u);
    EXPECT_EQ(character.debug_lines.at(0).colour, 0x11223344u);
    character.render_transform.set_translation({1.0, 2.0, 3.0});
    // Two pushes are needed to fill both places. The last one comes back as newer and the first as
    // older.
    character.push_transform_history();
    character.render_transform.set_translation({5.0, 2.0, 3.0});
    character.push_transform_history();
    vx_mat4d newer;
    vx_mat4d older;
    character.get_transform_history(newer, older);
    // Moved by 0.15 along the third column and back by 0.03 along the first two.
    EXPECT_NEAR(newer.translation().x, 5.0 - 0.03, 1e-9);
    // With no rotation the columns are the world axes, so the shifts can be read off directly: x 5
    // - 0.03, y 2 - 0.03 and z 3 + 0.15.
    EXPECT_NEAR(newer.translation().y, 2.0 - 0.03, 1e-9);
    EXPECT_NEAR(newer.translation().z, 3.15, 1e-9);
    EXPECT_NEAR(older.translation().x, 1.0 - 0.03, 1e-9);
}

// Each call takes one step, so reaching the standing pose needs repeated calls. Crouching ends
// first while the speed level stays at 2, the next call brings the speed level to 0, and another
// mode then goes back to ground.
TEST(CharacterLook, FreezingStepsTheAnimationTowardStanding)
{
    c_scene_object_character character;
    c_animation_controller& controller = character.animation_controller;
    controller.is_crouching = true;
    controller.speed_level = 2;
    character.set_anim_frozen(true);
    EXPECT_EQ(character.animation_frozen, 1);
    EXPECT_FALSE(controller.is_crouching);
    EXPECT_EQ(controller.speed_level, 2);
    character.set_anim_frozen(true);
    EXPECT_EQ(controller.speed_level, 0);
    controller.locomotion_mode = 6;
    character.set_anim_frozen(true);
    EXPECT_EQ(controller.locomotion_mode, c_animation_controller::mode_ground);
}

// ---- arm chains

// Root, shoulder 1.4 up, elbow 0.3 out along x, hand 0.25 below the elbow.
class ArmChain : public ::testing::Test
{
protected:
    // The skeleton must exist before setup reads its bind pose. The length covers the two segments
    // past the shoulder, 0.3 + 0.25 = 0.55; the shoulder's own offset from the root is not part of
    // it. A failed assertion here keeps the tests from solving a chain that was not set up.
    void SetUp() override
    {
        std::vector<test_bone> bones(4);
        bones[1].parent = 0;
        bones[1].offset = {0.2f, 1.4f, 0.0f};
        bones[2].parent = 1;
        bones[2].offset = {0.3f, 0.0f, 0.0f};
        bones[3].parent = 2;
        bones[3].offset = {0.0f, -0.25f, 0.0f};
        build_test_skeleton(body, bones);
        ASSERT_NEAR(arm_chain::setup(chain, body, 1, {0.7071f, -0.7071f, 0.0f}, 2, {1.0f, 0.0f, 0.0f}, 3,
                                     {1.0f, 0.0f, 0.0f}),
                    0.55f, 1e-6f);
    }

    c_skinned_mesh_instance body;
    arm_chain chain;
    // The offset of bone 1 from the root, which is also where solve must keep the first joint.
    const vx_vec3d shoulder{0.2, 1.4, 0.0};
};

TEST_F(ArmChain, SolvesAsItsEdgeCasesSay)
{
    struct chain_case
    {
        const char* name;
        vx_vec3d target;
        vx_vec3d bend;
        // The value solve returns. It is 0 when the target is out of reach, since there is nothing
        // to iterate on.
        std::int32_t passes;
        vx_vec3d elbow;
        vx_vec3d hand;
    };
    // In the first case the target is 5.0 from the shoulder and the arm is 0.55 long, so the hand
    // stops at x = 0.2 + 0.55 = 0.75. In the second, the bend point is the shoulder plus twice the
    // step to the hand, (0.2 + 2 * 0.3, 1.4 - 2 * 0.25) = (0.8, 0.9), so it gives no side to bend
    // toward.
    const chain_case cases[] = {
        // Straight toward it, the hand at total_length from the shoulder.
        {"beyond reach", {5.2, 1.4, 0.0}, {0.2, 0.0, 0.0}, 0, {0.5, 1.4, 0.0}, {0.75, 1.4, 0.0}},
        // The bind-pose hand: one pass; a bend point on the shoulder-hand line leaves the elbow.
        {"at the hand, bend on the line",
         {0.5, 1.15, 0.0},
         {0.8, 0.9, 0.0},
         1,
         {0.5, 1.4, 0.0},
         {0.5, 1.15, 0.0}},
    };
    for (const chain_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both cases run on the same chain. The second has to give the bind pose although the
        // first left the arm straight.
        chain.target = c.target;
        chain.bend_point = c.bend;
        EXPECT_EQ(arm_chain::solve(chain, vx_mat3()), c.passes);
        EXPECT_NEAR((vx_vec3d_from_vec3(chain.joint_positions[0]) - shoulder).length(), 0.0, 1e-6);
        EXPECT_NEAR((vx_vec3d_from_vec3(chain.joint_positions[1]) - c.elbow).length(), 0.0, 1e-5);
        EXPECT_NEAR((vx_vec3d_from_vec3(chain.joint_positions[2]) - c.hand).length(), 0.0, 1e-5);
        EXPECT_NEAR((chain.solved_hand - c.hand).length(), 0.0, 1e-5);
    }
}

TEST_F(ArmChain, TheElbowTurnsTowardTheBendPointAndTheSegmentsKeepTheirLengths)
{
    chain.target = {0.5, 1.15, 0.0};
    // The bend point lies 1 out along z while the shoulder and the hand stay at z = 0, so only the
    // elbow can leave that plane.
    chain.bend_point = {0.35, 1.3, 1.0};
    EXPECT_GE(arm_chain::solve(chain, vx_mat3()), 1);
    const vx_vec3d elbow = vx_vec3d_from_vec3(chain.joint_positions[1]);
    const vx_vec3d hand = vx_vec3d_from_vec3(chain.joint_positions[2]);
    EXPECT_GT(elbow.z, 0.1);
    // Turning the elbow must not stretch the arm: both segments keep their bind lengths while the
    // hand stays on the target.
    EXPECT_NEAR((elbow - shoulder).length(), 0.3, 1e-5);
    EXPECT_NEAR((hand - elbow).length(), 0.25, 1e-5);
    EXPECT_NEAR((hand - chain.target).length(), 0.0, 1e-4);
    // Non-finite input leaves the chain as it was.
    const arm_chain before = chain;
    chain.target = {std::nan(""), 0.0, 0.0};
    // The result -1 cannot be confused with a number of passes, which starts at 0. The joint
    // matrices stay, so one bad target does not spoil the pose already there.
    EXPECT_EQ(arm_chain::solve(chain, vx_mat3()), -1);
    EXPECT_EQ(chain.joint_matrices, before.joint_matrices);
}

// Takes the expected length from the mesh itself: the bind translations of the elbow and the hand
// are relative to their parents, so their lengths are the upper and the lower arm.
TEST(ArmChainBody, TotalLengthIsTheSumOfTheBindLengthsOfTheSurvivorArm)
{
    std::ifstream in(std::string(MV_SOURCE_DIR) + "/rom/data/meshes/survivor_male.anim", std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    c_skinned_mesh_instance body;
    std::string reason;
    ASSERT_TRUE(body.build(nullptr, bytes, reason)) << reason;
    // Starts at 0, so a name that is not in the body leaves its index at bone 0.
    std::array<std::uint32_t, 3> index{};
    const char* names[3] = {"right_shoulder", "right_elbow", "right_hand"};
    for (std::uint32_t b = 0; b < body.bones().size(); ++b)
    {
        for (std::uint32_t k = 0; k < 3; ++k)
        {
            if (body.bones().at(b).name == names[k])
                index[k] = b;
        }
    }
    arm_chain chain;
    const float total = arm_chain::setup(chain, body, index[0], {0.7071f, -0.7071f, 0.0f}, index[1],
                                         {1.0f, 0.0f, 0.0f}, index[2], {1.0f, 0.0f, 0.0f});
    const float upper = body.bones().at(index[1]).bind.translation().length();
    const float lower = body.bones().at(index[2]).bind.translation().length();
    EXPECT_GT(upper, 0.0f);
    EXPECT_FLOAT_EQ(total, upper + lower);
    EXPECT_FLOAT_EQ(chain.total_length, total);
    // A bone index past the body changes nothing.
    arm_chain untouched;
    // The result 0 tells the caller that the chain was not set up; a usable arm has a length above
    // 0.
    EXPECT_EQ(arm_chain::setup(untouched, body, 9999, {}, 1, {}, 2, {}), 0.0f);
}

} // namespace
