/*
 * Drives the idle behaviour of an NPC tick by tick: turning the head, noticing a nearby player,
 * keeping a list of idle gestures and playing one when a countdown ends. character_idle_tick is
 * the entry point, and the tests read its results from ai_control, logic_state and the animation
 * controller. The timer and interval helpers and character_face_player are also called directly.
 * The fixture sets the timer periods to zero, so that a result can be tied to an exact number of
 * ticks.
 */
#include "engine/core/math/vx_vec.h"
#include "engine/core/random.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/characters/object/character_idle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace
{

// An NPC at the origin with a hand-made idle set (no mesh), and a player to walk about.
struct idle_fixture
{
    // The controller is filled by hand and marked initialised, so no mesh is needed. It points at
    // slots inside this same fixture, which therefore must not be copied or moved.
    idle_fixture()
    {
        npc.char_type = 1;
        npc.facing = {0.0f, 0.0f, -1.0f};
        c_animation_controller& a = npc.animation_controller;
        a.is_initialised = true;
        a.speed_level = 0;
        a.idle_set = 1;
        a.ground_idle = &ground;
        a.idle_emote_anx_scratch_head = &gestures[0];
        a.idle_emote_anx_arm = &gestures[1];
        a.idle_emote_crossed_arms_anx1 = &gestures[2];
        a.idle_emote_crossed_arms_anx2 = &gestures[3];
        for (std::int32_t i = 0; i < 4; ++i)
            gestures[i].clip = 10 + i;
        ground.clip = 1;
        // Every timer fires on every tick unless a test says otherwise.
        character_ai_control& ai = npc.ai_control;
        ai.look_smooth_period = ai.look_at_period = ai.turn_to_period = ai.idle_list_period = 0;
    }

    // Takes ground coordinates; the height is always 0.
    void put_player(double x, double z) { player.set_position({x, 0.0, z}); }

    animation_slot ground;
    animation_slot gestures[4];
    c_scene_object_character npc;
    c_scene_object_character player;
};

// Brings an angle into -pi to pi, so that two yaws a full turn apart compare as equal: a
// difference of 2 pi gives 0.
float wrap(float a)
{
    return std::remainder(a, 2.0f * std::numbers::pi_v<float>);
}

} // namespace

// The limit is the number of ticks skipped between firings. Over 60 ticks a limit of 0 fires 60
// times, 1 fires 30 times and 5 fires 10 times; 60 divides evenly by all three cycle lengths.
TEST(CharacterIdle, TimersFireEveryLimitPlusOneTicks)
{
    for (const std::int32_t limit : {0, 1, 5})
    {
        std::int32_t counter = 0;
        std::uint32_t fired = 0;
        for (std::int32_t t = 0; t < 60; ++t)
            fired += character_idle_timer_due(counter, limit) ? 1 : 0;
        EXPECT_EQ(fired, 60u / static_cast<std::uint32_t>(limit + 1)) << limit;
    }
}

// With the upper bound above the lower, the results fit lower + n % (upper - lower): 400 + 399 %
// 400 is 799, and 400 + 400 % 400 is back at 400. The upper bound is never reached. Equal or
// reversed bounds give the lower one, where the remainder would have a zero or wrapped divisor.
TEST(CharacterIdle, GestureIntervalNeverDividesByZeroOrWraps)
{
    EXPECT_EQ(character_gesture_interval(400, 400, 12345), 400);
    EXPECT_EQ(character_gesture_interval(800, 400, 12345), 800);
    EXPECT_EQ(character_gesture_interval(400, 800, 0), 400);
    EXPECT_EQ(character_gesture_interval(400, 800, 399), 799);
    EXPECT_EQ(character_gesture_interval(400, 800, 400), 400);
    for (std::uint32_t n = 0; n < 32768; n += 97)
    {
        const std::uint16_t v = character_gesture_interval(400, 800, n);
        ASSERT_GE(v, 400);
        ASSERT_LT(v, 800);
    }
}

// Type 0 is a player. The look target and the spent countdown are set so that an NPC would turn
// its head and restart the countdown; here both must stay, the timers must not count and no
// gesture list is built.
TEST(CharacterIdle, APlayerCharacterIsNeverTouched)
{
    idle_fixture f;
    f.npc.char_type = 0;
    f.npc.ai_control.look_target.yaw = 1.0f;
    f.npc.ai_control.idle_countdown = 0;
    f.put_player(0.0, 8.0);
    character_idle_tick(&f.player, f.npc);
    EXPECT_EQ(f.npc.logic_state.look_yaw, 0.0f);
    EXPECT_EQ(f.npc.ai_control.idle_countdown, 0);
    EXPECT_EQ(f.npc.ai_control.look_at_counter, 0);
    EXPECT_TRUE(f.npc.ai_control.idle_animations.empty());
}

// Each step covers a share of what is left, not of the whole: 0 + 0.1 * 1 = 0.1, then 0.1 + 0.1 *
// 0.9 = 0.19. In state 5 the share is a half: 0.19 + 0.5 * 0.81 = 0.595. With no player passed in,
// the target stays where the test put it.
TEST(CharacterIdle, TheHeadCoversATenthOfTheRemainingYawEachTick)
{
    idle_fixture f;
    f.npc.ai_control.look_target = {1.0f, 0.5f};
    character_idle_tick(nullptr, f.npc);
    EXPECT_FLOAT_EQ(f.npc.logic_state.look_yaw, 0.1f);
    EXPECT_FLOAT_EQ(f.npc.logic_state.look_pitch, 0.05f);
    character_idle_tick(nullptr, f.npc);
    EXPECT_FLOAT_EQ(f.npc.logic_state.look_yaw, 0.19f);
    EXPECT_FLOAT_EQ(f.npc.look_replicated.yaw, 0.19f);
    // Half in state 5; none in state 1.
    f.npc.logic_state.movement_state = 5;
    character_idle_tick(nullptr, f.npc);
    EXPECT_FLOAT_EQ(f.npc.logic_state.look_yaw, 0.595f);
    f.npc.logic_state.movement_state = 1;
    character_idle_tick(nullptr, f.npc);
    EXPECT_FLOAT_EQ(f.npc.logic_state.look_yaw, 0.595f);
}

TEST(CharacterIdle, ASettledLookWithNoPlayerNearStaysAsItWas)
{
    idle_fixture f;
    f.npc.logic_state.look_yaw = 2.0f;
    f.npc.ai_control.look_target.yaw = 2.0f;
    f.npc.set_look_replicated(2.0f, 0.0f);
    // At 80 m the player is outside the 50 m range, so nothing may choose a new look target.
    f.put_player(80.0, 0.0);
    // A long run, so that even a tiny drift per tick would add up. The logic yaw is compared
    // exactly for the same reason.
    for (int t = 0; t < 600; ++t)
        character_idle_tick(&f.player, f.npc);
    EXPECT_EQ(f.npc.logic_state.look_yaw, 2.0f);
    EXPECT_FLOAT_EQ(f.npc.look_replicated.yaw, 2.0f);
    EXPECT_EQ(f.npc.ai_control.player_near, 0);
}

TEST(CharacterIdle, APlayerWithinFiftyMetresIsNear)
{
    idle_fixture f;
    f.put_player(30.0, 0.0);
    character_face_player(&f.player, f.npc);
    EXPECT_EQ(f.npc.ai_control.player_near, 1);
    f.put_player(60.0, 0.0);
    character_face_player(&f.player, f.npc);
    EXPECT_EQ(f.npc.ai_control.player_near, 0);
    // Height does not count.
    f.player.set_position({30.0, 200.0, 0.0});
    character_face_player(&f.player, f.npc);
    EXPECT_EQ(f.npc.ai_control.player_near, 1);
    // Only in state 0.
    f.put_player(60.0, 0.0);
    // At 60 m the flag would drop to 0 in state 0. It keeps its earlier 1, which shows that other
    // states leave it alone and do not clear it.
    f.npc.logic_state.movement_state = 5;
    character_face_player(&f.player, f.npc);
    EXPECT_EQ(f.npc.ai_control.player_near, 1);
}

TEST(CharacterIdle, TheHeadTurnsToAPlayerAtEightMetres)
{
    for (const vx_vec2 at : {vx_vec2(8.0f, 0.0f), vx_vec2(0.0f, -8.0f), vx_vec2(-5.0f, 6.0f)})
    {
        idle_fixture f;
        // The second component of the pair is used as z.
        f.put_player(at.x, at.y);
        // At a tenth of the remainder per tick, 200 ticks leave about 0.9^200 of the first error,
        // far below the tolerance of 0.02.
        for (int t = 0; t < 200; ++t)
            character_idle_tick(&f.player, f.npc);
        const float yaw = f.npc.logic_state.look_yaw;
        // Yaw is measured from +z toward +x, hence x before z: a player at (8, 0) gives pi / 2.
        // One at (0, -8) gives pi, where the sign may flip, so the comparison goes through wrap.
        const float want = std::atan2(at.x, at.y);
        EXPECT_NEAR(wrap(yaw - want), 0.0f, 0.02f) << at.x << " " << at.y;
        EXPECT_NEAR(wrap(f.npc.look_replicated.yaw - want), 0.0f, 0.02f);
    }
    // At 12 m, off the back of its look (within a radian), the look stays.
    idle_fixture far;
    far.put_player(0.0, 12.0);
    far.npc.ai_control.look_target.yaw = 0.0f;
    for (int t = 0; t < 50; ++t)
        character_idle_tick(&far.player, far.npc);
    EXPECT_EQ(far.npc.logic_state.look_yaw, 0.0f);
}

// Only a different count makes the stored list refresh. Swapping one slot for another keeps the
// count at 4 and the old pointers, while starting to walk takes the count to 0, which empties the
// list and resets the index.
TEST(CharacterIdle, TheIdleListIsTakenOnlyWhenItsLengthChanges)
{
    idle_fixture f;
    character_idle_tick(nullptr, f.npc);
    ASSERT_EQ(f.npc.ai_control.idle_animations.size(), 4u);
    EXPECT_LT(f.npc.ai_control.idle_index, 4);
    // Same length, other entries: kept as it was.
    animation_slot other;
    f.npc.animation_controller.idle_emote_anx_scratch_head = &other;
    character_idle_tick(nullptr, f.npc);
    EXPECT_EQ(f.npc.ai_control.idle_animations.at(0), &f.gestures[0]);
    EXPECT_EQ(f.npc.ai_control.idle_animations.size(), 4u);
    // Walking: none allowed, a new length.
    f.npc.animation_controller.speed_level = 1;
    character_idle_tick(nullptr, f.npc);
    EXPECT_TRUE(f.npc.ai_control.idle_animations.empty());
    EXPECT_EQ(f.npc.ai_control.idle_index, 0);
}

TEST(CharacterIdle, GesturesComeWhenTheCountdownRunsOut)
{
    idle_fixture f;
    // A fixed seed makes the chosen gesture and the new countdown the same on each run.
    random_seed(7);
    character_ai_control& ai = f.npc.ai_control;
    ai.idle_countdown = 3;
    f.put_player(5.0, 5.0);
    std::uint32_t ticks = 0;
    // The limit of 10 ends the loop with a failed count instead of a hang if no gesture ever
    // comes.
    while (f.npc.animation_controller.action == nullptr && ticks < 10)
    {
        character_idle_tick(&f.player, f.npc);
        ++ticks;
    }
    // 3, 2, 1, then 0 gives a gesture of the set, near a player.
    EXPECT_EQ(ticks, 4u);
    const animation_slot* played = f.npc.animation_controller.action;
    // The gestures lie in one array, so a pointer between the first and the last is one of the
    // four, whichever the random choice took.
    EXPECT_TRUE(played >= &f.gestures[0] && played <= &f.gestures[3]);
    EXPECT_GE(ai.idle_countdown, 400);
    EXPECT_LT(ai.idle_countdown, 800);

    // Alone, in idle mode 1: the default animation.
    f.npc.animation_controller.action = nullptr;
    // At 500 m the player is not near, so this tick takes the other branch. The action was cleared
    // first, or the earlier gesture would still be there to be read.
    f.put_player(500.0, 0.0);
    ai.idle_countdown = 0;
    character_idle_tick(&f.player, f.npc);
    EXPECT_EQ(f.npc.animation_controller.action, &f.ground);

    // Moving, or in state 1: no gesture, the countdown restarts all the same.
    f.npc.animation_controller.action = nullptr;
    // Any speed above zero holds the gesture back. The countdown must restart even so, or it would
    // stay spent and a gesture would start the moment the character stopped.
    f.npc.logic_state.speed_squared = 0.5f;
    ai.idle_countdown = 0;
    character_idle_tick(nullptr, f.npc);
    EXPECT_EQ(f.npc.animation_controller.action, nullptr);
    EXPECT_GE(ai.idle_countdown, 400);

    // Equal and reversed bounds give the lower bound.
    f.npc.logic_state.speed_squared = 0.0f;
    ai.idle_min_ticks = ai.idle_max_ticks = 50;
    ai.idle_countdown = 0;
    character_idle_tick(nullptr, f.npc);
    EXPECT_EQ(ai.idle_countdown, 50);
    // The bounds are now 50 and 10, reversed, and the lower-bound rule still gives 50.
    ai.idle_max_ticks = 10;
    ai.idle_countdown = 0;
    character_idle_tick(nullptr, f.npc);
    EXPECT_EQ(ai.idle_countdown, 50);
}
