// Flare records that ignite, burn, dim and go out with wind and damping on their bodies; glow
// records; the store's sweep.
#include "effects_audio/effects/c_particle_manager.h"
#include "effects_audio/effects/flare_effect_store.h"
#include "engine/core/random.h"
#include "engine/physics/tests/physics_test_util.h"
#include "engine/physics/vx_physics_commands_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{

constexpr vx_color flare_red{255, 0, 0, 255};

// Gives each test a scene with one box as the flare's body. The store is declared after the
// manager and so destroyed before it: records go while the manager whose list holds their effects
// still stands.
class FlareRecords : public PhysicsSceneFixture
{
protected:
    void SetUp() override
    {
        PhysicsSceneFixture::SetUp();
        // A fixed seed makes the drawn burn and ignition times the same on every run.
        random_seed(3);
        body = scene.create_box({0, 50, 0}, {0.1f, 0.1f, 0.1f}, 1.0f, 0, 0, false, false);
        // Runs the box's queued creation, so that it isn't still waiting when a test starts.
        scene.execute_events();
    }

    // The caller's handle is a share beside the store's own, and the record lives at least as long
    // as the handle. The state is signed because a saved one may be negative.
    vx_shared_ptr<flare_record> make(std::int32_t state, bool smoke, bool parachute, bool launched)
    {
        vx_shared_ptr<flare_record> handle;
        flare_record_create(store, handle, manager, {0, 50, 0}, flare_red, state, smoke, parachute, false,
                            launched);
        return handle;
    }

    // The commands one tick queues, by kind.
    struct queued
    {
        std::vector<vx_vec3> impulses;
        std::vector<float> dampings;
        std::uint32_t wakes = 0;
    };
    queued tick_once(const vx_shared_ptr<flare_record>& handle, const vx_vec3& wind)
    {
        // Empties the queue first, so that what is read below comes from this tick alone. The
        // tick's own commands are read but not run here.
        scene.execute_events();
        flare_record_tick(handle, scene, body, wind);
        queued out;
        for (std::uint32_t i = 0; i < scene.events().size(); ++i)
        {
            const vx_physics_event* event = scene.events().at(i);
            if (const auto* impulse = dynamic_cast<const vx_physics_scene::event_set_impulse*>(event))
            {
                // Pushes act at the body's centre and don't wake it; waking is a command of its
                // own, counted below.
                EXPECT_EQ(impulse->point, (vx_vec3{0, 0, 0}));
                EXPECT_FALSE(impulse->activate);
                out.impulses.push_back(impulse->force);
            }
            else if (dynamic_cast<const vx_physics_scene::event_set_damping*>(event) != nullptr)
            {
                // Reads the body, not the event, and only after the whole tick: with two dampings
                // both entries hold the last value set. Only their number and the final value tell
                // anything.
                out.dampings.push_back(body->linear_damping);
            }
            else if (dynamic_cast<const vx_physics_scene::event_set_active*>(event) != nullptr)
            {
                ++out.wakes;
            }
        }
        return out;
    }

    c_particle_manager manager;
    flare_effect_store store;
    vx_physics_scene_object_box* body = nullptr;
};

// Each upper bound is 1.2 times its lower one, as in 300 to 360 or 0.2 to 0.24.
TEST_F(FlareRecords, BurnAndIgnitionRanges)
{
    struct range_case
    {
        const char* name;
        bool smoke;
        bool parachute;
        bool launched;
        float burn_low;
        float burn_high;
        float ignition_low;
        float ignition_high;
    };
    // A parachute lengthens ignition, from 0.2 to 2 when launched, but leaves the burn time of a
    // launched smoke flare at 60.
    const range_case cases[] = {
        {"smoke", true, false, false, 300.0f, 360.0f, 0.2f, 0.24f},
        {"launched with smoke", true, false, true, 60.0f, 72.0f, 0.2f, 0.24f},
        {"launched without smoke", false, false, true, 36.0f, 43.2f, 0.2f, 0.24f},
        {"launched parachute", true, true, true, 60.0f, 72.0f, 2.0f, 2.4f},
        {"parachute", false, true, false, 180.0f, 216.0f, 4.0f, 4.8f},
    };
    for (const range_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        float burn_min = 1e9f;
        float burn_max = 0.0f;
        float ignition_min = 1e9f;
        float ignition_max = 0.0f;
        // With even draws, the chance that 300 of them all miss the lowest tenth of the range is
        // 0.9^300, about 2 in 10^14, so the spread checks below don't fail by bad luck.
        for (int i = 0; i < 300; ++i)
        {
            const vx_shared_ptr<flare_record> handle = make(2, c.smoke, c.parachute, c.launched);
            burn_min = std::min(burn_min, handle->burn_time);
            burn_max = std::max(burn_max, handle->burn_time);
            ignition_min = std::min(ignition_min, handle->ignition_time);
            ignition_max = std::max(ignition_max, handle->ignition_time);
            EXPECT_EQ(handle->afterglow_time, 30.0f);
        }
        EXPECT_GE(burn_min, c.burn_low);
        // The small factor leaves room for float rounding at the very top of the range.
        EXPECT_LE(burn_max, c.burn_high * 1.0001f);
        EXPECT_LT(burn_min, c.burn_low + (c.burn_high - c.burn_low) * 0.1f) << "the draws spread";
        EXPECT_GT(burn_max, c.burn_high - (c.burn_high - c.burn_low) * 0.1f);
        EXPECT_GE(ignition_min, c.ignition_low);
        EXPECT_LE(ignition_max, c.ignition_high * 1.0001f);
    }
}

TEST_F(FlareRecords, StatesFollowTheTimers)
{
    {
        SCOPED_TRACE("a saved state outside 1..5 starts at 2");
        EXPECT_EQ(make(7, true, false, false)->state, 2u);
        EXPECT_EQ(make(0, true, false, false)->state, 2u);
        EXPECT_EQ(make(-1, true, false, false)->state, 2u);
        EXPECT_EQ(make(4, true, false, false)->state, 4u);
    }
    {
        SCOPED_TRACE("state 1 waits");
        const vx_shared_ptr<flare_record> waiting = make(1, false, false, true);
        for (int i = 0; i < 100; ++i)
            flare_record_tick(waiting, scene, body, {});
        EXPECT_EQ(waiting->state, 1u);
        // Waiting, the record hasn't even made its effect; code that reads the holder must allow
        // for null in this state.
        EXPECT_EQ(waiting->holder.effect, nullptr);
    }
    const vx_shared_ptr<flare_record> flare = make(2, false, false, true);
    // Replaces the drawn times with known ones, so that the number of ticks can be worked out. The
    // afterglow keeps its fixed 30 s.
    flare->ignition_time = 0.1f;
    flare->burn_time = 3.0f;
    // Each state ends on the first whole tick past its time: 0.1 / 0.01666 = 6.002 takes 7 ticks,
    // 3 / 0.01666 = 180.07 takes 181 and 30 / 0.01666 = 1800.7 takes 1801, so 1989 in all.
    int ticks = 0;
    std::vector<float> burning_intensities;
    while (flare->state != flare_state_finished && ticks < 10000)
    {
        // Read before the tick, which may itself move the flare on: the intensity seen afterwards
        // was set by the state the tick began in.
        const std::uint32_t before = flare->state;
        flare_record_tick(flare, scene, body, {});
        ++ticks;
        if (before == flare_state_burning)
            burning_intensities.push_back(flare->holder.effect->intensity);
        if (before == flare_state_igniting)
        {
            EXPECT_EQ(flare->holder.effect->intensity, 0.01f);
            EXPECT_FALSE(flare->holder.effect->smoke_mode);
        }
    }
    EXPECT_EQ(flare->state, flare_state_finished);
    // 0.1 s, 3 s and 30 s at 0.01666 a tick.
    EXPECT_NEAR(ticks, 7 + 181 + 1801, 3);
    // Also guards the index n - 60 below.
    ASSERT_GE(burning_intensities.size(), 180u);
    EXPECT_EQ(burning_intensities.front(), 1.0f);
    // The last 2 s dim linearly from 1 to 0.
    const std::size_t n = burning_intensities.size();
    // About 60 ticks before the end, 60 x 0.01666 = 1 s of burning is left, half of the 2 s of
    // dimming, hence 0.5.
    EXPECT_NEAR(burning_intensities[n - 60], 0.5f, 0.02f);
    EXPECT_LT(burning_intensities.back(), 0.02f);
    for (std::size_t i = 1; i < n; ++i)
        ASSERT_LE(burning_intensities[i], burning_intensities[i - 1]);
    EXPECT_FALSE(flare->holder.effect->active) << "burnt out: the manager may let the effect go";
}

TEST_F(FlareRecords, WindAndDampingOnTheBody)
{
    const vx_vec3 wind{1.0f, 0.0f, 2.0f};
    {
        SCOPED_TRACE("a parachute flare: two dampings and two pushes per burning tick");
        // The flare's own push is wind x 0.2 = (0.2, 0, 0.4) and comes first; the parachute adds
        // wind x 5 = (5, 0, 10). The parachute's damping must be set last, or the body would keep
        // the flare's 0.2.
        const vx_shared_ptr<flare_record> flare = make(3, true, true, true);
        // The second round shows that both are set again on every burning tick, not just on the
        // first.
        for (int i = 0; i < 2; ++i)
        {
            const queued q = tick_once(flare, wind);
            ASSERT_EQ(q.impulses.size(), 2u);
            EXPECT_EQ(q.impulses[0], wind * 0.2f);
            EXPECT_EQ(q.impulses[1], wind * 5.0f);
            EXPECT_EQ(q.dampings.size(), 2u);
            EXPECT_FLOAT_EQ(body->linear_damping, 0.98f) << "the damping that stays";
            EXPECT_EQ(q.wakes, 1u);
        }
    }
    {
        SCOPED_TRACE("igniting: one push, the flare's damping");
        // The parachute flag is on here too, yet it has no effect on the body until the flare
        // burns.
        const vx_shared_ptr<flare_record> flare = make(2, true, true, true);
        const queued q = tick_once(flare, wind);
        ASSERT_EQ(q.impulses.size(), 1u);
        EXPECT_FLOAT_EQ(body->linear_damping, 0.2f);
    }
    {
        SCOPED_TRACE("burnt out, or calm: no push");
        const vx_shared_ptr<flare_record> flare = make(4, true, true, true);
        EXPECT_TRUE(tick_once(flare, wind).impulses.empty());
        const vx_shared_ptr<flare_record> calm = make(3, true, false, true);
        // Zero wind queues no push at all, but a burning flare still wakes its body once.
        const queued q = tick_once(calm, {});
        EXPECT_TRUE(q.impulses.empty());
        EXPECT_EQ(q.wakes, 1u);
    }
    {
        SCOPED_TRACE("without a body nothing is queued");
        // Clears the queue left by the part above, so that the count of 0 is about this tick only.
        scene.execute_events();
        const vx_shared_ptr<flare_record> flare = make(3, true, true, true);
        flare_record_tick(flare, scene, nullptr, wind);
        EXPECT_EQ(scene.events().size(), 0u);
        EXPECT_NE(flare->holder.effect, nullptr) << "it burns all the same";
    }
}

// Release happens on the first tick that begins in the burning state, not on the one that switches
// to it, whether the flare ignites first or is created burning.
TEST_F(FlareRecords, AttachmentsAreReleasedOnceOnTheFirstBurningTick)
{
    for (const std::int32_t start : {2, 3})
    {
        SCOPED_TRACE(start);
        const vx_shared_ptr<flare_record> flare = make(start, true, false, false);
        flare->ignition_time = 0.05f;
        const vx_shared_ptr<flare_attachment> sound = vx_make_shared<flare_attachment>();
        // One object fills both slots, so its count tells whether both let go: 3 is the local
        // handle and two slots, 1 the local handle alone.
        flare->first_attachment = sound;
        flare->second_attachment = sound;
        EXPECT_EQ(sound.count(), 3u);
        // Runs only for the start at 2; a flare made in state 3 is burning already and goes
        // straight to the tick below.
        while (flare->state != flare_state_burning)
        {
            flare_record_tick(flare, scene, body, {});
            EXPECT_EQ(sound.count(), 3u);
        }
        flare_record_tick(flare, scene, body, {});
        EXPECT_EQ(sound.count(), 1u);
        EXPECT_TRUE(flare->attachments_released);
        // One attached again afterwards stays.
        flare->first_attachment = sound;
        // The flag set by the first release stops a second one, so the count stays at 2: the local
        // handle and the first slot.
        flare_record_tick(flare, scene, body, {});
        EXPECT_EQ(sound.count(), 2u);
    }
}

TEST_F(FlareRecords, TheSweepDropsWhatOwnersLetGo)
{
    vx_shared_ptr<flare_record> flare = make(3, true, false, false);
    flare_record_tick(flare, scene, body, {});
    // A plain pointer is enough here: the effect is in the manager's list, not the record's, and
    // outlives the record until the manager's own ticks remove it. It must not be read after the
    // loop at the end.
    c_particle_effect_flare* effect = flare->holder.effect;
    ASSERT_NE(effect, nullptr);
    vx_shared_ptr<glow_record> glow;
    glow_record_create(store, glow, {1, 2, 3}, {0, 255, 0, 255});
    // A second owner. The sweep takes out a record only when nobody but the store holds it, so
    // this glow must survive the reset of the other handle.
    const vx_shared_ptr<glow_record> kept = glow;
    store.flare_records.push_back({});
    store.sweep();
    EXPECT_EQ(store.flare_records.size(), 1u) << "an empty slot leaves";
    EXPECT_EQ(store.glow_records.size(), 1u);
    // Resetting a handle gives up the owner's share only; the store's list changes in the sweep.
    flare_record_handle_reset(flare);
    glow_record_handle_reset(glow);
    EXPECT_EQ(store.flare_records.size(), 1u) << "until the next sweep";
    store.sweep();
    EXPECT_TRUE(store.flare_records.empty());
    EXPECT_EQ(store.glow_records.size(), 1u) << "still held";
    // The record's end takes its holder off the effect, and without holders the effect is no
    // longer active.
    EXPECT_TRUE(effect->holders.empty());
    EXPECT_FALSE(effect->active) << "the dropped flare's effect dies out";
    int ticks = 0;
    // The manager drops an inactive effect in its own time, over several ticks at most 1000 here,
    // which also keeps a failure from hanging the test.
    while (!manager.flare_effects.empty() && ticks < 1000)
    {
        manager.tick({});
        ++ticks;
    }
    EXPECT_TRUE(manager.flare_effects.empty());
}

TEST(GlowRecords, TheBrightColourKeepsHueAndSaturationAtFullValue)
{
    struct glow_case
    {
        vx_color colour;
        vx_vec3 bright;
    };
    // Value is raised to full while hue and saturation stay: (0, 100, 0) becomes pure green. Black
    // and grey have no saturation, so both turn white, and a black glow is not dark.
    const glow_case cases[] = {
        {{255, 0, 0, 255}, {1.0f, 0.0f, 0.0f}},
        {{0, 0, 0, 255}, {1.0f, 1.0f, 1.0f}},
        {{128, 128, 128, 255}, {1.0f, 1.0f, 1.0f}},
        {{0, 100, 0, 255}, {0.0f, 1.0f, 0.0f}},
        // Hue in bytes: blue wraps from -85 to 171, a shade off two thirds.
        {{0, 0, 40, 255}, {0.0f, 0.0f, 1.0f}},
    };
    flare_effect_store store;
    for (const glow_case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << int(c.colour.r) << "," << int(c.colour.g) << "," << int(c.colour.b));
        vx_shared_ptr<glow_record> glow;
        glow_record_create(store, glow, {5, 6, 7}, c.colour);
        // The tolerance takes in the hue's rounding to a byte, which leaves blue slightly off a
        // pure 0, 0, 1.
        EXPECT_NEAR(glow->bright_colour.x, c.bright.x, 0.03f);
        EXPECT_NEAR(glow->bright_colour.y, c.bright.y, 0.03f);
        EXPECT_NEAR(glow->bright_colour.z, c.bright.z, 0.03f);
        EXPECT_EQ(glow->fade, 0.0f);
        EXPECT_EQ(glow->light_factor, 1.0f);
        EXPECT_EQ(glow->position, (vx_vec3d{5, 6, 7}));
    }
}

} // namespace
