/*
 * Checks how a character's fields turn into its world matrix, its look angles and its spine
 * rotations. Each case builds a character on the stack, sets a few fields directly and asks for
 * the result at once, with no update step in between. The matrices are read by element: 0, 5 and
 * 10 are the diagonal, 12 to 14 the translation. Seats, ladders and carriers are borrowed by raw
 * pointer from the same stack and set back to null before the characters go.
 */
#include "definitions/c_component_definition.h"
#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"
#include "vehicle/geometry/ladder_segment.h"
#include "world/characters/object/c_scene_object_character.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace
{

// 45 degrees in radians, about 0.785: the pitch expected of the swimmer and the largest spine bend
// expected.
constexpr float quarter_pi = std::numbers::pi_v<float> / 4.0f;

// Stops at the first element that is infinite or not a number. Used where the exact matrix is not
// pinned down.
bool all_finite(const vx_mat4d& m)
{
    for (double v : m.m)
    {
        if (!std::isfinite(v))
            return false;
    }
    return true;
}

struct standing_case
{
    const char* name;
    bool local;
    float crouch;
    float submersion;
    std::uint8_t diving;
    // Expected height scale, element 5. Where the squash applies it is 1 - 0.4 * crouch, so crouch
    // 0.5 gives 0.8.
    double scale;
    // Expected drop below the position's height of 10. It is 0.06, plus 0.3 * crouch where the
    // squash applies: crouch 0.5 gives 0.06 + 0.15 = 0.21, a height of 9.79.
    double lowered;
};

TEST(CharacterWorldTransform, StandingAndCrouched)
{
    // The squash needs the local player, out of the water and not diving. The remote, wet and
    // diving rows each differ from "local crouch 1" in one input, so a failure points at one
    // condition.
    const standing_case cases[] = {
        {"standing", false, 0.0f, 0.0f, 0, 1.0, 0.06},
        {"remote crouch is not squashed", false, 1.0f, 0.0f, 0, 1.0, 0.06},
        {"local crouch 1", true, 1.0f, 0.0f, 0, 0.6, 0.36},
        {"local crouch 0.5", true, 0.5f, 0.0f, 0, 0.8, 0.21},
        {"wet crouch", true, 1.0f, 0.2f, 0, 1.0, 0.06},
        {"diving crouch", true, 1.0f, 0.0f, 1, 1.0, 0.06},
    };
    for (const standing_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c_scene_object_character character(nullptr, vx_vec3d(1.0, 10.0, 2.0), 1);
        character.facing = vx_vec3(0.0f, 0.0f, 1.0f);
        character.is_local_player = c.local ? 1 : 0;
        character.crouch_amount = c.crouch;
        character.submersion = c.submersion;
        character.is_diving = c.diving;
        const vx_mat4d m = character.get_world_transform(true, true);
        EXPECT_NEAR(m.m[0], 1.0, 1e-6);
        EXPECT_NEAR(m.m[5], c.scale, 1e-6);
        EXPECT_NEAR(m.m[10], 1.0, 1e-6);
        EXPECT_NEAR(m.m[12], 1.0, 1e-9);
        EXPECT_NEAR(m.m[13], 10.0 - c.lowered, 1e-6);
        EXPECT_NEAR(m.m[14], 2.0, 1e-9);
    }
}

TEST(CharacterWorldTransform, AttachedCases)
{
    // Seated: the transform turned half round, moved by the seat's drawn offset.
    {
        c_component_definition definition;
        definition.seat_render = vx_vec3(0.0f, 0.5f, 0.0f);
        c_scene_vehicle_component_seat seat;
        seat.definition = &definition;
        c_scene_object_character character(nullptr, vx_vec3d(3.0, 4.0, 5.0), 1);
        character.seat = &seat;
        const vx_mat4d m = character.get_world_transform(true, true);
        EXPECT_NEAR(m.m[0], -1.0, 1e-6);
        EXPECT_NEAR(m.m[10], -1.0, 1e-6);
        // 4.0 + 0.5 from the seat: the 0.06 drop of a standing character does not appear here.
        EXPECT_NEAR(m.m[13], 4.5, 1e-6);
        // The character's destructor runs at the end of the block and then finds no seat.
        character.seat = nullptr;
    }
    // On a ladder: half round, 0.15 along the product's third column.
    {
        ladder_segment segment;
        c_scene_object_character character(nullptr, vx_vec3d(0.0, 0.0, 0.0), 1);
        character.ladder = &segment;
        const vx_mat4d m = character.get_world_transform(true, true);
        // After the half turn the third column points along negative z, so 0.15 along it from the
        // origin ends at -0.15.
        EXPECT_NEAR(m.m[14], -0.15, 1e-6);
        character.ladder = nullptr;
    }
    // Free swimming: the look pitch tilts the body.
    {
        c_scene_object_character character(nullptr, vx_vec3d(0.0, -3.0, 0.0), 1);
        character.allow_free_swim = 1;
        character.animation_controller.locomotion_mode = 6;
        character.animation_controller.is_underwater = true;
        // Equal parts down and forward, deliberately not of unit length: the pitch is 45 degrees,
        // and looking down counts as positive.
        character.facing = vx_vec3(0.0f, -1.0f, 1.0f);
        float yaw = 0.0f;
        float pitch = 0.0f;
        character.look_angles(yaw, pitch);
        EXPECT_NEAR(pitch, quarter_pi, 1e-5);
        const vx_mat4d m = character.get_world_transform(true, true);
        EXPECT_NEAR(m.m[13], -3.0, 1e-9);
        // A full 45 degree tilt would put about 0.707 here; the absolute value leaves the
        // direction of the tilt open.
        EXPECT_GT(std::fabs(m.m[9]), 0.5);
    }
}

TEST(CharacterWorldTransform, CarriedHangsBelowTheCarrierAndLoopsStayFinite)
{
    c_scene_object_character carrier(nullptr, vx_vec3d(0.0, 0.0, 0.0), 1);
    carrier.facing = vx_vec3(0.0f, 0.0f, 1.0f);
    carrier.attach_matrices[0].set_translation(vx_vec3(0.0f, 1.5f, 0.0f));
    // Far from the carrier, so a result that used the carried character's own position would miss
    // by about 50.
    c_scene_object_character carried(nullptr, vx_vec3d(50.0, 50.0, 50.0), 1);
    carried.attach_mode = e_character_attach_mode::attach_carried;
    carried.carrier = &carrier;
    const vx_mat4d m = carried.get_world_transform(true, true);
    EXPECT_NEAR(m.m[12], 0.0, 1e-6);
    // 1.5 is the height of the carrier's attach matrix, 0.4 the hang below it and 0.06 the drop
    // also seen when standing: 1.04 in all.
    EXPECT_NEAR(m.m[13], 1.5 - 0.4 - 0.06, 1e-6);

    // Two characters carrying each other end at the limit with a finite transform.
    carrier.attach_mode = e_character_attach_mode::attach_carried;
    carrier.carrier = &carried;
    carried.attach_matrices[0].set_translation(vx_vec3(0.0f, 1.5f, 0.0f));
    EXPECT_TRUE(all_finite(carried.get_world_transform(true, true)));
    EXPECT_TRUE(all_finite(carrier.get_world_transform(true, true)));
    // The carried character is declared last and so destroyed first; without this the carrier
    // would still point at it when its own destructor runs.
    carrier.carrier = nullptr;
    carried.carrier = nullptr;
}

TEST(CharacterLookAngles, ZeroAndNotANumberFacing)
{
    // Computed with the engine's angle function instead of written as a number, so the test does
    // not depend on that function's sign convention.
    const float no_facing_yaw = vx_vec2_signed_angle(vx_vec2(1.0f, 0.0f), vx_vec2(0.0f, -1.0f));
    struct look_case
    {
        const char* name;
        vx_vec3 facing;
        float yaw;
        float pitch;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One component that is not a number discards the whole facing: the z of 1 in the last row has
    // no effect and the result equals that of the zero row.
    const look_case cases[] = {
        {"forward", vx_vec3(0.0f, 0.0f, 1.0f), 0.0f, 0.0f},
        {"zero", vx_vec3(0.0f, 0.0f, 0.0f), no_facing_yaw, 0.0f},
        {"not a number", vx_vec3(nan, 0.0f, 1.0f), no_facing_yaw, 0.0f},
    };
    for (const look_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c_scene_object_character character(nullptr, vx_vec3d(0.0, 0.0, 0.0), 1);
        character.facing = c.facing;
        // 9 lies far from the expected angles, so an output left unwritten fails the checks.
        float yaw = 9.0f;
        float pitch = 9.0f;
        // The call is done before pitch is read: a macro's arguments are evaluated in no set order.
        const float returned = character.look_angles(yaw, pitch);
        EXPECT_FLOAT_EQ(returned, pitch);
        EXPECT_NEAR(yaw, c.yaw, 1e-6);
        EXPECT_NEAR(pitch, c.pitch, 1e-6);
        EXPECT_TRUE(all_finite(character.get_world_transform(true, true)));
    }
}

TEST(CharacterSpineRotations, PitchBendsUpToAQuarterTurn)
{
    struct spine_case
    {
        const char* name;
        float pitch;
        float dive;
        float bend;
    };
    // A pitch of -1.2 gives a bend of +0.785: the sign flips and the size is capped at pi/4. A
    // dive blend of 1 gives the same bend, although the pitch there has the opposite sign.
    const spine_case cases[] = {
        {"pitch 1.2 bends as a quarter turn", -1.2f, 0.0f, quarter_pi},
        {"level", 0.0f, 0.0f, 0.0f},
        {"diving bends a quarter turn", 0.3f, 1.0f, quarter_pi},
    };
    for (const spine_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c_scene_object_character character(nullptr, vx_vec3d(), 1);
        character.look_replicated.pitch = c.pitch;
        character.dive_blend.value = c.dive;
        vx_mat3 a;
        vx_mat3 b;
        vx_mat3 head;
        character.get_spine_rotations(a, b, head, false);
        // The bend is split 90 to 10 over two rotations about x: pi/4 becomes about 0.707 and
        // 0.079 radians.
        const vx_mat3 expected_a = vx_mat3_rotation_x(0.9f * c.bend);
        const vx_mat3 expected_b = vx_mat3_rotation_x(0.1f * c.bend);
        for (int i = 0; i < 9; ++i)
        {
            EXPECT_NEAR(a.m[i], expected_a.m[i], 1e-5);
            EXPECT_NEAR(b.m[i], expected_b.m[i], 1e-5);
            EXPECT_NEAR(head.m[i], vx_mat3().m[i], 1e-6);
        }
    }
}

TEST(CharacterSpineRotations, PoseFlagAndAttachedLeaveOthersUntouched)
{
    c_scene_object_character character(nullptr, vx_vec3d(), 1);
    character.pose_rotation = vx_mat3_rotation_z(0.3f);
    // Differs from the rotations expected below, so a write to b or c would show.
    const vx_mat3 marker = vx_mat3_rotation_y(2.0f);
    vx_mat3 a;
    vx_mat3 b = marker;
    vx_mat3 c = marker;
    character.get_spine_rotations(a, b, c, true);
    // Exact equality, not a tolerance: with the flag set the pose rotation comes back unchanged.
    EXPECT_EQ(a, character.pose_rotation);
    EXPECT_EQ(b, marker);
    EXPECT_EQ(c, marker);

    ladder_segment segment;
    character.ladder = &segment;
    character.head_yaw = 1.0f;
    character.get_spine_rotations(a, b, c, false);
    // A head yaw of 1.0 turns the first output by 0.45 about y. The other two still hold the
    // marker given before the first call.
    const vx_mat3 expected = vx_mat3_rotation_y(0.45f);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(a.m[i], expected.m[i], 1e-6);
    EXPECT_EQ(b, marker);
    EXPECT_EQ(c, marker);
    character.ladder = nullptr;
}

} // namespace
