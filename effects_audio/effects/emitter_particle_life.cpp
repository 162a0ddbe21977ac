#include "effects_audio/effects/emitter_particle_life.h"

#include <bit>
#include <cmath>
#include <limits>

namespace
{

// Ticks that keep a normal life inside its binade [2^e, 2^(e+1)), where every value is a whole
// number of the binade's units u = 2^(e-23) (its 24-bit mantissa). There one tick subtracts the
// step rounded to whole units, the same amount each tick, as long as the exact difference stays at
// or above 2^e. A step lying exactly half-way between two whole units rounds by the life's last
// bit: none is taken in bulk then, nor for a step of a unit or more, or one that rounds to none.
// `after` is the life once the ticks are taken.
std::uint64_t ticks_within_binade(float life, float step, float& after)
{
    const auto life_bits = std::bit_cast<std::uint32_t>(life);
    const auto step_bits = std::bit_cast<std::uint32_t>(step);
    const int step_exponent = static_cast<int>(step_bits >> 23);
    if (step_exponent == 0 || step_exponent >= 255)
        return 0;
    constexpr std::uint64_t mantissa_mask = 0x7FFFFFu;
    constexpr std::uint64_t floor_units = 1u << 23;
    const std::uint64_t units = (life_bits & mantissa_mask) | floor_units;
    const std::uint64_t step_mantissa = (step_bits & mantissa_mask) | floor_units;
    // The step in the life's units is step_mantissa / 2^shift.
    const int shift = static_cast<int>(life_bits >> 23) - step_exponent;
    if (shift < 1 || shift > 24)
        return 0;
    const std::uint64_t scale = std::uint64_t{1} << shift;
    const std::uint64_t fraction = step_mantissa & (scale - 1u);
    const std::uint64_t half = scale >> 1u;
    const std::uint64_t rounded = (step_mantissa >> shift) + (fraction > half ? 1u : 0u);
    const std::uint64_t room = (units - floor_units) << shift;
    if (fraction == half || rounded == 0 || room < step_mantissa)
        return 0;
    const std::uint64_t ticks = (room - step_mantissa) / (rounded << shift) + 1u;
    after = std::bit_cast<float>(static_cast<std::uint32_t>(((units - ticks * rounded) & mantissa_mask) |
                                                            (life_bits & ~mantissa_mask)));
    return ticks;
}

} // namespace

std::optional<std::uint32_t> emitter_particle_life_ticks(float life, float lifetime, std::uint32_t limit)
{
    std::uint64_t ticks = 0;
    const float step = lifetime > 0.0f ? emitter_particle_life_step(lifetime) : 0.0f;
    while (life > 0.0f)
    {
        if (ticks >= limit)
            return std::nullopt;
        if (lifetime > 0.0f && std::isfinite(life) && life >= std::numeric_limits<float>::min())
        {
            float after = life;
            const std::uint64_t bulk = ticks_within_binade(life, step, after);
            if (bulk > 0)
            {
                if (ticks + bulk > limit)
                    return std::nullopt;
                ticks += bulk;
                life = after;
                continue;
            }
        }
        // One tick as the emitter takes it: across a binade's floor, at a half-way step, below
        // the normal range, or where the life does not fall at all.
        const float next = emitter_particle_aged_life(life, lifetime);
        if (next == life)
            return std::nullopt;
        life = next;
        ++ticks;
    }
    return static_cast<std::uint32_t>(ticks);
}
