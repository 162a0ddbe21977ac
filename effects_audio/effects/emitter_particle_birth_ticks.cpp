#include "effects_audio/effects/emitter_particle_birth_ticks.h"

#include "effects_audio/effects/emitter_particle_life.h"

#include <bit>
#include <cmath>

namespace
{

constexpr int birth_ticks_hash_bits = 17;
// Slots: two for every lifetime remembered at most (1 MiB), so a probe ends within a few.
constexpr std::size_t birth_ticks_slots = std::size_t{1} << birth_ticks_hash_bits;
static_assert(emitter_particle_birth_ticks::capacity * 2 <= birth_ticks_slots);

std::size_t birth_ticks_slot(std::uint32_t key)
{
    return static_cast<std::size_t>((key * 0x9E3779B1u) >> (32 - birth_ticks_hash_bits));
}

} // namespace

std::uint32_t emitter_particle_birth_ticks::count(float lifetime)
{
    const std::optional<std::uint32_t> ticks = emitter_particle_life_ticks(1.0f, lifetime, longest);
    return ticks ? *ticks : beyond;
}

std::optional<std::uint32_t> emitter_particle_birth_ticks::ticks(float lifetime, std::uint32_t limit)
{
    // Lifetimes that end a particle at once or never are not worth a slot; a limit past the
    // remembered one needs the count itself.
    if (!(lifetime > 0.0f) || !std::isfinite(lifetime) || limit > longest)
        return emitter_particle_life_ticks(1.0f, lifetime, limit);
    const auto key = std::bit_cast<std::uint32_t>(lifetime);
    if (m_slots.empty())
        m_slots.assign(birth_ticks_slots, empty);
    std::uint32_t found = beyond;
    bool known = false;
    std::size_t slot = birth_ticks_slot(key);
    for (;; slot = (slot + 1) & (birth_ticks_slots - 1))
    {
        const std::uint64_t entry = m_slots[slot];
        if (entry == empty)
            break;
        if (static_cast<std::uint32_t>(entry >> 32) == key)
        {
            found = static_cast<std::uint32_t>(entry);
            known = true;
            break;
        }
    }
    if (!known)
    {
        found = count(lifetime);
        if (m_used < capacity)
        {
            m_slots[slot] = (std::uint64_t{key} << 32) | found;
            ++m_used;
        }
    }
    // Under a shorter limit a count beyond it is none, as the count itself would stop there.
    if (found == beyond || found > limit)
        return std::nullopt;
    return found;
}

emitter_particle_birth_ticks& emitter_particle_birth_ticks::of_thread()
{
    thread_local emitter_particle_birth_ticks memo;
    return memo;
}
