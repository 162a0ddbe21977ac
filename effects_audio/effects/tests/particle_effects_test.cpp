// Fire, forest-fire and flare instances: the holders that feed them, emission and decay by tick,
// and the rules that make every instance end.
#include "effects_audio/effects/c_particle_effect_fire.h"
#include "effects_audio/effects/c_particle_effect_flare.h"
#include "effects_audio/effects/c_particle_effect_forest_fire.h"
#include "effects_audio/effects/c_particle_manager.h"

#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace
{

// No wind, so particle motion in most tests comes from the particles alone.
constexpr vx_vec3 calm{0.0f, 0.0f, 0.0f};
constexpr vx_vec3d here{10.0, 2.0, -5.0};
constexpr vx_color amber{255, 232, 128, 255};

// Each rig has its own manager. Holders are declared after the rig, so unless a test drops them
// earlier they are destroyed while the manager and its lists still exist.
struct effects_rig
{
    // Emission draws on the shared random generator. A fixed seed gives each rig the same
    // sequence, so the result does not depend on which tests ran before.
    effects_rig() { random_seed(7); }

    // A holder knows the manager only through this list pointer. Its first emit creates the effect
    // and puts it in the list, where the manager's tick finds it. The unique_ptr lets a test
    // choose the moment the holder goes.
    std::unique_ptr<c_particle_effect_fire_object> fire_holder()
    {
        auto holder = std::make_unique<c_particle_effect_fire_object>();
        holder->effect_list = &manager.fire_effects;
        return holder;
    }
    std::unique_ptr<c_particle_effect_forest_fire_object> forest_holder()
    {
        auto holder = std::make_unique<c_particle_effect_forest_fire_object>();
        holder->effect_list = &manager.forest_fire_effects;
        return holder;
    }
    std::unique_ptr<c_particle_effect_flare_object> flare_holder()
    {
        auto holder = std::make_unique<c_particle_effect_flare_object>();
        holder->effect_list = &manager.flare_effects;
        return holder;
    }

    // Manager ticks until `gone` holds or the limit passes; the ticks taken.
    template <typename Gone>
    int ticks_until(Gone gone, int limit = 5000)
    {
        int ticks = 0;
        // The condition is checked before each tick, so something already gone takes 0 ticks. The
        // limit turns an effect that never ends into a failed expectation and not a hang.
        while (!gone() && ticks < limit)
        {
            manager.tick(calm);
            ++ticks;
        }
        return ticks;
    }

    c_particle_manager manager;
};

TEST(ParticleEffectHolders, EitherSideUnlinksWhenItGoesFirst)
{
    effects_rig rig;
    {
        SCOPED_TRACE("a holder that never emitted");
        auto holder = rig.fire_holder();
        holder.reset();
        EXPECT_TRUE(rig.manager.fire_effects.empty());
        // Binding and destroying a holder must not touch the list; memory is taken only once
        // something is emitted.
        EXPECT_EQ(rig.manager.fire_effects.capacity(), 0u);
    }
    {
        SCOPED_TRACE("a destroyed holder leaves its effect, which lives on and then goes");
        auto holder = rig.fire_holder();
        // One unforced emit is not enough, as the first particle appears on the 6th. Thirty leave
        // several alive, so the effect outlasts its holder.
        for (int i = 0; i < 30; ++i)
            holder->emit(here, calm, 1.0f, 1.0f, 0.1f, false);
        // Saved because the holder's own pointer goes with it. The saved one may be used until a
        // manager tick could have deleted the effect, so after the ticks only the list is checked.
        c_particle_effect_fire* effect = holder->effect;
        ASSERT_NE(effect, nullptr);
        ASSERT_EQ(effect->holders.size(), 1u);
        EXPECT_EQ(effect->holders.at(0), holder.get());
        holder.reset();
        EXPECT_TRUE(effect->holders.empty());
        EXPECT_EQ(effect->holders.capacity(), 0u) << "the emptied holder list frees its block";
        ASSERT_EQ(rig.manager.fire_effects.size(), 1u);
        rig.manager.tick(calm);
        EXPECT_EQ(rig.manager.fire_effects.size(), 1u) << "still burning";
        rig.ticks_until([&] { return rig.manager.fire_effects.empty(); });
        EXPECT_TRUE(rig.manager.fire_effects.empty());
        EXPECT_EQ(rig.manager.fire_effects.capacity(), 0u) << "the emptied manager list frees its block";
    }
    {
        SCOPED_TRACE("a holder whose effect was deleted attaches to a new one");
        auto holder = rig.fire_holder();
        // A forced emit at intensity 0 gives a particle at once. The holder stays but emits no
        // more, so the effect ends when that particle does.
        holder->emit(here, calm, 1.0f, 0.0f, 0.1f, true);
        c_particle_effect_fire* first = holder->effect;
        ASSERT_NE(first, nullptr);
        rig.ticks_until([&] { return rig.manager.fire_effects.empty(); });
        // Compared with null and not with the old pointer: the effect has been freed, and a new
        // one could get the same address.
        EXPECT_EQ(holder->effect, nullptr) << "detached by the deleted effect";
        holder->emit(here, calm, 1.0f, 0.5f, 0.1f, false);
        ASSERT_NE(holder->effect, nullptr);
        ASSERT_EQ(rig.manager.fire_effects.size(), 1u);
        EXPECT_EQ(rig.manager.fire_effects.at(0), holder->effect);
        // The list gave up its block when it emptied, so this is the size of a fresh first
        // allocation.
        EXPECT_EQ(rig.manager.fire_effects.capacity(), 32u);
        EXPECT_EQ(holder->effect->holders.size(), 1u);
    }
    {
        SCOPED_TRACE("an unbound holder emits nothing");
        // With no list bound there is nowhere to register an effect. Even a forced emit must
        // return without creating one.
        c_particle_effect_fire_object unbound;
        unbound.emit(here, calm, 1.0f, 1.0f, 0.1f, true);
        EXPECT_EQ(unbound.effect, nullptr);
    }
}

TEST(ParticleEffectHolders, TwoHoldersOfOneEffectLeaveInAnyOrder)
{
    effects_rig rig;
    auto a = rig.flare_holder();
    a->emit(here, amber, false, 0.5f);
    c_particle_effect_flare* effect = a->effect;
    // A second holder joins by hand, as a shared instance would take it.
    auto b = rig.flare_holder();
    // Both directions are needed. The holder uses its pointer to leave the effect, and the effect
    // uses its list to detach the holders when it goes.
    b->effect = effect;
    effect->holders.push_back(b.get());
    // Removes the first entry while another remains, so the list has to drop the right holder and
    // not just the last one added.
    a.reset();
    ASSERT_EQ(effect->holders.size(), 1u);
    EXPECT_EQ(effect->holders.at(0), b.get());
    EXPECT_TRUE(effect->active) << "a holder is left to clear it";
    b.reset();
    EXPECT_FALSE(effect->active) << "nobody is left to clear it";
}

// New particles of one emission.
std::uint32_t emitted_by(c_particle_effect_fire_object& holder, float intensity)
{
    // Before the first emit there is no effect, so the count starts from 0. No tick runs between
    // the two readings, so no particle expires and the difference is exactly what this emit added.
    const std::uint32_t before = holder.effect != nullptr ? holder.effect->particles.size() : 0;
    holder.emit(here, calm, 2.0f, intensity, 0.1f, false);
    return holder.effect->particles.size() - before;
}

TEST(ParticleEffects, EmissionByTick)
{
    {
        SCOPED_TRACE("fire at intensity 1, then 0");
        effects_rig rig;
        auto holder = rig.fire_holder();
        std::vector<std::uint32_t> counts;
        // Tick here means one emit call, and tick n is stored at index n - 1. The rate builds up
        // from nothing to 5 particles a call.
        for (int tick = 1; tick <= 100; ++tick)
            counts.push_back(emitted_by(*holder, 1.0f));
        for (int tick = 1; tick <= 5; ++tick)
            EXPECT_EQ(counts[static_cast<std::size_t>(tick - 1)], 0u) << "tick " << tick;
        EXPECT_EQ(counts[5], 1u) << "the 6th tick";
        int first_five = 0;
        // Finds the first call that gave 5 and stops there. The result stays 0, and fails the
        // lower bound, if the rate never gets that far.
        for (std::size_t i = 0; i < counts.size() && first_five == 0; ++i)
            first_five = counts[i] == 5 ? static_cast<int>(i) + 1 : 0;
        EXPECT_GE(first_five, 65);
        EXPECT_LE(first_five, 70);
        EXPECT_EQ(counts.back(), 5u);
        // The accumulator keeps emitting for a while after the intensity drops.
        std::vector<std::uint32_t> tail;
        // Runs until a call adds nothing, so the length of the tail is the number of calls the
        // accumulator needs to run down after the intensity has dropped to 0.
        for (std::uint32_t n = emitted_by(*holder, 0.0f); n > 0; n = emitted_by(*holder, 0.0f))
            tail.push_back(n);
        ASSERT_FALSE(tail.empty());
        EXPECT_LE(tail.front(), 5u);
        EXPECT_GE(tail.size(), 55u);
        EXPECT_LE(tail.size(), 65u);
    }
    {
        SCOPED_TRACE("a forced emission at intensity 0 with 4096 live");
        effects_rig rig;
        auto holder = rig.fire_holder();
        holder->emit(here, calm, 1.0f, 0.0f, 0.1f, true);
        // The loop below pushes a copy of an element of the same container. Reserving room first
        // means no growth can move that element while it is being copied.
        holder->effect->particles.set_capacity(8192);
        while (holder->effect->particles.size() < 4096)
            holder->effect->particles.push_back(holder->effect->particles.at(0));
        // A forced emit ignores the limit of 4096, giving 4097. It is still bound by the larger
        // forced limit.
        holder->emit(here, calm, 1.0f, 0.0f, 0.1f, true);
        EXPECT_EQ(holder->effect->particles.size(), 4097u);
        holder->emit(here, calm, 1.0f, 1.0f, 0.1f, false);
        EXPECT_EQ(holder->effect->particles.size(), 4097u) << "an unforced one respects the limit";
    }
    {
        SCOPED_TRACE("forest fire at intensity 1");
        effects_rig rig;
        auto holder = rig.forest_holder();
        std::vector<std::uint32_t> counts;
        for (int tick = 0; tick < 10; ++tick)
        {
            const std::uint32_t before = holder->effect != nullptr ? holder->effect->particles.size() : 0;
            holder->emit(here, calm, 1.0f, 1.0f);
            counts.push_back(holder->effect->particles.size() - before);
        }
        // One particle for every second call from the start, as if each call added a half. Unlike
        // fire, there is no slow build-up.
        EXPECT_EQ(counts, (std::vector<std::uint32_t>{0, 1, 0, 1, 0, 1, 0, 1, 0, 1}));
    }
    {
        SCOPED_TRACE("a flare at 0.01, and one at 0");
        effects_rig rig;
        auto holder = rig.flare_holder();
        // Intensity 0 creates no particle but still creates the effect and sets its state, so the
        // light works without particles.
        holder->emit(here, amber, false, 0.0f);
        ASSERT_NE(holder->effect, nullptr);
        EXPECT_TRUE(holder->effect->active) << "the flags, colours and position are still set";
        EXPECT_EQ(holder->effect->position, here);
        EXPECT_GT(holder->effect->light_colour.x, 0.0f);
        EXPECT_TRUE(holder->effect->particles.empty());
        int first = 0;
        // At 0.01 the first particle is due after about 500 calls, as 500 x 0.01 = 5. The window
        // of one call to each side leaves room for float rounding in the sum.
        for (int tick = 1; tick <= 600 && first == 0; ++tick)
        {
            holder->emit(here, amber, false, 0.01f);
            first = holder->effect->particles.empty() ? 0 : tick;
        }
        EXPECT_GE(first, 499);
        EXPECT_LE(first, 501);
        // Read right after the emit with no update between, so this is the life the particle was
        // given.
        EXPECT_GE(holder->effect->particles.at(0).life, 110u) << "outside smoke mode a fifth of the life";
        EXPECT_LE(holder->effect->particles.at(0).life, 113u);
    }
    {
        SCOPED_TRACE("a smoke-mode particle at A = 0.65");
        effects_rig rig;
        auto holder = rig.flare_holder();
        // At full intensity a particle is due after about 5 calls, so ten are enough to have one
        // to work on.
        for (int i = 0; i < 10; ++i)
            holder->emit(here, amber, true, 1.0f);
        c_particle_effect_flare& flare = *holder->effect;
        ASSERT_FALSE(flare.particles.empty());
        effect_flare_particle& p = flare.particles.at(0);
        p.lifetime = 100;
        // With 35 of 100 ticks left, A = 1 - 35 / 100 = 0.65.
        p.life = 35;
        // Updates this flare directly, exactly once. The results belong to A = 0.65, so they are
        // worked out from life 35 before it drops to 34.
        flare.update(calm);
        EXPECT_FLOAT_EQ(p.scale, 0.625f);
        EXPECT_FLOAT_EQ(p.alpha, 1.0f);
        EXPECT_FLOAT_EQ(p.colour.x, flare.tint.x * 0.675f);
        EXPECT_FLOAT_EQ(p.colour.z, flare.tint.z * 0.675f);
        EXPECT_EQ(p.life, 34u);
    }
}

TEST(ParticleEffects, EveryInstanceEnds)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    {
        SCOPED_TRACE("fire and forest fire go within about 180 ticks of the last emission");
        effects_rig rig;
        auto fire = rig.fire_holder();
        auto forest = rig.forest_holder();
        // Each round emits and then ticks, as a running frame would, so old particles already
        // expire while new ones arrive.
        for (int i = 0; i < 120; ++i)
        {
            fire->emit(here, calm, 2.0f, 1.0f, 0.1f, false);
            forest->emit(here, calm, 2.0f, 1.0f);
            rig.manager.tick(calm);
        }
        const int fire_ticks = rig.ticks_until([&] { return rig.manager.fire_effects.empty(); });
        EXPECT_LE(fire_ticks, 200);
        EXPECT_GE(fire_ticks, 150) << "its last particles live 80 to 159 ticks";
        // Counting goes on from where the fire ended, so only the sum of both numbers is the time
        // since the last emission. It may be 0 if the forest fire ended first.
        const int forest_ticks = rig.ticks_until([&] { return rig.manager.forest_fire_effects.empty(); });
        EXPECT_LE(fire_ticks + forest_ticks, 200);
        EXPECT_EQ(fire->effect, nullptr) << "the holders were detached";
        EXPECT_EQ(forest->effect, nullptr);
    }
    {
        SCOPED_TRACE("an intensity or value that is not a number counts as 0");
        effects_rig rig;
        auto fire = rig.fire_holder();
        // Forced, so that there is a particle whose size can be checked although the intensity
        // counts as 0. A NaN that got into the accumulator would stay there, because every sum
        // with it is NaN.
        fire->emit(here, calm, nan, nan, 0.1f, true);
        EXPECT_EQ(fire->effect->intensity, 0.0f);
        EXPECT_EQ(fire->effect->particles.at(0).size, 0.0f);
        EXPECT_LE(rig.ticks_until([&] { return rig.manager.fire_effects.empty(); }), 161);
    }
    {
        SCOPED_TRACE("a flare dropped while burning");
        effects_rig rig;
        auto flare = rig.flare_holder();
        for (int i = 0; i < 100; ++i)
        {
            flare->emit(here, amber, true, 1.0f);
            rig.manager.tick(calm);
        }
        // Dropping the only holder clears the active flag. From then on the flare lasts only as
        // long as its remaining particles.
        flare.reset();
        EXPECT_LE(rig.ticks_until([&] { return rig.manager.flare_effects.empty(); }), 570);
    }
    {
        SCOPED_TRACE("forced emissions stay bounded");
        effects_rig rig;
        auto fire = rig.fire_holder();
        // No manager tick runs, so nothing expires, and 20000 forced emits must stop at the limit
        // of 16384.
        for (int i = 0; i < 20000; ++i)
            fire->emit(here, calm, 1.0f, 1.0f, 0.1f, true);
        EXPECT_EQ(fire->effect->particles.size(), effect_fire_limits::forced_particle_limit);
        EXPECT_EQ(effect_fire_limits::forced_particle_limit, 16384u);
    }
    {
        SCOPED_TRACE("a position that is not finite emits nothing");
        effects_rig rig;
        auto fire = rig.fire_holder();
        fire->emit(vx_vec3d{nan, 0.0, 0.0}, calm, 1.0f, 1.0f, 0.1f, true);
        // The effect itself is still created, which is why it can be read here; only the particle
        // is refused.
        EXPECT_TRUE(fire->effect->particles.empty());
    }
    {
        SCOPED_TRACE("the manager going first detaches what still feeds it");
        // Declared outside the inner block so that the manager is destroyed first. If the pointer
        // were not cleared, the holder's destructor would follow it into a freed effect.
        auto fire = std::make_unique<c_particle_effect_fire_object>();
        {
            c_particle_manager manager;
            fire->effect_list = &manager.fire_effects;
            fire->emit(here, calm, 1.0f, 1.0f, 0.1f, true);
        }
        EXPECT_EQ(fire->effect, nullptr);
    }
}

TEST(ParticleEffects, ParticlesMoveWithTheWindAndRise)
{
    effects_rig rig;
    auto fire = rig.fire_holder();
    fire->emit(here, calm, 1.0f, 0.0f, 0.0f, true);
    // A copy, because the tick changes the particle in place and the start values are needed
    // afterwards.
    const effect_fire_particle start = fire->effect->particles.at(0);
    rig.manager.tick({0.4f, 0.0f, 0.0f});
    const effect_fire_particle& moved = fire->effect->particles.at(0);
    // Intensity 0: the step is 1; the wind moves it a quarter of its own per tick.
    EXPECT_NEAR(moved.position.x - start.position.x, start.velocity.x + 0.1, 1e-6);
    EXPECT_NEAR(moved.velocity.y - start.velocity.y, 0.0005, 1e-7);
    EXPECT_FLOAT_EQ(moved.brightness, 0.95f);
    EXPECT_EQ(moved.life, start.life - 1);
}

} // namespace
