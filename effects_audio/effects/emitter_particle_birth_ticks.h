#pragma once
// The ticks a newborn particle (life 1) takes to die, remembered by its lifetime. An emitter draws
// a lifetime from 32,768 values of its definition's range, so across its births the same few
// thousand lifetimes come back, and each is counted once.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

class emitter_particle_birth_ticks
{
public:
    // Counts are remembered as found under this limit, the longest a particle is aged.
    static constexpr std::uint32_t longest = 1u << 24;
    // Lifetimes remembered at most; past that a count is found afresh each time.
    static constexpr std::size_t capacity = std::size_t{1} << 16;

    // emitter_particle_life_ticks(1, lifetime, limit) for a limit up to `longest`.
    [[nodiscard]] std::optional<std::uint32_t> ticks(float lifetime, std::uint32_t limit);
    [[nodiscard]] std::size_t remembered() const { return m_used; }

    // The calling thread's (emitters are aged on the thread that ticks their manager).
    [[nodiscard]] static emitter_particle_birth_ticks& of_thread();

private:
    // The count under `longest`, or `beyond` when the life outlasts it or never falls to 0.
    [[nodiscard]] static std::uint32_t count(float lifetime);

    static constexpr std::uint32_t beyond = 0xFFFFFFFFu;
    static constexpr std::uint64_t empty = ~std::uint64_t{0};

    // Open addressing: (lifetime bits << 32) | count; allocated on first use.
    std::vector<std::uint64_t> m_slots;
    std::size_t m_used = 0;
};
