#pragma once
// creature_tick_record: what a creature's tick made on another thread hands the world at its turn
// of the upkeep loop. Its physics commands stay in push order; its peer events, its sounds (whose
// variants and cooldowns draw the tick thread's random numbers) and its splash (the scene's water
// effects draw them too) are kept as one list in the order the tick made them, and run at the
// turn as the tick would have run them there.

#include "engine/core/math/vx_vec_types.h"
#include "engine/physics/vx_physics_command_record.h"
#include "world/characters/creatures/creature_events.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class c_scene_object_creature;
struct creature_tick_context;

class creature_tick_record final : public creature_peer_events
{
public:
    // Room for this many entries from the start, so that a tick ahead seldom takes from the heap.
    static constexpr std::size_t entries_reserved = 8;

    creature_tick_record() { m_entries.reserve(entries_reserved); }

    void to_every_peer(maker make, const void* values, std::size_t size) override;
    // The idle sound's roll with this chance, as the tick would have made it.
    void idle_sound(std::uint32_t chance);
    void alarm_sound();
    // A new splash at `at` of strength `u`, with bubbles when `u` is above `bubbles_above`.
    void splash(const vx_vec3d& at, float u, float bubbles_above);

    // The commands to the scene's queue, then the rest in order through `context` (which keeps
    // nothing for later); nothing is kept after.
    void hand_on(c_scene_object_creature& creature, const creature_tick_context& context);
    // Drops everything kept (a creature whose turn never came).
    void clear();

    [[nodiscard]] vx_physics_command_record& commands() { return m_commands; }
    // A hint to bring what a hand-on reads first near (the record made on another thread).
    void prefetch() const
    {
        m_commands.prefetch();
        if (!m_entries.empty())
            __builtin_prefetch(m_entries.data());
    }

private:
    enum class kind : std::uint8_t
    {
        event,
        idle_sound,
        alarm_sound,
        splash,
    };
    struct entry
    {
        kind what = kind::event;
        maker make = nullptr;
        std::uint32_t size = 0;
        alignas(std::max_align_t) std::array<std::byte, creature_event_values_most> values{};
        std::uint32_t chance = 0;
        vx_vec3d at;
        float u = 0.0f;
        float bubbles_above = 0.0f;
    };

    vx_physics_command_record m_commands;
    std::vector<entry> m_entries;
};
