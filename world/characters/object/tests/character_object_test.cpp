/*
 * Builds characters without a running world and checks three things: the state a new one starts
 * in, how it answers through its c_scene_object base, and what release_runtime gives back. The
 * release tests hang a character on a ladder segment, a splash, a render target and a list of
 * radio links, then look at each of those from the other side. Links between a character and a
 * ladder run both ways, so the tests set both ends and expect both to be cleared. Resource and
 * slider commands are counted in their queues and are not executed here.
 */
#include "effects_audio/effects/c_water_effects.h"
#include "engine/core/math/vx_mat.h"
#include "engine/physics/vx_physics_commands_constraints.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "vehicle/components/testing/queued_physics_commands.h"
#include "vehicle/geometry/ladder_segment.h"
#include "world/characters/object/c_scene_object_character.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace
{

// A climber that only counts the segments that told it they were going.
struct counting_occupant final : ladder_occupant
{
    void leave_gone_ladder(const ladder_segment&, vx_physics_scene*) override { ++told; }
    int told = 0;
};

// One row of the blend table. The pointer to member lets a single loop reach differently named
// blends of one character, and steps is compared with the blend's duration.
struct blend_case
{
    const char* name;
    const c_math_blend_value<float> c_scene_object_character::*member;
    std::uint32_t mode;
    float steps;
};

TEST(CharacterObjectDefaults, MembersStartAtTheirDefaults)
{
    const c_scene_object_character character(nullptr, vx_vec3d(1.0, 2.0, 3.0), 1);
    EXPECT_EQ(character.transform.translation(), vx_vec3d(1.0, 2.0, 3.0));
    EXPECT_EQ(character.transform_previous.translation(), vx_vec3d(1.0, 2.0, 3.0));
    EXPECT_TRUE(character.id.is_empty());
    EXPECT_EQ(character.char_type, 1);
    EXPECT_EQ(character.is_diving, 1);
    EXPECT_EQ(character.body_mode_walking, 1);
    EXPECT_EQ(character.body_mode_kinematic, 0);
    EXPECT_EQ(character.crouch_release_delay, 3);
    EXPECT_EQ(character.can_jump, 1);
    EXPECT_EQ(character.char_network_peer_id, 0xFFFF);
    EXPECT_EQ(character.interpolation_ticks, 1);
    EXPECT_EQ(character.interpolation_step, 0);
    EXPECT_EQ(character.ground_memory_ticks, 60);
    EXPECT_FLOAT_EQ(character.sprint_factor, 1.7f);
    EXPECT_FLOAT_EQ(character.sprint_factor_water, 1.05f);
    EXPECT_FLOAT_EQ(character.walk_factor, 0.2f);
    EXPECT_FLOAT_EQ(character.facing_tolerance, 1.0f);
    EXPECT_FLOAT_EQ(character.body_turn_rate, 0.1f);
    EXPECT_EQ(character.attach_mode, e_character_attach_mode::attach_none);
    EXPECT_EQ(character.carry_axes[0], vx_vec3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(character.carry_axes[1], vx_vec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(character.render_target.object, nullptr);
    EXPECT_EQ(character.owner_tag.kind, 0);
    EXPECT_EQ(character.arm_right.is_left, 0);
    EXPECT_EQ(character.arm_left.is_left, 1);
    for (const vx_mat4& m : character.bone_matrices)
        EXPECT_EQ(m, vx_mat4());
    for (const vx_mat4& m : character.attach_matrices)
        EXPECT_EQ(m, vx_mat4());
    for (const vx_mat4d& m : character.view_history)
        EXPECT_EQ(m, vx_mat4d());
    for (const c_character_part_mesh& part : character.part_meshes)
        EXPECT_FALSE(part.is_loaded());
    for (const vx_string& name : character.footstep_sounds)
        EXPECT_TRUE(name.is_empty());

    const character_ai_control& ai = character.ai_control;
    EXPECT_EQ(ai.look_at_period, 5);
    EXPECT_EQ(ai.turn_to_period, 5);
    EXPECT_EQ(ai.idle_list_period, 60);
    EXPECT_EQ(ai.look_smooth_period, 0);
    EXPECT_EQ(ai.idle_min_ticks, 400);
    EXPECT_EQ(ai.idle_max_ticks, 800);
    // The countdown differs from one character to the next, so only its range can be checked. The
    // upper bound is 799, one less than idle_max_ticks.
    EXPECT_GE(ai.idle_countdown, 400);
    EXPECT_LE(ai.idle_countdown, 799);
    EXPECT_EQ(ai.flag_a, 1);
    EXPECT_EQ(ai.flag_b, 0);

    const link_endpoint& link = character.radio_link;
    // Only this bit is looked at; the other flag bits may have any value without failing the test.
    EXPECT_EQ(link.flags & 0x10u, 0x10u);
    EXPECT_EQ(link.channel, -1);
    EXPECT_FLOAT_EQ(link.range, 500.0f);
    EXPECT_EQ(link.transmitting, 1);
    // The endpoint points at members of this same character, so the link is usable only while the
    // character lives and stays at its address.
    EXPECT_EQ(link.audio_input, &character.radio_audio_in);
    EXPECT_EQ(link.audio_output, &character.radio_audio_out);
    EXPECT_EQ(link.composite_input, &character.radio_data_in);
    EXPECT_EQ(link.composite_output, &character.radio_data_out);
    EXPECT_EQ(link.strength_output, &character.radio_signal);
}

TEST(CharacterObjectDefaults, BlendsTakeTheirModesAndSteps)
{
    const blend_case cases[] = {
        {"in_water", &c_scene_object_character::in_water_blend, e_blend_mode_out, 30.0f},
        {"dive", &c_scene_object_character::dive_blend, e_blend_mode_out, 30.0f},
        {"eye_under_surface", &c_scene_object_character::eye_under_surface_blend, e_blend_mode_in_out, 60.0f},
        {"crouch", &c_scene_object_character::crouch_blend, e_blend_mode_out, 30.0f},
        {"upper_body_turn", &c_scene_object_character::upper_body_turn_blend, e_blend_mode_linear, 20.0f},
        {"item_use", &c_scene_object_character::item_use_blend, e_blend_mode_in_out, 20.0f},
        {"item_hold", &c_scene_object_character::item_hold_blend, e_blend_mode_linear, 16.0f},
    };
    const c_scene_object_character character(nullptr, vx_vec3d(), 0);
    for (const blend_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The dot binds tighter than .*, so c.member is read first and then applied to the
        // character.
        const c_math_blend_value<float>& blend = character.*c.member;
        EXPECT_EQ(blend.mode, c.mode);
        EXPECT_EQ(blend.kind, e_blend_kind_power);
        EXPECT_FLOAT_EQ(blend.duration, c.steps);
        // Value, start, target and step are all zero, so a new blend is at rest and has nothing to
        // run towards.
        EXPECT_EQ(blend.value, 0.0f);
        EXPECT_EQ(blend.start, 0.0f);
        EXPECT_EQ(blend.target, 0.0f);
        EXPECT_EQ(blend.step, 0.0f);
        EXPECT_FLOAT_EQ(blend.overshoot, 1.7f);
        EXPECT_EQ(blend.degree, 2);
    }
}

TEST(CharacterObjectDefaults, IdleCountdownsSpreadOverTheirRange)
{
    // Both start outside the range on the far side, so the first character replaces them: a
    // countdown of 520 makes low and high both 520, and later ones pull them apart.
    std::uint32_t low = 1000;
    std::uint32_t high = 0;
    for (int i = 0; i < 200; ++i)
    {
        const c_scene_object_character character(nullptr, vx_vec3d(), 1);
        low = std::min<std::uint32_t>(low, character.ai_control.idle_countdown);
        high = std::max<std::uint32_t>(high, character.ai_control.idle_countdown);
    }
    EXPECT_GE(low, 400u);
    EXPECT_LE(high, 799u);
    // Needs at least two different countdowns among the 200 characters. A fixed 400 would pass
    // both range checks and fail here.
    EXPECT_LT(low, high);
}

TEST(CharacterObjectOverrides, CastAndAttachHook)
{
    vx_physics_scene physics;
    c_scene_object_character character(nullptr, vx_vec3d(1.0, 2.0, 3.0), 1);
    // The calls below go through the base reference, so they show what code that holds only a
    // c_scene_object gets.
    c_scene_object& base = character;
    EXPECT_EQ(base.as_character(), &character);
    EXPECT_EQ(base.as_animal(), nullptr);
    EXPECT_EQ(base.as_movable(), nullptr);

    // A default matrix changes nothing, so the position must come back exactly as it was given.
    base.on_attach_hook(physics, vx_mat4d());
    EXPECT_EQ(character.get_position(), vx_vec3d(1.0, 2.0, 3.0));

    // A quarter turn about y takes (1, 2, 3) to (3, 2, -1); the character's own rotation stays.
    vx_mat4d turn;
    turn.set_rotation_y(std::numbers::pi / 2.0);
    base.on_attach_hook(physics, turn);
    // The cosine of a quarter turn is not exactly zero in floating point, hence the tolerance on
    // the position. The rotation is compared exactly, because the hook must not touch it.
    const vx_vec3d moved = character.get_position();
    EXPECT_NEAR(moved.x, 3.0, 1e-6);
    EXPECT_NEAR(moved.y, 2.0, 1e-6);
    EXPECT_NEAR(moved.z, -1.0, 1e-6);
    EXPECT_EQ(character.transform.to_mat3(), vx_mat3());

    vx_mat3 rotation = vx_mat3_rotation_y(0.5f);
    base.set_rotation(physics, rotation);
    EXPECT_EQ(character.transform.to_mat3(), rotation);
}

// Holds what release_runtime takes as arguments. Fixture members outlive the locals of a test
// body, so characters made in a test are gone before these are.
class CharacterRelease : public ::testing::Test
{
protected:
    c_resource_manager_deferred resources;
    vx_physics_scene physics;
    // The list holds bare pointers to members of characters, so an entry must be taken out before
    // its character is destroyed.
    vx_ring_array<link_endpoint*> links;
};

TEST_F(CharacterRelease, GivesBackEveryPartTargetLadderAndSplash)
{
    auto character = std::make_unique<c_scene_object_character>(nullptr, vx_vec3d(), 0);
    resources.create_target(256, 256, 0, 2, character->render_target);
    ASSERT_NE(character->render_target.object, nullptr);
    // Read after the target was created, so the later difference counts only what the release
    // queues.
    const std::uint32_t queued_before = resources.queued_count();

    counting_occupant other;
    ladder_segment segment;
    // The same climber stands on both sides of the character, so the removal must pick out the
    // character's entry and keep the rest in order, duplicates included.
    segment.occupants.push_back(&other);
    segment.occupants.push_back(character.get());
    segment.occupants.push_back(&other);
    character->ladder = &segment;
    c_water_effects splashes;
    character->splash_effect = splashes.spawn(nullptr, {0.0, 0.0, 0.0}, 1.0f);
    ASSERT_TRUE(character->splash_effect);
    // The reference is taken now because the release clears splash_effect, while the effect itself
    // must still be readable to see that it was marked finished.
    c_water_effect& splash = *character->splash_effect;
    links.push_back(&character->radio_link);

    character->release_runtime(&resources, &physics, &links);
    for (const c_character_part_mesh& part : character->part_meshes)
        EXPECT_EQ(part.release_count(), 1u);
    EXPECT_EQ(character->render_target.object, nullptr);
    // The single new command belongs to the render target. The part meshes were never loaded, and
    // releasing them adds nothing to the queue.
    EXPECT_EQ(resources.queued_count(), queued_before + 1);
    ASSERT_EQ(segment.occupants.size(), 2u);
    EXPECT_EQ(segment.occupants.at(0), &other);
    EXPECT_EQ(segment.occupants.at(1), &other);
    EXPECT_EQ(character->ladder, nullptr);
    EXPECT_EQ(splash.finished, 1);
    EXPECT_FALSE(character->splash_effect);
    EXPECT_EQ(links.size(), 0u);

    // A second release queues nothing more and leaves the parts as they were.
    character->release_runtime(&resources, &physics, &links);
    EXPECT_EQ(resources.queued_count(), queued_before + 1);
    for (const c_character_part_mesh& part : character->part_meshes)
        EXPECT_EQ(part.release_count(), 1u);
    // As the first local, the character would otherwise be destroyed last, after the segment and
    // the splashes it was tied to.
    character.reset();
}

// Whichever way the ladder goes (its owner lets its climbers go, or the segment is destroyed with
// them on it), the character is off it, its slider destroyed once, and nothing points back.
TEST_F(CharacterRelease, ALadderThatGoesTakesItsClimbersOff)
{
    using slider_destroy = vx_physics_scene::event_destroy_constraint_slider;
    for (const bool owner_releases : {true, false})
    {
        SCOPED_TRACE(owner_releases);
        // A new scene for each round starts with an empty queue, so the slider counts of the two
        // rounds do not add up.
        vx_physics_scene scene;
        c_scene_object_character character(nullptr, vx_vec3d(), 0);
        counting_occupant other;
        {
            // The inner block ends the segment's life before the character's. In the second round
            // the climbers are still on it at that moment, so its destructor has to let them go.
            auto segment = std::make_unique<ladder_segment>();
            segment->occupants.push_back(&character);
            segment->occupants.push_back(&other);
            character.ladder = segment.get();
            // The test only counts the destroy command in the queue, so a slider between two null
            // bodies is enough.
            character.ladder_constraint =
                scene.create_constraint_slider(nullptr, nullptr, vx_mat4d(), vx_mat4d(), 1);
            if (owner_releases)
            {
                segment->release_occupants(&scene);
                EXPECT_TRUE(segment->occupants.empty());
            }
        }
        EXPECT_EQ(character.ladder, nullptr);
        EXPECT_EQ(character.ladder_constraint, nullptr);
        // One call in both rounds: release_occupants empties the list, so the destructor that
        // follows in the first round finds nobody to tell again.
        EXPECT_EQ(other.told, 1);
        // Without a scene (the segment's own destructor) the slider is only forgotten.
        EXPECT_EQ(queued_command_count<slider_destroy>(scene), owner_releases ? 1u : 0u);
        // The character's own release afterwards touches no segment.
        character.release_runtime(nullptr, &scene, nullptr);
        // The queue has not been executed in between, so a second destroy of the same slider would
        // show here as 2 instead of 1.
        EXPECT_EQ(queued_command_count<slider_destroy>(scene), owner_releases ? 1u : 0u);
    }
}

// A copied segment is the same line with nobody on it.
TEST(LadderSegmentCopy, KeepsTheLineAndNoClimbers)
{
    counting_occupant climber;
    ladder_segment segment;
    segment.top = vx_vec3d(0.0, 3.0, 0.0);
    segment.reach = 5.0f;
    segment.occupants.push_back(&climber);
    {
        // The copy dies at the end of this block. Had it taken the climber along, its destructor
        // would have told the climber, and told would be 1 below.
        const ladder_segment copy(segment);
        EXPECT_EQ(copy.top, segment.top);
        EXPECT_FLOAT_EQ(copy.reach, 5.0f);
        EXPECT_TRUE(copy.occupants.empty());
    }
    EXPECT_EQ(climber.told, 0);
    // Takes the climber off first, since a segment's destructor tells whoever is still on it.
    segment.remove_occupant(&climber);
}

TEST_F(CharacterRelease, WithoutTargetQueuesNothing)
{
    c_scene_object_character character(nullptr, vx_vec3d(), 2);
    const std::uint32_t queued_before = resources.queued_count();
    character.release_runtime(&resources, &physics, &links);
    EXPECT_EQ(resources.queued_count(), queued_before);
    // Null is accepted for each of the three arguments, here on a character that was already
    // released.
    character.release_runtime(nullptr, nullptr, nullptr);
}

TEST_F(CharacterRelease, TakesOnlyItsOwnLinkOutOfTheList)
{
    c_scene_object_character first(nullptr, vx_vec3d(), 0);
    c_scene_object_character second(nullptr, vx_vec3d(), 1);
    links.push_back(&first.radio_link);
    links.push_back(&second.radio_link);
    // The later entry goes first and without a resource manager, so what is left at index 0 must
    // be the other character's link.
    second.release_runtime(nullptr, &physics, &links);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links.at(0), &first.radio_link);
    first.release_runtime(nullptr, &physics, &links);
    EXPECT_EQ(links.size(), 0u);
}

} // namespace
