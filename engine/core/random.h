#pragma once
// Random numbers from the linear congruential rule
//     seed = seed * 214013 + 2531011 (mod 2^32),  value = (seed >> 16) & 0x7FFF
// in two families: the per-thread generator (each thread keeps its own state, 1 when the
// thread starts; sorting draws its pivots from it too), and the repeatable functions,
// whose seed the caller keeps. Every call advances its generator exactly once.

#include <cstdint>

// Next value, 0 to 32767, of the calling thread's generator.
std::uint32_t random_next();
// Sets the calling thread's generator state; other threads are not affected.
void random_seed(std::uint32_t state);
// The calling thread's generator state, and how many values it has drawn since the thread
// started (work run on another thread can take the state and hand back its count).
[[nodiscard]] std::uint32_t random_state();
[[nodiscard]] std::uint64_t random_draws();
// Draws `count` values of the calling thread's generator and drops them.
void random_skip(std::uint64_t count);
// Gives the calling thread's generator back a state and a count of draws it had before.
void random_restore(std::uint32_t state, std::uint64_t draws);

// a + r / 32767 * (b - a) in single precision; a and b are both reachable.
float random_float(float a, float b);
// lo + r % (hi - lo): hi excluded. Bounds are taken as 16-bit unsigned values; when
// hi <= lo the result is lo.
std::int32_t random_int_range(std::uint16_t lo, std::uint16_t hi);

// Advances the seed and gives its value, 0 to 32767.
std::uint32_t random_lcg_next(std::uint32_t& seed);
float random_float_lcg(std::uint32_t& seed, float a, float b);
// lo + value % (hi - lo + 1): both ends included. When hi < lo the result is lo.
std::int32_t random_lcg_u16_range(std::uint32_t& seed, std::uint16_t lo, std::uint16_t hi);
std::int32_t random_lcg_i16_range(std::uint32_t& seed, std::int16_t lo, std::int16_t hi);
