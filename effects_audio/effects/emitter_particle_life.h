#pragma once
// An emitter particle's life (1 at birth, falling to 0) as the emitter ages it, one tick at a time,
// and how many ticks that takes, counted without walking them one by one.

#include <algorithm>
#include <cstdint>
#include <optional>

inline constexpr float emitter_ticks_per_second = 60.0f;

// What one tick takes off the life of a particle that lives `lifetime` seconds (above 0).
[[nodiscard]] inline float emitter_particle_life_step(float lifetime)
{
    return 1.0f / (lifetime * emitter_ticks_per_second);
}

// The life after one more tick of a particle that lives `lifetime` seconds (a lifetime of 0 or
// below, or not a number, ends it at once).
[[nodiscard]] inline float emitter_particle_aged_life(float life, float lifetime)
{
    return lifetime > 0.0f ? std::max(0.0f, life - emitter_particle_life_step(lifetime)) : 0.0f;
}

// The ticks `emitter_particle_aged_life` takes to bring the life to 0 or below, exactly as many as
// applying it tick by tick would: nullopt when the life stops falling first (a step too small to
// change it, an endless lifetime) or when more than `limit` ticks would be needed.
[[nodiscard]] std::optional<std::uint32_t> emitter_particle_life_ticks(float life, float lifetime,
                                                                       std::uint32_t limit);
