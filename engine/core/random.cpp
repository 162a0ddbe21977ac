/*
 * Produces pseudo-random numbers from one stepping rule, random_lcg_next, applied either to a
 * state private to the calling thread or to a seed the caller passes in. The ranged functions draw
 * once and then map the value, so the underlying sequence does not depend on the bounds.
 */
#include "engine/core/random.h"

namespace
{

thread_local std::uint32_t thread_state = 1;
thread_local std::uint64_t thread_draws = 0;

float scale(std::uint32_t value, float a, float b)
{
    return a + static_cast<float>(value) / 32767.0f * (b - a);
}

// lo + value % (hi - lo + 1), or lo when the range is empty or reversed.
std::int32_t inclusive_range(std::uint32_t value, std::int32_t lo, std::int32_t hi)
{
    if (hi < lo)
    {
        return lo;
    }
    // lo = -2, hi = 2 and value 7 give -2 + 7 % 5 = 0. The callers' bounds are 16-bit, so hi - lo
    // + 1 cannot overflow.
    return lo + static_cast<std::int32_t>(value % static_cast<std::uint32_t>(hi - lo + 1));
}

} // namespace

std::uint32_t random_lcg_next(std::uint32_t& seed)
{
    seed = seed * 214013u + 2531011u;
    return (seed >> 16) & 0x7FFFu;
}

std::uint32_t random_next()
{
    ++thread_draws;
    return random_lcg_next(thread_state);
}

void random_seed(std::uint32_t state)
{
    // The draw count carries on from before; random_restore sets both.
    thread_state = state;
}

std::uint32_t random_state()
{
    return thread_state;
}

std::uint64_t random_draws()
{
    return thread_draws;
}

void random_restore(std::uint32_t state, std::uint64_t draws)
{
    thread_state = state;
    thread_draws = draws;
}

void random_skip(std::uint64_t count)
{
    for (std::uint64_t i = 0; i < count; ++i)
        random_next();
}

float random_float(float a, float b)
{
    return scale(random_next(), a, b);
}

std::int32_t random_int_range(std::uint16_t lo, std::uint16_t hi)
{
    const std::uint32_t r = random_next();
    // r is already drawn, so an empty range advances the generator too.
    if (hi <= lo)
    {
        return lo;
    }
    return lo + static_cast<std::int32_t>(r % static_cast<std::uint32_t>(hi - lo));
}

float random_float_lcg(std::uint32_t& seed, float a, float b)
{
    return scale(random_lcg_next(seed), a, b);
}

std::int32_t random_lcg_u16_range(std::uint32_t& seed, std::uint16_t lo, std::uint16_t hi)
{
    return inclusive_range(random_lcg_next(seed), lo, hi);
}

std::int32_t random_lcg_i16_range(std::uint32_t& seed, std::int16_t lo, std::int16_t hi)
{
    return inclusive_range(random_lcg_next(seed), lo, hi);
}
