// The character animation controller over a mesh of our own: selection by mode, the blend, time
// steps (with the checked truncation), actions and their follow-ups, the ladder phase, idle lists
// and binding by name.

#include "world/characters/c_animation_controller.h"
#include "world/characters/skinned/c_skinned_mesh_data.h"
#include "world/characters/tests/clip_mesh.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace
{

// Inputs for the checks on time steps and ladder positions: converting a non-finite or oversized
// float to an integer is undefined in C++, so the controller has to deal with such values
// beforehand.
constexpr float infinity = std::numeric_limits<float>::infinity();
constexpr float not_a_number = std::numeric_limits<float>::quiet_NaN();

// A mesh carrying the character clip names and a controller bound to it. The second argument of
// init is the run factor: the step table expects 2700 for the run, which is 1800 x 1.5.
struct controller_rig
{
    controller_rig()
    {
        build_clip_mesh(mesh, character_clip_names());
        controller.init(mesh, 1.5f);
    }
    // Updates until the pair is settled on the target.
    void settle()
    {
        // The bound keeps a blend that does not finish from hanging the test. One blend takes 16
        // updates, so 40 leaves ample room, and callers check the outcome themselves.
        for (int i = 0;
             i < 40 && (controller.current != controller.target || controller.blend_factor() != 1.0f); ++i)
            controller.update({});
    }
    // The clip position of a name in the mesh.
    std::int32_t clip(const char* name) const { return mesh.find_clip(name); }

    c_skinned_mesh_instance mesh;
    c_animation_controller controller;
};

// Runs one update for each locomotion state and checks which slot is chosen and how far its time
// moves.
TEST(AnimationController, LocomotionTargetsAndTheirStepsATick)
{
    struct step_case
    {
        const char* name;
        std::int32_t mode;
        std::int32_t speed_level;
        bool crouching;
        bool underwater;
        vx_vec3 velocity;
        float playback;
        const char* slot;
        // Time after one update from 0.
        std::uint16_t time;
    };
    // Times are 16 bits wide and wrap at 65536, so a step of -80 from 0 lands on 65456. Walking
    // steps 800 at factor 1, and factors close to zero move at a tenth of that, 80, backwards for
    // zero and below. Underwater the rate depends on the speed: 1000 x 0.2 = 200 at speed 1, and
    // the full 1000 at speed 3.
    const step_case cases[] = {
        {"walk at factor 1", 4, 1, false, false, {}, 1.0f, "ground_walk", 800},
        {"factor 0 runs backwards at a tenth", 4, 1, false, false, {}, 0.0f, "ground_walk", 65536 - 80},
        {"0.05 forwards at a tenth", 4, 1, false, false, {}, 0.05f, "ground_walk", 80},
        {"-0.05 backwards at a tenth", 4, 1, false, false, {}, -0.05f, "ground_walk", 65536 - 80},
        {"idle", 4, 0, false, false, {}, 1.0f, "ground_idle", 300},
        {"jog", 4, 2, false, false, {}, 1.0f, "ground_jog", 1800},
        {"run times the run factor", 4, 3, false, false, {}, 1.0f, "ground_run", 2700},
        {"crouching still", 4, 0, true, false, {}, 1.0f, "crouch_idle", 300},
        {"crouching on the move", 4, 3, true, false, {}, 1.0f, "crouch_move", 1800},
        {"swim underwater at speed 1 runs at 0.2",
         6,
         1,
         false,
         true,
         {1, 0, 0},
         1.0f,
         "swimming_underwater",
         200},
        {"swim underwater at speed 3 runs at full rate",
         6,
         1,
         false,
         true,
         {0, 3, 0},
         1.0f,
         "swimming_underwater",
         1000},
        {"swim at the surface, level 2", 6, 2, false, false, {5, 0, 0}, 1.0f, "swimming_surface", 1000},
        {"swim idle, level 1", 6, 1, false, false, {5, 0, 0}, 1.0f, "swimming_idle", 800},
        {"seated", 0, 0, false, false, {}, 1.0f, "seated_idle", 300},
        {"driver", 1, 0, false, false, {}, 1.0f, "seated_idle_driver", 300},
        {"falling", 2, 0, false, false, {}, 1.0f, "falling", 100},
        {"falling from a jump", 3, 0, false, false, {}, 1.0f, "falling_jump", 300},
        {"carried", 7, 0, false, false, {}, 1.0f, "carried", 100},
        {"dance", 8, 0, false, false, {}, 1.0f, "dance_loop", 1500},
        {"standing seat", 9, 0, false, false, {}, 1.0f, "seated_standing", 300},
        {"lying", 10, 0, false, false, {}, 1.0f, "seated_lying", 300},
        {"hanging", 11, 0, false, false, {}, 1.0f, "seated_hanging", 300},
        {"wheel", 12, 0, false, false, {}, 1.0f, "sitting_driver_wheel", 300},
        {"handle", 13, 0, false, false, {}, 1.0f, "seated_standing_handle", 300},
        {"non-finite factor gives no advance", 4, 1, false, false, {}, not_a_number, "ground_walk", 0},
        {"an infinite factor saturates", 4, 1, false, false, {}, infinity, "ground_walk", 65535},
        {"1e30 saturates", 4, 1, false, false, {}, 1e30f, "ground_walk", 65535},
        {"-1e30 saturates to a whole number of cycles", 4, 1, false, false, {}, -1e30f, "ground_walk", 0},
    };
    for (const step_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        controller_rig rig;
        c_animation_controller& controller = rig.controller;
        controller.set_crouching(c.crouching);
        controller.set_underwater(c.underwater);
        controller.set_speed_level(c.speed_level);
        controller.set_locomotion_mode(c.mode);
        // A playing action would be reported in place of the locomotion slot, so none may be left
        // when the slot is read.
        controller.action = nullptr;
        rig.settle();
        ASSERT_NE(controller.current, nullptr);
        EXPECT_EQ(controller.current->name.view(), std::string_view(c.slot));
        EXPECT_EQ(controller.current_animation(), rig.clip(c.slot));
        // Set only once the blend has settled, so that the factor bears on the one measured
        // update. The time is put to 0 next, which makes the expected value the step itself.
        controller.playback_factor = c.playback;
        controller.current->time = 0;
        controller.update(c.velocity);
        // Current and target are the same slot after settling. Were both advanced separately, the
        // time would show twice the step.
        EXPECT_EQ(controller.current_time(), c.time);
        // The target does not advance on its own: it is the same slot here.
        EXPECT_EQ(controller.target_time(), c.time);
    }
}

TEST(AnimationController, UnknownModesAndLevelsSelectNothing)
{
    // The modes in use run from 0 to 13, and the speed levels on the ground from 0 to 3. The pairs
    // take one value beyond each end.
    for (const auto& [mode, level] : {std::pair{14, 0}, {-1, 0}, {4, 4}, {4, -1}})
    {
        controller_rig rig;
        rig.controller.set_speed_level(level);
        rig.controller.set_locomotion_mode(mode);
        EXPECT_EQ(rig.controller.target, nullptr) << mode << " " << level;
        // Twenty updates are more than a blend needs, so the null target has become the current
        // slot as well. The readers then have to give 0 and not follow a null pointer.
        for (int i = 0; i < 20; ++i)
            rig.controller.update({});
        EXPECT_EQ(rig.controller.current, nullptr);
        EXPECT_EQ(rig.controller.current_animation(), 0);
        EXPECT_EQ(rig.controller.current_time(), 0);
    }
}

TEST(AnimationController, TheBlendReachesOneOnTheSixteenthUpdateOrTheSecondWhileTheJumpPlays)
{
    controller_rig rig;
    c_animation_controller& controller = rig.controller;
    rig.settle();
    // A new target restarts the blend from 0, while the slot shown so far remains the current one
    // until the blend is done.
    controller.set_speed_level(1);
    EXPECT_EQ(controller.blend_factor(), 0.0f);
    for (int update = 1; update <= 16; ++update)
    {
        controller.update({});
        if (update < 16)
        {
            EXPECT_LT(controller.blend_factor(), 1.0f) << update;
            EXPECT_EQ(controller.current, controller.ground_idle) << update;
            // The first update leaves the factor at 0 and the following ones add 1/15: update 2
            // gives 0.067, update 15 gives 14/15, and update 16 reaches 1.
            EXPECT_NEAR(controller.blend_factor(), static_cast<float>(update - 1) / 15.0f, 1e-6f) << update;
        }
    }
    EXPECT_EQ(controller.blend_factor(), 1.0f);
    // On reaching 1 the target takes over as current, and from then on the pair holds the same
    // slot.
    EXPECT_EQ(controller.current, controller.ground_walk);
    // The current's time advanced only once it became current (pose readers: current, target).
    EXPECT_EQ(controller.current_animation(), rig.clip("ground_walk"));

    // Reselecting the same target restarts its time, not the blend.
    controller.current->time = 5000;
    // The slot is selected again without a change of target, so a finished blend stays finished
    // and the pose does not jump back to the earlier slot.
    controller.select_locomotion();
    EXPECT_EQ(controller.ground_walk->time, 0);
    EXPECT_EQ(controller.blend_factor(), 1.0f);

    // While the jump plays the blend takes one step.
    controller.set_action(controller.jump);
    // Unlike the emotes, the jump leaves the pair as it is, so the run or walk shows again when it
    // ends.
    EXPECT_EQ(controller.current, controller.ground_walk);
    controller.set_speed_level(2);
    // The first update still yields 0, as in the long blend; with a single step the second one
    // completes it.
    controller.update({});
    EXPECT_EQ(controller.blend_factor(), 0.0f);
    controller.update({});
    EXPECT_EQ(controller.blend_factor(), 1.0f);
    EXPECT_EQ(controller.current, controller.ground_jog);
}

TEST(AnimationController, ActionsPlayOnceAndHandOverToTheirFollowUps)
{
    {
        SCOPED_TRACE("the salute ends on tick 62 and leaves salute_idle as both with its time");
        controller_rig rig;
        c_animation_controller& controller = rig.controller;
        controller.set_speed_level(2);
        // A marker value. The follow-up has to go on from its own time, and a restart would show
        // as 0.
        controller.salute_idle->time = 1234;
        controller.set_action(controller.emote_salute);
        // Starting an emote puts both slots of the pair on ground_idle at once, in the middle of
        // the blend towards the jog. Ending the emote then falls back to standing still.
        EXPECT_EQ(controller.current, controller.ground_idle);
        EXPECT_EQ(controller.target, controller.ground_idle);
        // The salute moves 550 a tick and ends at 34000. After 61 ticks it stands at 33550, still
        // short of the end; the 62nd would bring it to 34100.
        for (int tick = 1; tick <= 61; ++tick)
            controller.update({});
        EXPECT_EQ(controller.action, controller.emote_salute);
        EXPECT_EQ(controller.current_time(), 61 * 550);
        EXPECT_EQ(controller.current_animation(), rig.clip("emote_salute"));
        controller.update({});
        EXPECT_EQ(controller.action, nullptr);
        EXPECT_EQ(controller.current, controller.salute_idle);
        EXPECT_EQ(controller.target, controller.salute_idle);
        EXPECT_EQ(controller.salute_idle->time, 1234);
        EXPECT_EQ(controller.current_animation(), rig.clip("salute_idle"));
    }
    {
        SCOPED_TRACE("an emote without a follow-up ends when it wraps; the pose shows ground_idle");
        controller_rig rig;
        c_animation_controller& controller = rig.controller;
        controller.set_action(controller.emote_wave);
        int ticks = 0;
        // The tick limit only guards against an action that does not end. The exact count is
        // checked after the loop.
        while (controller.action != nullptr && ticks < 1000)
        {
            controller.update({});
            ++ticks;
        }
        EXPECT_EQ(ticks, 110); // 600 a tick: 109 x 600 = 65400, the 110th wraps.
        // With the action gone the readers report the pair again, which was put on ground_idle
        // when the emote began.
        EXPECT_EQ(controller.current_animation(), rig.clip("ground_idle"));
        EXPECT_EQ(controller.target_animation(), rig.clip("ground_idle"));
    }
    {
        SCOPED_TRACE("the jump ends on its 22nd update and keeps the pair");
        controller_rig rig;
        c_animation_controller& controller = rig.controller;
        controller.set_speed_level(3);
        rig.settle();
        controller.set_action(controller.jump);
        // The pair is kept on the run, so the character goes straight back to running after the
        // jump with no new blend.
        EXPECT_EQ(controller.current, controller.ground_run);
        for (int tick = 1; tick <= 21; ++tick)
            controller.update({});
        EXPECT_EQ(controller.action, controller.jump);
        controller.update({});
        EXPECT_EQ(controller.action, nullptr);
        EXPECT_EQ(controller.current, controller.ground_run);
    }
    {
        SCOPED_TRACE("the dance action hands over to the looping dance");
        controller_rig rig;
        c_animation_controller& controller = rig.controller;
        // Position 9 is the dance that plays once as an action, and position 10 the looping slot
        // of the same name. The first leads into the second.
        controller.set_action(controller.named_slot(9));
        EXPECT_EQ(controller.action, controller.dance_loop_action);
        while (controller.action != nullptr)
            controller.update({});
        EXPECT_EQ(controller.current, controller.dance_loop_looping);
        // The two slots share one clip but keep separate times, so one can play as an action while
        // the other serves as locomotion.
        EXPECT_EQ(controller.dance_loop_action->clip, controller.dance_loop_looping->clip);
    }
    {
        SCOPED_TRACE("a null action clears the action");
        controller_rig rig;
        rig.controller.set_action(rig.controller.emote_no);
        rig.controller.set_action(nullptr);
        EXPECT_EQ(rig.controller.action, nullptr);
    }
}

TEST(AnimationController, LandingFromAJumpPlaysTheLandingOfTheSpeedLevel)
{
    // Level 0 lands in the idle variant, while levels 1 and 2 both use the jog variant.
    for (const auto& [level, landing] :
         {std::pair{2, "jump_landing_jog"}, {0, "jump_landing_idle"}, {1, "jump_landing_jog"}})
    {
        controller_rig rig;
        c_animation_controller& controller = rig.controller;
        controller.set_speed_level(level);
        // Mode 3 is the fall after a jump. The change from 3 to 4 is what sets off a landing, so
        // the fall is settled first to make it the current slot.
        controller.set_locomotion_mode(3);
        rig.settle();
        controller.set_locomotion_mode(4);
        ASSERT_NE(controller.action, nullptr);
        EXPECT_EQ(controller.action->name.view(), std::string_view(landing));
        // A landing keeps the pair: the new target blends in.
        EXPECT_EQ(controller.current, controller.falling_jump);
        EXPECT_EQ(controller.current_animation(), rig.clip(landing));
    }
    // Any other change of mode plays nothing.
    controller_rig rig;
    // A plain fall, mode 2, ends on the ground without a landing action.
    rig.controller.set_locomotion_mode(2);
    rig.controller.set_locomotion_mode(4);
    EXPECT_EQ(rig.controller.action, nullptr);
}

TEST(AnimationController, OnALadderBothTimesFollowThePosition)
{
    struct ladder_case
    {
        float position;
        std::uint16_t phase;
    };
    // The phase repeats every half unit of position and scales with 131070: 0.25 gives 32767.5,
    // cut to 32767, and 0.75 gives the same again. A negative position counts back from 65536, so
    // -0.25 gives 65536 - 32767 = 32769. Non-finite values give 0, and so do huge ones, which are
    // whole multiples of a half.
    const ladder_case cases[] = {
        {0.25f, 32767},    {0.5f, 0},         {0.0f, 0},      {0.75f, 32767}, {-0.25f, 32769},
        {not_a_number, 0}, {infinity, 0},     {-infinity, 0}, {1e30f, 0},     {-1e30f, 0},
        {-0.5f, 0},        {65535.9f, 52223}, // 65535.8984375: 0.3984375 x 131070
    };
    controller_rig rig;
    c_animation_controller& controller = rig.controller;
    controller.set_locomotion_mode(5);
    rig.settle();
    EXPECT_EQ(controller.current, controller.ladder_move);
    for (const ladder_case& c : cases)
    {
        // No update is run between the cases: on a ladder both times are worked out from the
        // position when they are read.
        controller.ladder_position = c.position;
        EXPECT_EQ(controller.current_time(), c.phase) << c.position;
        EXPECT_EQ(controller.target_time(), c.phase) << c.position;
    }
}

TEST(AnimationController, AnActionsStepIsCheckedBeforeTheModulo)
{
    struct rate_case
    {
        // rate x 100
        float step;
        std::uint16_t time;
    };
    // Fractions are cut off towards zero, so 0.9 and -0.5 do not move the time. Large positive
    // steps stop at 65535. Large negative ones stop at a whole number of cycles, which leaves 0.
    const rate_case cases[] = {
        {not_a_number, 0}, {infinity, 65535}, {-infinity, 0}, {1e30f, 65535}, {-1e30f, 0},
        {-0.5f, 0},        {65535.9f, 65535}, {0.9f, 0},      {150.0f, 150},
    };
    for (const rate_case& c : cases)
    {
        controller_rig rig;
        c_animation_controller& controller = rig.controller;
        controller.set_action(controller.emote_point);
        // The step of an action is its rate times 100, so dividing by 100 here brings the wanted
        // step back. The rate is changed after the action starts and must be picked up by the next
        // update.
        controller.emote_point->rate = c.step / 100.0f;
        controller.update({});
        EXPECT_EQ(controller.emote_point->time, c.time) << c.step;
        // Playback and speed factors do not touch an action.
        controller.playback_factor = 0.0f;
    }
}

// Calls the setters, update and readers on a controller that has no slots yet. None of them may
// follow the null slot pointers.
TEST(AnimationController, BeforeInitNothingIsSelectedAndTheReadersGiveZero)
{
    c_animation_controller controller;
    // The defaults are walking mode, idle set 1 and a blend of 15 steps, the number that the blend
    // test above counts out.
    EXPECT_EQ(controller.locomotion_mode, 4);
    EXPECT_EQ(controller.idle_set, 1);
    EXPECT_EQ(controller.blend.duration, 15.0f);
    controller.set_speed_level(2);
    controller.set_locomotion_mode(5);
    controller.ladder_position = 0.25f;
    controller.select_locomotion();
    controller.set_carrying(true);
    // Before init a named slot is null, so this amounts to clearing the action.
    controller.set_action(controller.named_slot(7));
    for (int i = 0; i < 20; ++i)
        controller.update({1, 0, 0});
    EXPECT_EQ(controller.target, nullptr);
    EXPECT_EQ(controller.current, nullptr);
    EXPECT_EQ(controller.overlay, nullptr);
    EXPECT_EQ(controller.current_animation(), 0);
    EXPECT_EQ(controller.target_animation(), 0);
    EXPECT_EQ(controller.current_time(), 0);
    EXPECT_EQ(controller.target_time(), 0);
    // Goes one position past the 42 slots, so the range check is covered together with the empty
    // members.
    for (std::uint32_t i = 0; i < 43; ++i)
        EXPECT_EQ(controller.named_slot(i), nullptr);
    vx_ring_array<animation_slot*> idle;
    // Puts back the mode and level in which idle animations are normally offered, so the empty
    // list comes from the lack of slots and not from the state.
    controller.set_locomotion_mode(4);
    controller.set_speed_level(0);
    controller.collect_idle_animations(idle);
    EXPECT_TRUE(idle.empty());
}

TEST(AnimationController, IdleListsAndTheCarryingOverlay)
{
    // Copies the names out of the slots, so that a failed comparison prints readable lists instead
    // of pointers.
    const auto names = [](const vx_ring_array<animation_slot*>& list)
    {
        std::vector<std::string> out;
        for (const animation_slot* slot : list)
            out.emplace_back(slot->name.view());
        return out;
    };
    controller_rig rig;
    c_animation_controller& controller = rig.controller;
    vx_ring_array<animation_slot*> list;
    controller.idle_set = 0;
    controller.collect_idle_animations(list);
    EXPECT_EQ(names(list), (std::vector<std::string>{"emote_wave", "idle_emote_anx_scratch_head",
                                                     "idle_emote_crossed_arms"}));
    controller.idle_set = 1;
    // The list still holds the three entries of the earlier call. The expected four show that
    // collecting replaces the contents and does not append.
    controller.collect_idle_animations(list);
    EXPECT_EQ(names(list),
              (std::vector<std::string>{"idle_emote_anx_scratch_head", "idle_emote_anx_arm",
                                        "idle_emote_crossed_arms_anx1", "idle_emote_crossed_arms_anx2"}));
    // An unknown set empties the list instead of leaving the earlier entries in it.
    controller.idle_set = 5;
    controller.collect_idle_animations(list);
    EXPECT_TRUE(list.empty());
    controller.idle_set = 1;
    // Idle animations are offered only when standing still in the walking mode. This takes away
    // the standing, and the change to mode 6 further down takes away the walking.
    controller.set_speed_level(1);
    controller.collect_idle_animations(list);
    EXPECT_TRUE(list.empty());
    controller.set_speed_level(0);
    controller.set_locomotion_mode(6);
    controller.collect_idle_animations(list);
    EXPECT_TRUE(list.empty());

    controller.set_carrying(true);
    EXPECT_EQ(controller.overlay, controller.carrying_mask);
    controller.set_carrying(false);
    EXPECT_EQ(controller.overlay, nullptr);
}

TEST(AnimationController, SlotsBindByNameWithOnlyAToZFolded)
{
    c_skinned_mesh_instance mesh;
    // The positions carry the test: the name with the trailing blank stands before the plain one,
    // and the lower-case salute before its capital twin. Position 0 holds a name that no slot has,
    // so a result of 0 means no match.
    build_clip_mesh(mesh, {"first", "Ground_Walk", "ground_jog ", "ground_jog", "GROUND_JOG", "dance_loop",
                           "jump\xC9", "JUMP\xC9", "emote_salute", "EMOTE_SALUTE"});
    c_animation_controller controller;
    controller.init(mesh, 1.0f);
    EXPECT_EQ(controller.slots.size(), 42u);
    // The mixed-case name at position 1 is matched by the lower-case slot name.
    EXPECT_EQ(controller.ground_walk->clip, 1);
    // A trailing blank does not match; the first of two equal names wins.
    EXPECT_EQ(controller.ground_jog->clip, 3);
    EXPECT_EQ(controller.emote_salute->clip, 8);
    // Both dance slots take the one clip.
    EXPECT_EQ(controller.dance_loop_action->clip, 5);
    EXPECT_EQ(controller.dance_loop_looping->clip, 5);
    // Bytes past ASCII are compared as they are; a missing name takes clip 0.
    EXPECT_EQ(controller.jump->clip, 0);
    EXPECT_EQ(controller.ground_idle->clip, 0);
    // The run factor is 1 here, so the rate stands at its base value. At 100 per unit it is the
    // step of 1800 that the jog also has.
    EXPECT_EQ(controller.ground_run->rate, 18.0f);
    EXPECT_EQ(controller.emote_salute->next, controller.salute_idle);
    // Only the first part of the salute clip is played before the follow-up takes over, whereas an
    // end time of 65535 lets the wave run until it wraps.
    EXPECT_EQ(controller.emote_salute->end_time, 34000);
    EXPECT_EQ(controller.dance_loop_action->next, controller.dance_loop_looping);
    EXPECT_EQ(controller.emote_wave->next, nullptr);
    EXPECT_EQ(controller.emote_wave->end_time, 65535);

    // The declaration order of the named members.
    const char* const declared[] = {"emote_crash",    "emote_wave",   "emote_wave_big",
                                    "emote_point",    "emote_yes",    "emote_no",
                                    "emote_facepalm", "emote_salute", "emote_point_aggressive",
                                    "dance_loop",     "dance_loop",   "ground_idle"};
    // Here "dance_loop" stands twice in a row, the action first and then the looping slot. A
    // caller that picks emotes by number depends on this order.
    for (std::uint32_t i = 0; i < std::size(declared); ++i)
        EXPECT_EQ(controller.named_slot(i)->name.view(), std::string_view(declared[i])) << i;
    EXPECT_EQ(controller.named_slot(41), controller.idle_emote_anx_arm);
    EXPECT_EQ(controller.named_slot(42), nullptr);
    // The creation order of the slots.
    EXPECT_EQ(controller.slots.at(0).get(), controller.ground_idle);
    // Creation order differs from declaration order: the looping dance is created at position 26
    // and its action at 36, while by number they are 10 and 9. A position from one order must not
    // be used in the other.
    EXPECT_EQ(controller.slots.at(26).get(), controller.dance_loop_looping);
    EXPECT_EQ(controller.slots.at(36).get(), controller.dance_loop_action);
    EXPECT_EQ(controller.slots.at(41).get(), controller.idle_emote_anx_arm);
}

TEST(AnimationController, ASecondInitReplacesEverySlotAndClearsWhatPointedIntoThem)
{
    controller_rig rig;
    c_animation_controller& controller = rig.controller;
    controller.set_carrying(true);
    controller.set_action(controller.emote_salute);
    // The salute ends on update 62, so after 70 its follow-up is the current slot. With the emote
    // started next and the overlay set, current, target, action and overlay all point into the
    // slots about to be replaced.
    for (int i = 0; i < 70; ++i)
        controller.update({});
    ASSERT_EQ(controller.current, controller.salute_idle);
    controller.set_action(controller.emote_yes);
    // Kept only so that its address can be compared; it is not dereferenced after the second init.
    const animation_slot* old_idle = controller.ground_idle;

    c_skinned_mesh_instance other;
    build_clip_mesh(other, {"ground_idle", "emote_yes"});
    controller.init(other, 1.0f);
    EXPECT_NE(controller.ground_idle, old_idle);
    EXPECT_EQ(controller.action, nullptr);
    EXPECT_EQ(controller.overlay, nullptr);
    // The second init leaves no current slot but selects a target anew, and the next updates blend
    // towards it.
    EXPECT_EQ(controller.current, nullptr);
    EXPECT_EQ(controller.target, controller.ground_idle);
    EXPECT_EQ(controller.slots.size(), 42u);
    EXPECT_EQ(controller.emote_yes->clip, 1);
    // The follow-up links have to lead to the new slots as well. This mesh has no salute clip, yet
    // the action still ends by its end time and hands over.
    EXPECT_EQ(controller.emote_salute->next, controller.salute_idle);
    // Running on reads only the new slots (the sanitizer would see the old ones).
    controller.set_action(controller.emote_salute);
    for (int i = 0; i < 100; ++i)
        controller.update({});
    EXPECT_EQ(controller.current, controller.salute_idle);
}

} // namespace

namespace
{

// Our own survivor meshes carry a clip for every slot, so each slot binds the clip of its name;
// the worn parts carry the survivor skeleton in the white key.
TEST(AnimationControllerRom, EverySlotFindsItsClipInOurSurvivorMeshes)
{
    const std::string meshes = std::string(MV_SOURCE_DIR) + "/rom/data/meshes/";
    for (const char* file : {"survivor_male.anim", "survivor_female.anim"})
    {
        SCOPED_TRACE(file);
        c_skinned_mesh_instance mesh;
        std::string reason;
        std::ifstream in(meshes + file, std::ios::binary);
        // Reads the whole file as bytes. A file that cannot be opened gives an empty vector, which
        // the assertion on the build then has to catch.
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        ASSERT_TRUE(mesh.build(nullptr, bytes, reason)) << reason;
        c_animation_controller controller;
        controller.init(mesh, 1.0f);
        for (const vx_owned_ptr<animation_slot>& slot : controller.slots)
        {
            // A slot that finds no match takes clip 0, and these meshes begin with two clips that
            // no slot uses. A position of 2 or more therefore rules out the fallback.
            ASSERT_GE(slot->clip, 2) << slot->name.c_str();
            EXPECT_EQ(mesh.animations().at(static_cast<std::uint32_t>(slot->clip)).name.view(),
                      slot->name.view());
        }
        controller.set_speed_level(2);
        // Sixteen updates are exactly what one blend takes, so the jog has just become the current
        // slot.
        for (int i = 0; i < 16; ++i)
            controller.update({});
        EXPECT_EQ(controller.current, controller.ground_jog);
        std::array<vx_mat4, 32> pose{};
        // Passes the controller's readers to the mesh in the order the blend takes them: the
        // current clip and its time as A, the target and its time as B. The factor is the weight
        // of the target.
        EXPECT_TRUE(mesh.blend_pose(
            mesh.animation_at(static_cast<std::uint32_t>(controller.current_animation())),
            mesh.animation_at(static_cast<std::uint32_t>(controller.target_animation())),
            controller.blend_factor(), controller.current_time(), controller.target_time(), pose));
    }
    for (const char* file :
         {"survivor_female_hair_01.anim", "survivor_male_beanie.anim",
          "survivor_male_weapons_bomb_disposal_outfit.anim", "survivor_male_weapons_tactical_vest.anim"})
    {
        SCOPED_TRACE(file);
        std::ifstream in(meshes + file, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        c_skinned_mesh_data data;
        std::string reason;
        ASSERT_TRUE(data.serialise(bytes, reason)) << reason;
        // Turns the parsed data back into a description, which gives access to the raw vertex
        // bytes without building an instance.
        const anim_mesh_description description = anim_description_of(data);
        EXPECT_EQ(description.bones.size(), 20u);
        ASSERT_EQ(description.parts.size(), 1u);
        const std::vector<std::uint8_t>& vertices = description.parts[0].vertex_bytes;
        // The loop below would pass without checking anything if the part had no vertices.
        ASSERT_FALSE(vertices.empty());
        // Every vertex is white (bytes 12-15 of each 52).
        for (std::size_t v = 0; v + 52 <= vertices.size(); v += 52)
            for (std::size_t k = 12; k < 16; ++k)
                ASSERT_EQ(vertices[v + k], 255) << v / 52;
    }
}

} // namespace
