/*
 * Steps the logic objects of a tile (doors, light switches, rotations, multi switches and audio)
 * by calling update by hand, one call per simulated tick, and compares their counters and targets
 * with values worked out in advance. A test wires an object to its targets through raw pointers,
 * sets it off with trigger or set_logic_state, then updates it and looks at the result. Counts are
 * exact: a delay of 3 means three updates without motion, with the first step on the fourth. Other
 * tests feed state records and tile XML through the sync calls, including values out of range and
 * a record cut short. The objects are local to their test, while the physics scene is shared by
 * all of them.
 */
#include "effects_audio/sound_bank/c_sound_bank.h"
#include "engine/core/math/vx_mat.h"
#include "engine/core/tests/case_name.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/serialise/vx_binary_stream.h"
#include "engine/serialise/vx_xml_document.h"
#include "world/objects/tile/c_scene_object_light_spot.h"
#include "world/objects/tile/c_scene_object_light_tube.h"
#include "world/objects/tile/c_scene_object_logic_audio.h"
#include "world/objects/tile/c_scene_object_logic_light.h"
#include "world/objects/tile/c_scene_object_logic_multi_switch.h"
#include "world/objects/tile/c_scene_object_logic_rotation.h"
#include "world/objects/tile/c_scene_object_logic_two_pos.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{

// The scene the logic objects are moved in; nothing here has a body.
vx_physics_scene& logic_physics()
{
    // Built on the first call and kept until the program ends, so whatever a test left in it would
    // be seen by the tests that run later.
    static vx_physics_scene scene;
    return scene;
}

// Records the logic calls it receives.
struct recording_object final : c_scene_object
{
    void trigger() override { ++triggers; }
    // Folds any non-zero state to true, so the recorded list can be compared with plain booleans.
    void set_logic_state(std::uint8_t on) override { states.push_back(on != 0); }

    int triggers = 0;
    std::vector<bool> states;
};

// A door whose movable slides from x = 0 (A) to x = 10 (B) with a quarter turn about y.
struct door_fixture
{
    // The door keeps pointers to the movable and the recorder in this same object, so a fixture
    // must not be copied or moved: the copy's door would still drive the members of the first one.
    door_fixture(std::uint32_t duration, std::uint32_t delay, std::uint32_t delay_back, std::int32_t behavior)
    {
        door.anim_duration = duration;
        door.anim_delay = delay;
        door.anim_delay_back = delay_back;
        door.behavior = behavior;
        door.position_b = {10.0, 0.0, 0.0};
        door.rotation_b = vx_quat_from_mat3(vx_mat3_rotation_y(1.5707964f));
        door.has_ends = true;
        door.movable_object = &movable;
        door.triggered_object = &told;
        // Comes last because the pose depends on the ends and the movable set above. It puts the
        // movable at the place that belongs to the door's current factor.
        door.apply_pose(logic_physics());
    }
    // Ticks until the door is at rest, at most `limit`.
    int run_to_rest(int limit)
    {
        // The returned count includes the update that brought the door to rest, and with a
        // positive limit at least one update runs. A result equal to the limit can mean either
        // that the door came to rest on the last tick or that it is still moving.
        int ticks = 0;
        while (ticks < limit)
        {
            door.update(logic_physics());
            ++ticks;
            // Both parts are asked, so a door still waiting out a delay does not count as being at
            // rest, whatever its logic state says.
            if (!door.get_logic_state() && door.delay_ticks == 0)
            {
                break;
            }
        }
        return ticks;
    }
    [[nodiscard]] double x() const { return movable.transform.translation().x; }

    c_scene_object_logic_two_pos door;
    c_scene_object movable;
    recording_object told;
};

TEST(TileDoorLogic, ZeroDurationArrivesOnTheFirstUpdateAfterItsDelay)
{
    // Duration 0 with a delay of 3. The trigger itself picks the end, loads the delay and tells
    // the target; the three updates that follow use up the delay with the movable still at 0. The
    // fourth update must land on factor 1 exactly, although a step of 1 / duration has no usable
    // value here.
    door_fixture f(0, 3, 0, 0);
    f.door.trigger();
    EXPECT_EQ(f.door.pos_index, 1u);
    EXPECT_EQ(f.door.delay_ticks, 3u);
    EXPECT_EQ(f.told.states, std::vector<bool>{true});
    for (int i = 0; i < 3; ++i)
    {
        f.door.update(logic_physics());
        EXPECT_EQ(f.x(), 0.0) << "tick " << i;
    }
    f.door.update(logic_physics());
    EXPECT_EQ(f.door.pos_factor, 1.0f);
    EXPECT_DOUBLE_EQ(f.x(), 10.0);
    // Turned a quarter about y: +x goes to -z.
    EXPECT_NEAR(f.movable.transform.to_mat3().column(0).z, -1.0f, 1e-5f);
}

TEST(TileDoorLogic, PlayOnceIgnoresTriggersWhileMoving)
{
    // Four ticks of travel make a step of 0.25, so x goes 2.5, 5, 7.5, 10. The second trigger
    // falls in the middle of this and must neither turn the door round nor tell the target again.
    door_fixture f(4, 0, 2, 0);
    f.door.trigger();
    f.door.update(logic_physics());
    EXPECT_DOUBLE_EQ(f.x(), 2.5);
    f.door.trigger();
    EXPECT_EQ(f.door.pos_index, 1u);
    EXPECT_EQ(f.told.states.size(), 1u);
    // One of the four steps was taken before, which leaves three to reach B.
    EXPECT_EQ(f.run_to_rest(100), 3);
    EXPECT_DOUBLE_EQ(f.x(), 10.0);
    // At rest and switched off it tells its target false each tick.
    EXPECT_FALSE(f.told.states.back());

    // Back towards A after anim_delay_back.
    f.door.trigger();
    // The way back takes its own delay: 0 ticks were loaded towards B, 2 are loaded towards A. Two
    // updates therefore leave x at 10 and the third moves it by one step, to 7.5.
    EXPECT_EQ(f.door.pos_index, 0u);
    EXPECT_EQ(f.door.delay_ticks, 2u);
    f.door.update(logic_physics());
    f.door.update(logic_physics());
    EXPECT_DOUBLE_EQ(f.x(), 10.0);
    f.door.update(logic_physics());
    EXPECT_DOUBLE_EQ(f.x(), 7.5);
}

TEST(TileDoorLogic, OscillatesUntilSwitchedOffThenStopsAtTheNextEnd)
{
    // With behavior 1 a trigger switches the motion on or off and the door turns by itself at the
    // ends. A leg takes one delay tick and two steps of 5.
    door_fixture f(2, 1, 1, 1);
    f.door.trigger();
    ASSERT_TRUE(f.door.is_on);
    std::vector<double> xs;
    for (int i = 0; i < 8; ++i)
    {
        f.door.update(logic_physics());
        xs.push_back(f.x());
    }
    // Delay 1, two steps to B, turn, delay 1, two steps to A, turn, ...
    EXPECT_EQ(xs, (std::vector<double>{0.0, 5.0, 10.0, 10.0, 5.0, 0.0, 0.0, 5.0}));
    // The last sample was x = 5 on the way to B. Switching off here lets the door finish that leg,
    // so it stops at 10 and not where it stands.
    f.door.trigger();
    EXPECT_FALSE(f.door.is_on);
    f.run_to_rest(10);
    EXPECT_DOUBLE_EQ(f.x(), 10.0);
    // Five ticks are longer than one leg of three, so a door that had turned round would have left
    // B by now.
    for (int i = 0; i < 5; ++i)
    {
        f.door.update(logic_physics());
    }
    EXPECT_DOUBLE_EQ(f.x(), 10.0);
}

TEST(TileDoorLogic, WithoutAMovableItStillTellsItsTarget)
{
    door_fixture f(2, 0, 0, 0);
    // With nothing to move there is no motion to wait for: the second trigger is accepted at once
    // and flips the index back, 0 to 1 to 0. The target hears true both times.
    f.door.movable_object = nullptr;
    f.door.trigger();
    f.door.trigger();
    EXPECT_EQ(f.door.pos_index, 0u);
    EXPECT_EQ(f.told.states, (std::vector<bool>{true, true}));
}

TEST(TileDoorLogic, StateRecordIsFactorDelayOnIndexAndAppliesThePose)
{
    door_fixture f(4, 0, 0, 0);
    // The four values differ from a fresh door, so a field that was dropped or swapped shows up in
    // the bytes.
    f.door.pos_factor = 0.5f;
    f.door.delay_ticks = 7;
    f.door.is_on = true;
    f.door.pos_index = 1;
    std::vector<std::uint8_t> bytes;
    {
        // The inner scope ends the writer before the bytes are measured.
        vx_binary_stream out(vx_binary_output{bytes, 1024});
        f.door.sync_state(logic_physics(), out);
    }
    // The factor takes 4 bytes at 0, the delay 4 at 4, the on flag 1 at 8 and the index 4 at 9,
    // which makes 13. Integers are stored low byte first, so a delay of 7 shows in bytes[4]. A
    // change of order or width breaks the hand-made records used in other tests here.
    ASSERT_EQ(bytes.size(), 13u);
    float factor = 0.0f;
    std::memcpy(&factor, bytes.data(), 4);
    EXPECT_EQ(factor, 0.5f);
    EXPECT_EQ(bytes[4], 7u);
    EXPECT_EQ(bytes[8], 1u);
    EXPECT_EQ(bytes[9], 1u);

    door_fixture g(4, 0, 0, 0);
    vx_binary_stream in(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
    g.door.sync_state(logic_physics(), in);
    EXPECT_EQ(g.door.delay_ticks, 7u);
    // No update has run on this door. Half of the way from 0 to 10 is reached by the read alone,
    // which has to apply the pose itself.
    EXPECT_DOUBLE_EQ(g.x(), 5.0);
}

TEST(TileDoorLogic, AFactorOutsideItsRangeIsClamped)
{
    for (const float bad :
         {std::numeric_limits<float>::quiet_NaN(), 7.0f, -3.0f, std::numeric_limits<float>::infinity()})
    {
        door_fixture f(2, 0, 0, 0);
        // Zero bytes give no delay, switched off and heading for A; the first four are then
        // replaced by the factor under test.
        std::vector<std::uint8_t> bytes(13, 0);
        std::memcpy(bytes.data(), &bad, 4);
        vx_binary_stream in(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
        f.door.sync_state(logic_physics(), in);
        // NaN fails both comparisons, so this also catches a NaN that slipped through a clamp made
        // of plain less-than and greater-than tests.
        EXPECT_TRUE(f.door.pos_factor >= 0.0f && f.door.pos_factor <= 1.0f) << bad;
        EXPECT_TRUE(std::isfinite(f.x())) << bad;
        // At a duration of 2, any factor inside 0 to 1 is at most two steps from its end, so ten
        // ticks are ample for coming to rest.
        f.run_to_rest(10);
        EXPECT_FALSE(f.door.get_logic_state()) << bad;
    }
}

struct light_fixture
{
    // The switch points at the lamp inside this object, so the fixture must stay where it was
    // built. The fixed seed makes the flicker draws the same on each run.
    light_fixture()
    {
        logic.target_light = &lamp;
        logic.random_state = 1;
    }
    c_scene_object_logic_light logic;
    c_scene_object_light_omni lamp;
};

struct flash_case
{
    std::uint32_t on = 0;
    std::uint32_t off = 0;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// flash_case. Without it a failing case would be shown as raw bytes.
void PrintTo(const flash_case& c, std::ostream* os)
{
    *os << "on " << c.on << " off " << c.off;
}

class TileLightFlash : public ::testing::TestWithParam<flash_case>
{
};

TEST(TileLightLogic, FlickerOfOneGoesStraightToTheSwitchedState)
{
    light_fixture f;
    f.logic.is_on = false;
    f.logic.flicker_duration = 1;
    f.lamp.is_on = false;
    f.logic.trigger();
    EXPECT_TRUE(f.logic.is_on);
    EXPECT_EQ(f.logic.flicker_ticks, 1u);
    // Put out again after the trigger, so that a lit lamp below can come from the update alone.
    f.lamp.is_on = false;
    f.logic.update(logic_physics());
    EXPECT_TRUE(f.lamp.is_on);
    EXPECT_EQ(f.logic.flicker_ticks, 0u);
}

TEST(TileLightLogic, FlickerEndsLit)
{
    light_fixture f;
    f.logic.is_on = false;
    f.logic.flicker_duration = 40;
    f.logic.trigger();
    // With the chance given below, p = 0.5 yields 2^-5, about 3 percent, and p = 1 yields
    // certainty. Summed over 40 ticks that is about 6 lit ticks, far from the upper bound of 30.
    int lit = 0;
    for (int i = 0; i < 40; ++i)
    {
        f.logic.update(logic_physics());
        lit += f.lamp.is_on ? 1 : 0;
    }
    EXPECT_TRUE(f.lamp.is_on);
    // Mostly dark early on: the chance is 2^(10 (p - 1)).
    EXPECT_LT(lit, 30);
    EXPECT_GT(lit, 0);
}

TEST(TileLightLogic, WithoutALightNothingChanges)
{
    c_scene_object_logic_light logic;
    logic.is_flashing = true;
    logic.update(logic_physics());
    // The flash counter stands still without a light, so flashing does not run on unseen.
    EXPECT_EQ(logic.flash_ticks, 0u);
}

TEST_P(TileLightFlash, SwitchedStateForOnPlusOneTicksThenOppositeForOff)
{
    const flash_case c = GetParam();
    light_fixture f;
    f.logic.is_flashing = true;
    f.logic.flash_on_duration = c.on;
    f.logic.flash_off_duration = c.off;
    std::vector<bool> seen;
    // The switched state lasts one tick longer than its duration. On 2 and off 5 give a period of
    // 8: ticks 0 to 2 are lit and 3 to 7 dark. On 0 and off 1 still give one lit tick out of two.
    const std::uint32_t period = c.on + c.off + 1;
    // Three periods show that the counter wraps to the same phase and does not drift.
    for (std::uint32_t i = 0; i < 3 * period; ++i)
    {
        f.logic.update(logic_physics());
        seen.push_back(f.lamp.is_on);
    }
    for (std::uint32_t i = 0; i < seen.size(); ++i)
    {
        EXPECT_EQ(seen[i], i % period <= c.on) << "tick " << i;
    }
}

// The names built here must be unique within the suite and hold just letters, digits and
// underscores, or GoogleTest rejects them.
INSTANTIATE_TEST_SUITE_P(Cases, TileLightFlash,
                         ::testing::Values(flash_case{30, 30}, flash_case{0, 1}, flash_case{2, 5}),
                         [](const auto& info)
                         { return "On" + case_name(info.param.on) + "Off" + case_name(info.param.off); });

TEST(TileRotationLogic, WindlessTurnsNothingAndAnglesStayInRange)
{
    c_scene_object target;
    c_scene_object_logic_rotation logic;
    logic.target_object = &target;
    logic.is_on = true;
    logic.delta_rotation = {1.0f, -2.5f, 0.1f};
    logic.is_use_wind_speed = true;
    logic.wind_factor = 0.0f;
    logic.update(logic_physics());
    EXPECT_EQ(logic.angles.y, 0.0f);

    logic.is_use_wind_speed = false;
    // Unwrapped, y would reach -2500 radians after these updates; the bound is one full turn in
    // either direction.
    for (int i = 0; i < 1000; ++i)
    {
        logic.update(logic_physics());
        for (const float a : {logic.angles.x, logic.angles.y, logic.angles.z})
        {
            ASSERT_LE(std::fabs(a), 6.2831855f);
        }
    }
    // The target turns about its place.
    EXPECT_EQ(target.transform.translation().x, 0.0);

    // An infinite step cannot be wrapped: the remainder of infinity is NaN, and a NaN would stay
    // in the angle through all later additions. The angle has to remain finite.
    logic.delta_rotation = {std::numeric_limits<float>::infinity(), 0.0f, 0.0f};
    logic.update(logic_physics());
    EXPECT_TRUE(std::isfinite(logic.angles.x));
}

TEST(TileMultiSwitchLogic, TriggersTargetsOnTheNextUpdateThenCoolsDown)
{
    recording_object a;
    recording_object b;
    c_scene_object_logic_multi_switch logic;
    logic.cooldown_time = 60;
    // The targets sit in slots 0 and 5 with the slots between left unset, so the walk must pass
    // over gaps and not stop at the first one.
    logic.target_objects[0] = &a;
    logic.target_objects[5] = &b;
    logic.trigger();
    logic.update(logic_physics());
    EXPECT_EQ(a.triggers, 1);
    EXPECT_EQ(b.triggers, 1);
    // These 60 triggers all fall into the cooldown and reach no target. The trigger after the loop
    // is the first to count again, which puts the cooldown at 60 updates after the one that fired.
    for (int i = 0; i < 60; ++i)
    {
        logic.trigger();
        logic.update(logic_physics());
    }
    EXPECT_EQ(a.triggers, 1);
    logic.trigger();
    logic.update(logic_physics());
    EXPECT_EQ(a.triggers, 2);
}

TEST(TileMultiSwitchLogic, SwitchesNamingEachOtherPassACallRoundOnce)
{
    c_scene_object_logic_multi_switch a;
    c_scene_object_logic_multi_switch b;
    recording_object end;
    // The two switches name each other, so a call passed on without a guard would recurse until
    // the stack ran out. The recorder sits behind the loop in b, which shows that the other
    // targets are still served.
    a.target_objects[0] = &b;
    b.target_objects[0] = &a;
    b.target_objects[1] = &end;
    a.set_logic_state(1);
    EXPECT_EQ(end.states, std::vector<bool>{true});
    EXPECT_FALSE(a.get_logic_state());
    // Passes by returning: the alternative trigger goes round the same ring.
    a.trigger_alt();
}

TEST(TileAudioLogic, PlaysForItsDurationAndZeroNeverPlays)
{
    // The play duration is 0 at first, so a trigger leaves the countdown at 0.
    c_scene_object_logic_audio audio;
    audio.trigger();
    EXPECT_EQ(audio.play_ticks, 0u);
    audio.play_duration = 3;
    audio.trigger();
    audio.update(logic_physics());
    // A trigger during play does not start the countdown afresh: it stays at 2 and does not go
    // back to 3.
    audio.trigger();
    EXPECT_EQ(audio.play_ticks, 2u);
    audio.update(logic_physics());
    audio.update(logic_physics());
    // One update more than there are ticks left, so the countdown must stop at 0 and not wrap
    // round.
    audio.update(logic_physics());
    EXPECT_EQ(audio.play_ticks, 0u);
}

TEST(TileRotationLogic, WithoutATargetChildrenStayPut)
{
    // A rotation that carries a child but has no target does no base step: its child is not
    // moved to follow it.
    c_scene_object_logic_rotation logic;
    c_scene_object child;
    // The link is made by hand on both sides, the list of children and the parent pointer.
    logic.children.push_back(&child);
    child.parent = &logic;
    logic.transform.set_translation({5.0, 0.0, 0.0});
    logic.is_on = true;
    logic.delta_rotation = {0.0f, 0.1f, 0.0f};
    logic.update(logic_physics());
    EXPECT_EQ(child.transform.translation().x, 0.0);
    EXPECT_EQ(logic.angles.y, 0.0f);

    // With a target the base step runs.
    c_scene_object target;
    logic.target_object = &target;
    logic.update(logic_physics());
    // The move to x = 5 was made before the first update, yet it reaches the child now: the
    // skipped step did not use it up. The angle is one step of 0.1, so the first update added
    // nothing either.
    EXPECT_EQ(child.transform.translation().x, 5.0);
    EXPECT_FLOAT_EQ(logic.angles.y, 0.1f);
    // The child and the target are destroyed before the rotation that points at them, so the links
    // are cut while all three still exist.
    logic.unlink();
}

TEST(TileRotationLogic, NonFiniteWindTurnsNothing)
{
    c_scene_object target;
    c_scene_object_logic_rotation logic;
    logic.target_object = &target;
    logic.is_on = true;
    logic.is_use_wind_speed = true;
    logic.delta_rotation = {0.0f, 0.05f, 0.0f};
    // A NaN factor makes the scaled step NaN. The target is compared as a whole matrix, so one
    // spoilt element would be enough to fail.
    logic.wind_factor = std::numeric_limits<float>::quiet_NaN();
    logic.update(logic_physics());
    EXPECT_EQ(logic.angles.y, 0.0f);
    EXPECT_EQ(target.transform, vx_mat4d());
}

TEST(TileDoorLogic, AnIndexOtherThanZeroReadsAsOne)
{
    // From a state record.
    door_fixture f(2, 0, 0, 0);
    std::vector<std::uint8_t> bytes(13, 0);
    const float one = 1.0f;
    std::memcpy(bytes.data(), &one, 4);
    // Byte 9 is the low byte of the index. Read as 1 and with factor 1, the door stands at the end
    // it is heading for, which is why its logic state is false.
    bytes[9] = 7;
    vx_binary_stream in(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
    f.door.sync_state(logic_physics(), in);
    EXPECT_EQ(f.door.pos_index, 1u);
    EXPECT_FALSE(f.door.get_logic_state());

    // From a tile file.
    vx_xml_document document(false);
    ASSERT_TRUE(document.parse_text("<logic pos_index=\"7\" pos_factor=\"1\"/>"));
    c_scene_object_logic_two_pos read;
    read.sync_tile_xml(document, vx_xml_document::first_child(document.root(), "logic"));
    EXPECT_EQ(read.pos_index, 1u);
    EXPECT_FALSE(read.get_logic_state());
}

TEST(TileDoorLogic, ARecordCutBeforeItsFirstValueSkipsTheSecond)
{
    door_fixture f(2, 0, 0, 0);
    f.door.pos_factor = 0.25f;
    f.door.delay_ticks = 9;
    // Three bytes are fewer than the float at the front of the record needs. The delay behind it
    // must be left alone too, and the preset 0.25 and 9 would reveal a value overwritten with
    // zero.
    const std::uint8_t cut[3] = {0x11, 0x22, 0x33};
    vx_binary_stream in(std::span<const std::uint8_t>(cut, 3));
    f.door.sync_state(logic_physics(), in);
    EXPECT_EQ(f.door.pos_factor, 0.25f);
    EXPECT_EQ(f.door.delay_ticks, 9u);
}

TEST(TileDoorLogic, WithoutBothEndsNothingMovesButTheTargetIsTold)
{
    door_fixture f(1, 0, 0, 0);
    f.door.has_ends = false;
    // Set after the fixture has applied its own pose, so a later pose on the movable would be
    // noticed. The factor still runs to 1 in the single tick of the duration.
    f.movable.transform.set_translation({3.0, 4.0, 5.0});
    f.door.trigger();
    f.door.update(logic_physics());
    EXPECT_EQ(f.door.pos_factor, 1.0f);
    EXPECT_EQ(f.movable.transform.translation(), (vx_vec3d{3.0, 4.0, 5.0}));
    EXPECT_EQ(f.told.states.front(), true);
}

TEST(TileMultiSwitchLogic, ARingOfThreePassesEachCallRoundOnce)
{
    c_scene_object_logic_multi_switch a;
    c_scene_object_logic_multi_switch b;
    c_scene_object_logic_multi_switch c;
    recording_object end;
    a.target_objects[0] = &b;
    b.target_objects[0] = &c;
    c.target_objects[0] = &a;
    c.target_objects[1] = &end;
    a.set_logic_state(1);
    // Enters the same ring at another switch. The recorder gets this call as well, so the guard
    // that stopped the first call must have been released when that call returned.
    b.set_logic_state(0);
    EXPECT_EQ(end.states, (std::vector<bool>{true, false}));
    EXPECT_FALSE(c.get_logic_state());
    a.trigger_alt();
    // A door whose triggered switch names the door: the door's state call ends there.
    c_scene_object_logic_two_pos door;
    c_scene_object_logic_multi_switch back;
    back.target_objects[0] = &door;
    door.triggered_object = &back;
    // Passes by returning: the door tells the switch, which tells the door.
    door.trigger();
    door.update(logic_physics());
}

TEST(TileAudioLogic, SoundStartsWhileTicksAreLeftAndEndsAfter)
{
    using state = e_switched_sound_state;
    c_scene_object_logic_audio audio;
    audio.play_duration = 30;
    audio.audio_gain = 0.5f;
    audio.transform.set_translation({1.0, 2.0, 3.0});
    // An update before any trigger leaves the sound idle.
    audio.update(logic_physics());
    EXPECT_EQ(audio.sound.state, state::idle);

    audio.trigger();
    audio.update(logic_physics());
    EXPECT_EQ(audio.sound.state, state::start);
    EXPECT_EQ(audio.sound.position, (vx_vec3d{1.0, 2.0, 3.0}));
    // Volume slews toward the gain by at most 1 per tick, pitch toward 1.
    EXPECT_FLOAT_EQ(audio.sound.volume, 0.5f);
    EXPECT_FLOAT_EQ(audio.sound.pitch, 1.0f);
    std::vector<state> states;
    for (int i = 0; i < 40; ++i)
    {
        audio.update(logic_physics());
        states.push_back(audio.sound.state);
    }
    // Nothing enters the loop part on the server: start while ticks are left (29 of the 30 are
    // counted after the first update), then the end part, which stays.
    EXPECT_EQ(std::count(states.begin(), states.end(), state::start), 28);
    EXPECT_EQ(std::count(states.begin(), states.end(), state::end), 12);
    EXPECT_FLOAT_EQ(audio.sound.fader.get(), 0.0f);

    // A countdown of 1 is decreased to 0 and the sound is updated as off.
    audio.play_ticks = 1;
    // The loop above left the sound in its end part, so the start part is put back by hand; the
    // change to end must then come from this one update.
    audio.sound.state = state::start;
    audio.update(logic_physics());
    EXPECT_EQ(audio.play_ticks, 0u);
    EXPECT_EQ(audio.sound.state, state::end);

    // A duration of 0 never plays.
    c_scene_object_logic_audio silent;
    silent.trigger();
    silent.set_logic_state(1);
    for (int i = 0; i < 5; ++i)
    {
        silent.update(logic_physics());
        EXPECT_EQ(silent.sound.state, state::idle);
    }
}

TEST(TileAudioLogic, LoadSoundsTakesThreeNamesOnce)
{
    c_sound_bank bank;
    // Serves as an address to compare with; its value is not used.
    int context = 0;
    for (int round = 0; round < 2; ++round)
    {
        c_scene_object_logic_audio audio;
        audio.start_filename = "audio/bell_start.ogg";
        audio.loop_filename = "audio/bell_loop.ogg";
        audio.end_filename = "audio/bell_end.ogg";
        audio.range_inner = 10.0f;
        audio.audio_underwater_affected = true;
        audio.load_sounds(&bank, &context);
        // The second call and the second round name the same three files, and the bank still holds
        // three entries afterwards: names are shared between calls and between objects.
        audio.load_sounds(&bank, &context);
        EXPECT_EQ(audio.sound.loop_file, "audio/bell_loop.ogg");
        EXPECT_EQ(audio.sound.audio_binding, &context);
        EXPECT_FLOAT_EQ(audio.sound.inner_range, 10.0f);
        EXPECT_TRUE(audio.sound.underwater_affected);
    }
    EXPECT_EQ(bank.file_names.size(), 3u);
    // A name the bank refuses leaves the sound's name empty.
    c_scene_object_logic_audio odd;
    // This name climbs out of its directory. The bank takes no entry for it, so the count stays at
    // 3.
    odd.start_filename = "../secret.ogg";
    odd.load_sounds(&bank, nullptr);
    EXPECT_TRUE(odd.sound.start_file.is_empty());
    EXPECT_EQ(bank.file_names.size(), 3u);
}

TEST(TileLightLogic, FlickerDrawsRepeatFromTheSeed)
{
    // Builds a new fixture on each call, so the two runs share nothing but the seed, and equal
    // lists mean that the draws depend on that seed alone.
    auto run = []
    {
        light_fixture f;
        f.logic.random_state = 12;
        f.logic.is_on = false;
        f.logic.flicker_duration = 60;
        f.logic.trigger();
        std::vector<bool> seen;
        for (int i = 0; i < 60; ++i)
        {
            f.logic.update(logic_physics());
            seen.push_back(f.lamp.is_on);
        }
        return seen;
    };
    EXPECT_EQ(run(), run());
}

TEST(TileLightLogic, SwitchesTheFirstLightKindThatAnswers)
{
    c_scene_object_light_spot spot;
    c_scene_object_light_tube tube;
    c_scene_object_logic_light logic;
    logic.target_light = &spot;
    logic.apply_light_state(false);
    EXPECT_FALSE(spot.is_on);
    logic.target_light = &tube;
    logic.apply_light_state(false);
    EXPECT_FALSE(tube.is_on);
    // Another kind of object is left alone.
    c_scene_object plain;
    // The target may be any scene object, so the kind has to be found out before a light's state
    // is written. This call passes by returning.
    logic.target_light = &plain;
    logic.apply_light_state(true);
}

} // namespace
