// A newborn particle's remembered death count against the count itself, asked first and again,
// under limits that cut it short, and past the number of lifetimes it remembers.

#include "effects_audio/effects/emitter_particle_birth_ticks.h"
#include "effects_audio/effects/emitter_particle_life.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <vector>

namespace
{

// Lifetimes as an emitter draws them: base + (2 * (r / 32767) - 1) * variation.
float drawn_lifetime(float base, float variation, std::uint32_t r)
{
    return std::max(0.0f, base + (2.0f * (static_cast<float>(r & 0x7FFFu) / 32767.0f) - 1.0f) * variation);
}

void expect_as_counted(emitter_particle_birth_ticks& memo, float lifetime, std::uint32_t limit)
{
    EXPECT_EQ(memo.ticks(lifetime, limit), emitter_particle_life_ticks(1.0f, lifetime, limit))
        << "lifetime " << lifetime << " (" << std::bit_cast<std::uint32_t>(lifetime) << "), limit " << limit;
}

TEST(EmitterParticleBirthTicks, RememberedCountsAreTheCountsUnderEveryLimit)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr std::uint32_t longest = emitter_particle_birth_ticks::longest;
    emitter_particle_birth_ticks memo;
    // Ends at once, never ends, one tick, longer than the longest limit, and ordinary ones.
    const std::vector<float> edges = {0.0f, -1.0f, nan, inf, 1e-30f, 1e30f, 1.0f / 60.0f, 0.5f, 7.3f, 600.0f};
    for (int round = 0; round < 2; ++round)
        for (const float lifetime : edges)
            for (const std::uint32_t limit : {longest, 100u, 0u, longest + 1u})
                expect_as_counted(memo, lifetime, limit);
    // A count exactly at the limit is kept, one tick over it is not: asked after it is remembered.
    const std::optional<std::uint32_t> full = emitter_particle_life_ticks(1.0f, 2.5f, longest);
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(memo.ticks(2.5f, longest), full);
    EXPECT_EQ(memo.ticks(2.5f, *full), full);
    EXPECT_EQ(memo.ticks(2.5f, *full - 1), std::nullopt);
    // Three definitions' births, each lifetime asked many times.
    std::mt19937 random(20261229);
    for (int i = 0; i < 6000; ++i)
    {
        const std::uint32_t r = random();
        const float lifetime =
            i % 3 == 0 ? drawn_lifetime(4.0f, 0.8f, r)
                       : (i % 3 == 1 ? drawn_lifetime(1.5f, 1.0f, r) : drawn_lifetime(20.0f, 5.0f, r));
        expect_as_counted(memo, lifetime, i % 7 == 0 ? 200u : longest);
    }
}

TEST(EmitterParticleBirthTicks, PastItsCapacityItCountsAfresh)
{
    emitter_particle_birth_ticks memo;
    const std::size_t lifetimes = emitter_particle_birth_ticks::capacity + 500;
    const auto lifetime_of = [](std::size_t i) { return 0.05f + static_cast<float>(i) * 1e-4f; };
    for (std::size_t i = 0; i < lifetimes; ++i)
        (void)memo.ticks(lifetime_of(i), emitter_particle_birth_ticks::longest);
    EXPECT_EQ(memo.remembered(), emitter_particle_birth_ticks::capacity);
    for (std::size_t i = 0; i < lifetimes; i += 97)
        expect_as_counted(memo, lifetime_of(i), emitter_particle_birth_ticks::longest);
    expect_as_counted(memo, lifetime_of(lifetimes - 1), 10u);
}

} // namespace
