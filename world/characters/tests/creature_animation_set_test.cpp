// The creature animation set: binding by name, the choice of slot, the cross-fade, the time steps
// (checked before the modulo) and the hand-over of "sit" to "sit_idle".

#include "world/characters/creature_animation_set.h"
#include "world/characters/tests/clip_mesh.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace
{

using set_t = c_creature_animation_set;

// The defaults describe a creature standing still on dry ground, so a test names only what
// differs. Designated initialisers must follow the order of these fields.
struct creature_situation
{
    float speed = 0.0f;
    float submersion = 0.0f;
    bool carried = false;
    bool happy = false;
    bool lying = false;
    bool seated = false;
    bool on_ground = true;
};

// Puts the named fields into the long positional call, where five bools stand side by side and a
// swapped pair would still compile.
void update(c_creature_animation_set& set, const creature_situation& s, float walk_rate = 1.0f,
            float run_rate = 1.0f)
{
    creature_animation_set_update(set, s.speed, s.submersion, walk_rate, run_rate, s.carried, s.happy,
                                  s.lying, s.seated, s.on_ground);
}

// A mesh and a set bound to it, fresh for each test or case so that no slot times or fades carry
// over.
struct creature_rig
{
    creature_rig()
    {
        // The order fixes the clip indices the tests expect. "walk" comes three times in different
        // case, at 1, 4 and 5, to show which one wins.
        build_clip_mesh(mesh, {"IDLE", "Walk", "run", "idle ", "walk", "WALK", "sit", "sit_idle", "swim"});
        creature_animation_set_bind(set, mesh);
    }
    c_skinned_mesh_instance mesh;
    c_creature_animation_set set;
};

TEST(CreatureAnimationSet, BindingFindsTheFirstClipOfEachNameWithAToZFolded)
{
    creature_rig rig;
    ASSERT_EQ(rig.set.slots.size(), 12u);
    // Walk binds to 1, the first of its three spellings; an exact match would have given 4. Names
    // the mesh lacks, such as "jump_idle" or "picked_up", get 0.
    const std::int32_t clips[12] = {0, 1, 2, 0, 6, 0, 0, 7, 0, 8, 0, 0};
    const char* const names[12] = {"idle",      "walk",    "run",         "jump_idle",
                                   "sit",       "laydown", "laydown_sit", "sit_idle",
                                   "swim_idle", "swim",    "picked_up",   "idle_happy"};
    for (std::uint32_t i = 0; i < 12; ++i)
    {
        const c_creature_animation_slot& slot = *rig.set.slots.at(i);
        EXPECT_EQ(slot.clip, clips[i]) << i;
        EXPECT_EQ(slot.name.view(), std::string_view(names[i]));
        EXPECT_EQ(slot.rate, 15.0f);
        EXPECT_EQ(slot.end_time, 65535);
        // Only "sit", slot 4, has a follow-on, and it points at the set's own slot 7, "sit_idle".
        EXPECT_EQ(slot.follow_on, i == 4 ? rig.set.slots.at(7).get() : nullptr) << i;
    }

    // A second bind replaces the slots and links the new ones; a mesh without clips binds 0.
    rig.set.slots.at(7)->time = 999;
    c_skinned_mesh_instance empty;
    creature_animation_set_bind(rig.set, empty);
    EXPECT_EQ(rig.set.slots.at(7)->time, 0);
    // The link has to lead to the new slot 7; one kept from the first bind would point at a slot
    // that has been replaced.
    EXPECT_EQ(rig.set.slots.at(4)->follow_on, rig.set.slots.at(7).get());
    for (std::uint32_t i = 0; i < 12; ++i)
        EXPECT_EQ(rig.set.slots.at(i)->clip, 0);
    // The slots say clip 0, but this mesh has no clip at that index, so the pose gives null for
    // both.
    const creature_animation_pose pose = creature_animation_set_pose(rig.set, empty);
    EXPECT_EQ(pose.current_clip, nullptr);
    EXPECT_EQ(pose.previous_clip, nullptr);
}

TEST(CreatureAnimationSet, TheSituationPicksTheSlot)
{
    struct pick_case
    {
        const char* name;
        creature_situation situation;
        // Written to both current and previous. A case that keeps its slot leaves previous alone
        // and one that switches moves the old current there, so the same check on previous fits
        // both.
        std::int32_t start;
        std::int32_t picked;
    };
    // The rows fix the limits and the order of precedence. Walking starts at 0.01 itself going
    // forwards, but backwards only beyond -0.01, and running starts at 0.5. Swimming needs more
    // than 0.25 submersion. Carried wins over happy and water, happy and lying each win over
    // seated, and being in the air wins over running. A seated creature already in "sit" or
    // "sit_idle" stays there; from another slot it starts with "sit".
    const pick_case cases[] = {
        {"0.01 on the ground walks", {.speed = 0.01f}, set_t::idle, set_t::walk},
        {"-0.01 on the ground idles", {.speed = -0.01f}, set_t::walk, set_t::idle},
        {"0.5 runs", {.speed = 0.5f}, set_t::idle, set_t::run},
        {"just under 0.5 walks", {.speed = 0.4999f}, set_t::idle, set_t::walk},
        {"backwards walks", {.speed = -0.0101f}, set_t::idle, set_t::walk},
        {"carried, even in water",
         {.speed = 1.0f, .submersion = 1.0f, .carried = true, .happy = true},
         set_t::idle,
         set_t::picked_up},
        {"happy in a seat", {.happy = true, .seated = true}, set_t::sit_idle, set_t::idle_happy},
        {"lying", {.lying = true, .seated = true}, set_t::idle, set_t::laydown},
        {"seated", {.seated = true}, set_t::idle, set_t::sit},
        {"seated keeps sit_idle", {.seated = true}, set_t::sit_idle, set_t::sit_idle},
        {"seated keeps sit", {.seated = true}, set_t::sit, set_t::sit},
        {"leaving the seat idles", {}, set_t::sit_idle, set_t::idle},
        {"swimming still", {.speed = 0.0099f, .submersion = 0.3f}, set_t::idle, set_t::swim_idle},
        {"swimming", {.speed = 0.01f, .submersion = 0.3f}, set_t::idle, set_t::swim},
        {"0.25 deep is not swimming", {.submersion = 0.25f}, set_t::walk, set_t::idle},
        {"in the air", {.speed = 3.0f, .on_ground = false}, set_t::idle, set_t::jump_idle},
        {"a current index outside the slots", {}, 40, set_t::idle},
    };
    for (const pick_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        creature_rig rig;
        rig.set.current = c.start;
        rig.set.previous = c.start;
        update(rig.set, c.situation);
        EXPECT_EQ(rig.set.current, c.picked);
        EXPECT_EQ(rig.set.previous, c.start);
    }

    // "laydown_sit" is never shown, whatever the inputs.
    creature_rig rig;
    // Six bits give the 64 combinations of water and the five flags, each tried with six speeds
    // around the limits. The rig is shared, so each update also starts from the slot the one
    // before it picked.
    for (int bits = 0; bits < 64; ++bits)
    {
        for (const float speed : {-1.0f, -0.01f, 0.0f, 0.01f, 0.5f, 2.0f})
        {
            creature_situation s;
            s.speed = speed;
            s.submersion = (bits & 1) != 0 ? 1.0f : 0.0f;
            s.carried = (bits & 2) != 0;
            s.happy = (bits & 4) != 0;
            s.lying = (bits & 8) != 0;
            s.seated = (bits & 16) != 0;
            s.on_ground = (bits & 32) != 0;
            update(rig.set, s);
            EXPECT_NE(rig.set.current, set_t::laydown_sit);
        }
    }
}

// The update first moves the fade on by 1/30, from 0.4 - 1/30 to 0.4, and then the switch turns it
// into 1 - 0.4 = 0.6. What was fading out thus keeps its weight when it becomes the one fading in.
TEST(CreatureAnimationSet, ASwitchMidFadeTurnsTheFadeRound)
{
    creature_rig rig;
    rig.set.blend = 0.4f - 1.0f / 30.0f;
    update(rig.set, {.speed = 1.0f});
    EXPECT_EQ(rig.set.current, set_t::run);
    EXPECT_NEAR(rig.set.blend, 0.6f, 1e-6f);
    // A finished fade restarts from 0; no switch only moves it on.
    rig.set.blend = 1.0f;
    update(rig.set, {});
    EXPECT_EQ(rig.set.blend, 0.0f);
    update(rig.set, {});
    EXPECT_NEAR(rig.set.blend, 1.0f / 30.0f, 1e-7f);
}

// The step is 1500 times the walk rate times the speed: 1500 * 6 * -0.1 = -900. From 0 that wraps
// to 65536 - 900 = 64636, and the second update gives 63736.
TEST(CreatureAnimationSet, WalkingBackwardsRunsTheWalkDownAndWraps)
{
    creature_rig rig;
    update(rig.set, {.speed = -0.1f}, 6.0f);
    EXPECT_EQ(rig.set.current, set_t::walk);
    EXPECT_EQ(rig.set.slots.at(set_t::walk)->time, 64636);
    update(rig.set, {.speed = -0.1f}, 6.0f);
    EXPECT_EQ(rig.set.slots.at(set_t::walk)->time, 63736);
    // The idle it left fades out at its own pace.
    EXPECT_EQ(rig.set.previous, set_t::idle);
    // Two updates of 1500 each, untouched by the walk's rate or direction.
    EXPECT_EQ(rig.set.slots.at(set_t::idle)->time, 3000);
}

TEST(CreatureAnimationSet, TheStepIsCheckedBeforeTheModulo)
{
    struct step_case
    {
        float speed;
        float run_rate;
        std::int32_t slot;
        std::uint16_t time;
    };
    constexpr float infinity = std::numeric_limits<float>::infinity();
    // Each case takes one step from time 0. NaN fails every comparison, so it picks run and yet
    // moves nothing. Steps too large for the range end at the limit on their side, 65535 forwards
    // and 0 backwards. The last two rows check fractions: a step of -0.5 stays at 0 instead of
    // wrapping, and 65535.9 is cut to 65535.
    const step_case cases[] = {
        {std::numeric_limits<float>::quiet_NaN(), 1.0f, set_t::run, 0},
        {infinity, 1.0f, set_t::run, 65535},
        {-infinity, 1.0f, set_t::walk, 0},
        {1e30f, 1.0f, set_t::run, 65535},
        {-1e30f, 1.0f, set_t::walk, 0},
        {-0.5f, 1.0f / 1500.0f, set_t::walk, 0},
        {1.0f, 65535.9f / 1500.0f, set_t::run, 65535},
    };
    for (const step_case& c : cases)
    {
        creature_rig rig;
        // The walk rate follows the run rate here, so the backward cases step alike.
        update(rig.set, {.speed = c.speed}, c.run_rate, c.run_rate);
        EXPECT_EQ(rig.set.current, c.slot) << c.speed;
        EXPECT_EQ(rig.set.slots.at(static_cast<std::uint32_t>(c.slot))->time, c.time) << c.speed;
    }
}

TEST(CreatureAnimationSet, SittingHandsOverToSitIdleOnTheFortyFourthUpdate)
{
    creature_rig rig;
    c_creature_animation_set& set = rig.set;
    set.current = 0;
    set.previous = 0;
    // At 1/30 an update the fade is over after 30, so 44 updates leave it at 1 and the switch to
    // "sit" below starts from 0. The idle has wrapped once by then: 66000 - 65536 = 464.
    for (int tick = 1; tick <= 44; ++tick)
        update(set, {});
    EXPECT_EQ(set.current, set_t::idle);
    EXPECT_EQ(set.slots.at(set_t::idle)->time, 44 * 1500 - 65536);
    EXPECT_EQ(set.blend, 1.0f);

    update(set, {.seated = true});
    EXPECT_EQ(set.current, set_t::sit);
    EXPECT_EQ(set.blend, 0.0f);
    // Counting starts at 2 because the update that switched to "sit" already moved it by 1500.
    // After the 43rd it is at 64500, still short of the end; one more step would reach 66000,
    // which triggers the hand-over.
    for (int tick = 2; tick <= 43; ++tick)
    {
        update(set, {.seated = true});
        ASSERT_EQ(set.current, set_t::sit) << tick;
    }
    EXPECT_EQ(set.slots.at(set_t::sit)->time, 43 * 1500);
    update(set, {.seated = true});
    EXPECT_EQ(set.current, set_t::sit_idle);
    EXPECT_EQ(set.previous, set_t::sit);
    EXPECT_EQ(set.blend, 0.0f);
    // The slot that takes over moves in the same update that picks it.
    EXPECT_EQ(set.slots.at(set_t::sit_idle)->time, 1500);
    // The sit fading out wraps and holds its last frame.
    EXPECT_EQ(set.slots.at(set_t::sit)->time, 65535);
    // A hundred more steps carry "sit_idle" past its end twice. It has no follow-on, so it loops
    // and stays current.
    for (int tick = 0; tick < 100; ++tick)
        update(set, {.seated = true});
    EXPECT_EQ(set.current, set_t::sit_idle);

    const creature_animation_pose pose = creature_animation_set_pose(set, rig.mesh);
    // 7 and 6 are the places of "sit_idle" and "sit" in the rig's mesh. The previous clip is still
    // given when the fade is complete.
    EXPECT_EQ(pose.current_clip, rig.mesh.animation_at(7));
    EXPECT_EQ(pose.previous_clip, rig.mesh.animation_at(6));
    EXPECT_EQ(pose.current_time, set.slots.at(set_t::sit_idle)->time);
    EXPECT_EQ(pose.blend, 1.0f);
    // A clip position past the mesh's clips gives no clip.
    set.slots.at(set_t::sit_idle)->clip = 99;
    EXPECT_EQ(creature_animation_set_pose(set, rig.mesh).current_clip, nullptr);
}

TEST(CreatureAnimationSet, AnUnboundSetPicksButAdvancesNothing)
{
    c_creature_animation_set set;
    c_skinned_mesh_instance mesh;
    update(set, {.speed = 1.0f});
    EXPECT_EQ(set.current, set_t::run);
    update(set, {.seated = true});
    // Without slots no time passes, so "sit" never reaches its end and is not handed over,
    // although 51 seated updates are more than the 44 a bound set needs.
    for (int i = 0; i < 50; ++i)
        update(set, {.seated = true});
    EXPECT_EQ(set.current, set_t::sit);
    set.current = -3;
    set.previous = 99;
    update(set, {.carried = true});
    EXPECT_EQ(set.current, set_t::picked_up);
    const creature_animation_pose pose = creature_animation_set_pose(set, mesh);
    EXPECT_EQ(pose.current_clip, nullptr);
    EXPECT_EQ(pose.previous_clip, nullptr);

    // Bound, indices outside the slots are skipped.
    creature_rig rig;
    // 12 is one past the last slot and -1 one before the first, the nearest indices that must not
    // be used to reach a slot.
    rig.set.current = 12;
    rig.set.previous = -1;
    creature_animation_set_update(rig.set, 0.0f, 0.0f, 1.0f, 1.0f, false, false, false, true, true);
    EXPECT_EQ(rig.set.current, set_t::sit);
}

} // namespace
