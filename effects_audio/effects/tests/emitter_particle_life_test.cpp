// The ticks a particle's life takes to run out, counted in bulk, against ageing it tick by tick.

#include "effects_audio/effects/emitter_particle_life.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <vector>

namespace
{

// The plain reference for the bulk count. Gives nothing when the life never runs out or needs more
// ticks than the limit.
std::optional<std::uint32_t> ticks_one_by_one(float life, float lifetime, std::uint32_t limit)
{
    std::uint32_t ticks = 0;
    // A life of zero, below zero or NaN fails this test at once and takes 0 ticks, whatever the
    // lifetime.
    while (life > 0.0f)
    {
        const float next = emitter_particle_aged_life(life, lifetime);
        // A step too small to change the float, or an infinite life, would loop forever. The limit
        // is tested before the tick is counted, so a count equal to the limit still passes.
        if (next == life || ticks >= limit)
            return std::nullopt;
        life = next;
        ++ticks;
    }
    return ticks;
}

// The messages carry the raw bits, because two floats that print alike can still differ in count.
void expect_same(float life, float lifetime, std::uint32_t limit)
{
    EXPECT_EQ(emitter_particle_life_ticks(life, lifetime, limit), ticks_one_by_one(life, lifetime, limit))
        << "life " << life << " (" << std::bit_cast<std::uint32_t>(life) << "), lifetime " << lifetime << " ("
        << std::bit_cast<std::uint32_t>(lifetime) << "), limit " << limit;
}

TEST(EmitterParticleLife, BulkCountsEqualTickByTickOnesForEveryKindOfLife)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    // 1e-40 is a subnormal and 0.99999994 the largest float below 1.
    const std::vector<float> lives = {1.0f,   0.5f, 0.75f, 2.0f, 1e-3f, 1e-30f,
                                      1e-40f, 0.0f, -1.0f, inf,  nan,   0.99999994f};
    const std::vector<float> lifetimes = {12.0f, 0.5f, 1.0f / 60.0f, 3.0f, 0.0f,  -2.0f,
                                          inf,   nan,  1e-30f,       7.3f, 60.0f, 600.0f};
    for (const float life : lives)
        for (const float lifetime : lifetimes)
            expect_same(life, lifetime, 1u << 20);
    // Random lives and lifetimes as the emitters draw them, and a limit cutting some short.
    std::mt19937 random(20261219);
    std::uniform_real_distribution<float> life_of(0.0f, 1.0f);
    std::uniform_real_distribution<float> lifetime_of(0.05f, 40.0f);
    for (int i = 0; i < 4000; ++i)
        expect_same(life_of(random), lifetime_of(random), i % 10 == 0 ? 100u : 1u << 20);
    // Raw bit patterns: steps that land half-way between two values of a binade, and tiny ones.
    std::uniform_int_distribution<std::uint32_t> bits(0x00000001u, 0x3F800000u);
    // Lives run from the smallest subnormal to 1. The OR forces exponent bits on, which keeps
    // lifetimes from 1/128 to just under 2.
    for (int i = 0; i < 2000; ++i)
        expect_same(std::bit_cast<float>(bits(random)), std::bit_cast<float>(bits(random) | 0x3C000000u),
                    1u << 16);
}

TEST(EmitterParticleLife, TheLimitIsTheLastTickAllowed)
{
    const std::optional<std::uint32_t> full = ticks_one_by_one(1.0f, 2.0f, 1u << 20);
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(emitter_particle_life_ticks(1.0f, 2.0f, *full), full);
    EXPECT_EQ(emitter_particle_life_ticks(1.0f, 2.0f, *full - 1), std::nullopt);
    // With no ticks allowed a living particle can't finish, but one already at 0 has nothing left
    // to count.
    EXPECT_EQ(emitter_particle_life_ticks(1.0f, 2.0f, 0), std::nullopt);
    EXPECT_EQ(emitter_particle_life_ticks(0.0f, 2.0f, 0), 0u);
}

} // namespace
