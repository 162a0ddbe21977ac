// Live flares and glow sticks: the flare record follows the object and its state the record's,
// launched flares burn out on the times players see, and glow sticks fade in.
#include "effects_audio/effects/c_particle_manager.h"
#include "effects_audio/effects/flare_effect_store.h"
#include "engine/core/random.h"
#include "engine/physics/vx_physics_scene.h"
#include "world/objects/c_object_registry.h"
#include "world/objects/c_scene_object.h"
#include "world/objects/object_flare_effects.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

struct flare_rig
{
    // Burn times have a random share, so the generator is seeded to make each run draw the same
    // ones.
    flare_rig() { random_seed(11); }

    // Makes a record live by hand: it gets a scene object at its own transform, with the previous
    // transform equal to it so that the object starts without movement, and is then registered as
    // live.
    c_object_record& spawn(e_dynamic_object_type type)
    {
        vx_mat4d at;
        at.set_translation({100.0, 20.0, -50.0});
        c_object_record& record = registry.create_object_record(at, type);
        record.live_object = vx_make_owned<c_scene_object>();
        record.live_object->transform = at;
        record.live_object->transform_previous = at;
        registry.add_live(record);
        return record;
    }

    // Each round updates the one record, then sweeps the store and advances the particles. Without
    // a live object the update is left out but the sweep still runs, which is how the unloading
    // test gets rid of a flare record.
    void tick(c_object_record& record, int ticks)
    {
        const object_flare_context context{store, particles, physics};
        for (int i = 0; i < ticks; ++i)
        {
            if (record.live_object)
                object_flare_effects_tick(record, context, {0.5f, 0.0f, 0.0f});
            store.sweep();
            particles.tick({});
        }
    }

    c_particle_manager particles;
    flare_effect_store store;
    vx_physics_scene physics;
    c_object_registry registry;
};

TEST(ObjectFlareEffects, LaunchedFlaresBurnOutOnTime)
{
    flare_rig rig;
    c_object_record& a = rig.spawn(dynamic_object_type_flare_parachute);
    a.flare_smoke = false;
    a.flare_parachute = false;
    c_object_record& b = rig.spawn(dynamic_object_type_flare_parachute);
    b.flare_smoke = true;
    b.flare_parachute = true;
    struct step
    {
        int seconds;
        std::int32_t a_state;
        bool a_removed;
        std::int32_t b_state;
        bool b_removed;
    };
    // The times sit between the possible changes. Flare a burns 36 to 43.2 s, so it is still in
    // state 3 at 30 s and in its afterglow, state 4, at 50. Flare b takes 2 to 2.4 s to ignite and
    // burns 60 to 72 s, so it has burnt out by 74.4 s and, after 30 s of afterglow, is gone by
    // 104.4 s, before the check at 110.
    const step steps[] = {
        {30, 3, false, 3, false},
        {50, 4, false, 3, false},
        {80, 5, true, 4, false},
        {110, 5, true, 5, true},
    };
    int elapsed = 0;
    for (const step& s : steps)
    {
        SCOPED_TRACE(s.seconds);
        // The counter runs on from step to step, so the seconds of a step are counted from the
        // launch, at 60 ticks a second.
        for (; elapsed < s.seconds * 60; ++elapsed)
        {
            for (c_object_record* record : {&a, &b})
            {
                // A removed record gets no more ticks but keeps its live object, which the checks
                // after the loop still read.
                if (!record->is_removed)
                    rig.tick(*record, 1);
            }
        }
        EXPECT_EQ(a.flare_state, s.a_state);
        EXPECT_EQ(a.is_removed, s.a_removed);
        EXPECT_EQ(b.flare_state, s.b_state);
        EXPECT_EQ(b.is_removed, s.b_removed);
    }
    ASSERT_TRUE(a.live_object->flare);
    EXPECT_EQ(a.live_object->flare->position, (vx_vec3d{100.0, 20.0, -50.0}));
    EXPECT_FALSE(a.live_object->flare->smoke);
    EXPECT_TRUE(b.live_object->flare->parachute);
}

TEST(ObjectFlareEffects, LaunchedFlaresBurnAFifth)
{
    // The record's flags as set, then the flare record they give; burn times are 300 s with
    // smoke and 180 without, up to a fifth longer, and a fifth of that for a launched flare.
    struct row
    {
        e_dynamic_object_type type;
        bool smoke;
        bool parachute;
        bool infrared;
        object_flare_flags made;
        float least_burn;
    };
    // A hand flare smokes and drops the other flags, and burns the full time. The launched types
    // keep their three flags and burn a fifth: 300 / 5 = 60 s with smoke, 180 / 5 = 36 s without.
    const row rows[] = {
        {dynamic_object_type_hand_flare, false, true, true, {true, false, false, false}, 300.0f},
        {dynamic_object_type_flare_parachute, true, true, true, {true, true, true, true}, 60.0f},
        {dynamic_object_type_flare_parachute, false, false, false, {false, false, false, true}, 36.0f},
        {dynamic_object_type_flare_signal, true, true, false, {true, true, false, true}, 60.0f},
        {dynamic_object_type_flare_signal, false, false, true, {false, false, true, true}, 36.0f},
    };
    flare_rig rig;
    for (const row& r : rows)
    {
        SCOPED_TRACE(testing::Message() << "type " << r.type << " smoke " << r.smoke);
        c_object_record& record = rig.spawn(r.type);
        record.flare_smoke = r.smoke;
        record.flare_parachute = r.parachute;
        record.flare_infrared = r.infrared;
        const object_flare_flags flags = object_flare_flags_of(record);
        EXPECT_EQ(flags.smoke, r.made.smoke);
        EXPECT_EQ(flags.parachute, r.made.parachute);
        EXPECT_EQ(flags.infrared, r.made.infrared);
        EXPECT_EQ(flags.short_burning, r.made.short_burning);
        rig.tick(record, 1);
        ASSERT_TRUE(record.live_object->flare);
        const flare_record& flare = *record.live_object->flare;
        EXPECT_EQ(flare.smoke, r.made.smoke);
        EXPECT_EQ(flare.parachute, r.made.parachute);
        EXPECT_EQ(flare.infrared, r.made.infrared);
        EXPECT_GE(flare.burn_time, r.least_burn);
        EXPECT_LE(flare.burn_time, r.least_burn * 1.2f + 1e-3f);
    }
}

TEST(ObjectFlareEffects, AHandFlareSmokesAndAStoredStateCarriesOn)
{
    flare_rig rig;
    c_object_record& hand = rig.spawn(dynamic_object_type_hand_flare);
    // Both flags are set against what a hand flare does, so passing them on unchanged would fail.
    hand.flare_smoke = false;
    hand.flare_parachute = true;
    hand.flare_state = 3;
    rig.tick(hand, 10);
    ASSERT_TRUE(hand.live_object->flare);
    const flare_record& flare = *hand.live_object->flare;
    EXPECT_TRUE(flare.smoke) << "a hand flare always smokes";
    EXPECT_FALSE(flare.parachute);
    EXPECT_GE(flare.burn_time, 299.0f) << "and is not launched";
    ASSERT_FALSE(rig.particles.flare_effects.at(0)->particles.empty());
    EXPECT_EQ(hand.flare_state, 3);
    // The object unloads: its record goes at the next sweep and its effect dies out.
    ASSERT_EQ(rig.particles.flare_effects.size(), 1u);
    hand.live_object.reset(nullptr);
    rig.tick(hand, 1);
    EXPECT_TRUE(rig.store.flare_records.empty());
    EXPECT_FALSE(rig.particles.flare_effects.at(0)->active);
    // Spawned again, it burns on from the state the record kept.
    hand.live_object = vx_make_owned<c_scene_object>();
    // The new object has no flare yet, so this tick makes one, and it must start from state 3
    // instead of from the beginning.
    rig.tick(hand, 1);
    EXPECT_EQ(hand.live_object->flare->state, 3u);
}

TEST(ObjectFlareEffects, GlowSticksFadeInAndOtherObjectsGetNothing)
{
    flare_rig rig;
    c_object_record& glow = rig.spawn(dynamic_object_type_glow_stick);
    glow.flare_color = {255, 0, 0, 255};
    c_object_record& crate = rig.spawn(dynamic_object_type_crate);
    rig.tick(glow, 100);
    rig.tick(crate, 10);
    ASSERT_TRUE(glow.live_object->glow);
    // 100 ticks give 0.5, a step of 1/200 a tick. The crate's 10 ticks also swept the store and
    // advanced the particles, yet must not move the fade.
    EXPECT_NEAR(glow.live_object->glow->fade, 0.5f, 1e-4f);
    EXPECT_EQ(glow.live_object->glow->bright_colour, (vx_vec3{1.0f, 0.0f, 0.0f}));
    rig.tick(glow, 200);
    // At that rate 300 ticks would give 1.5, so this shows that the fade stops at 1.
    EXPECT_EQ(glow.live_object->glow->fade, 1.0f);
    EXPECT_FALSE(crate.live_object->flare);
    EXPECT_FALSE(crate.live_object->glow);
    EXPECT_EQ(rig.store.flare_records.size(), 0u);
    EXPECT_EQ(rig.store.glow_records.size(), 1u);
}

// Each flare type from its launch to its removal: ignition (0.2 s for the hand flare, 2 s for a
// launched flare under a parachute), burn (300 s with smoke, a fifth of it for the launched 62 and
// 63), each up to a fifth longer at random, then 30 s of afterglow. Several flares of each type,
// so that the random shares spread.
TEST(ObjectFlareEffects, EachTypeEndsWithinItsBurnAndAfterglow)
{
    struct row
    {
        e_dynamic_object_type type;
        double ignition;
        double burn;
    };
    const row rows[] = {
        {dynamic_object_type_hand_flare, 0.2, 300.0},
        {dynamic_object_type_flare_parachute, 2.0, 60.0},
        {dynamic_object_type_flare_signal, 2.0, 60.0},
    };
    constexpr int flares_per_type = 4;
    constexpr double afterglow = 30.0;
    flare_rig rig;
    struct flight
    {
        const row* kind;
        c_object_record* record;
        // Tick of removal, or -1 while the flare is still going.
        int ended_at = -1;
    };
    std::vector<flight> flights;
    for (const row& r : rows)
    {
        for (int i = 0; i < flares_per_type; ++i)
        {
            c_object_record& record = rig.spawn(r.type);
            record.flare_smoke = true;
            record.flare_parachute = true;
            // Pointers to the earlier records are kept while more are created, so the registry
            // must not move a record once it exists.
            flights.push_back({&r, &record});
        }
    }
    const object_flare_context context{rig.store, rig.particles, rig.physics};
    // The longest possible flare is a hand flare at (0.2 + 300) * 1.2 + 30 = 390.24 s. The loop
    // runs for 399.8 s, about 23,988 ticks, so a flare still going after it is truly late.
    const int last_tick = static_cast<int>((360.0 + 4.8 + afterglow + 5.0) * 60.0);
    for (int t = 1; t <= last_tick; ++t)
    {
        for (flight& f : flights)
        {
            if (f.ended_at >= 0)
                continue;
            object_flare_effects_tick(*f.record, context, {0.5f, 0.0f, 0.0f});
            if (f.record->is_removed)
                f.ended_at = t;
        }
        // One sweep and one particle step serve all flares of a tick, unlike the rig's own tick,
        // which does both for the single record it is given.
        rig.store.sweep();
        rig.particles.tick({});
    }
    for (const flight& f : flights)
    {
        SCOPED_TRACE(testing::Message() << "type " << f.kind->type);
        ASSERT_GE(f.ended_at, 0) << "never ended";
        const double seconds = f.ended_at / 60.0;
        // The window is 92 to 104.4 s for a launched flare and 330.2 to 390.24 s for a hand flare;
        // the tenth of a second allows six ticks either way.
        const double least = f.kind->ignition + f.kind->burn + afterglow;
        EXPECT_GE(seconds, least - 0.1);
        EXPECT_LE(seconds, (f.kind->ignition + f.kind->burn) * 1.2 + afterglow + 0.1);
    }
}

} // namespace
