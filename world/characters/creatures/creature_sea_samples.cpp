/*
 * Samples the ocean under many creatures over a pool and stores the result in the creatures
 * themselves, stamped with a pass number. The caller hands the number from take to read, which
 * uses the stored sample if stamp and position match and asks the ocean otherwise. A take can also
 * carry samples over from the one before it, for which it remembers that take's pass and sea.
 */
#include "world/characters/creatures/creature_sea_samples.h"

#include "engine/physics/vx_physics_scene.h"
#include "world/characters/creatures/c_scene_object_creature.h"
#include "world/environment/c_scene_ocean.h"

#include <atomic>

namespace
{

// Passes are numbered across every sample set, so no set's pass is taken for another's.
std::atomic<std::uint64_t> sea_passes{0};

} // namespace

std::uint64_t creature_sea_samples::take(std::span<c_scene_object_creature* const> creatures,
                                         const vehicle_ocean& ocean, vx_worker_pool* pool,
                                         const ocean_sea_key* sea)
{
    m_last_taken = 0;
    m_last_kept.store(0, std::memory_order_relaxed);
    // Both are saved before the reset below. A take that returns early leaves no pass and no sea
    // behind, so the next one samples afresh; a never-sampled slot, whose pass is 0, cannot be
    // mistaken for a kept one either, as the sea is then unset.
    const std::uint64_t previous = m_last_pass;
    const bool same = sea != nullptr && m_last_sea && same_sea(*sea, *m_last_sea);
    m_last_pass = 0;
    m_last_sea.reset();
    if (pool == nullptr || creatures.size() < side_by_side_from)
        return 0;
    // fetch_add gives the old value, so the first pass is 1 and 0 stays free to mean none.
    const std::uint64_t pass = sea_passes.fetch_add(1, std::memory_order_relaxed) + 1;
    constexpr std::uint32_t chunk = 32;
    auto sample = [&](std::uint32_t begin, std::uint32_t end)
    {
        std::uint32_t kept = 0;
        for (std::uint32_t i = begin; i < end; ++i)
        {
            c_scene_object_creature& creature = *creatures[i];
            creature_sea_sample& slot = creature.sea_sample;
            const vx_vec3d at = creature.transform.translation();
            if (same && slot.pass == previous && same_query_position(slot.at, at))
            {
                // The sample is still right but bears the old number; without the new stamp read
                // would pass it over.
                slot.pass = pass;
                ++kept;
                continue;
            }
            slot.at = at;
            slot.sample = ocean.get_surface(slot.at);
            slot.pass = pass;
        }
        // Added once per range, so the threads do not contend for the counter at every creature.
        if (kept != 0)
            m_last_kept.fetch_add(kept, std::memory_order_relaxed);
    };
    m_last_taken = static_cast<std::uint32_t>(creatures.size());
    m_split.run(pool, m_last_taken, chunk, sample);
    m_last_pass = pass;
    if (sea != nullptr)
        m_last_sea = *sea;
    return pass;
}

std::uint64_t creature_sea_samples::take(std::span<c_scene_object_creature* const> creatures,
                                         const vehicle_ocean& ocean, vx_physics_scene& physics)
{
    // The call without a pool returns 0 but still resets the counts and the remembered sea: with
    // the default limit, 255 creatures end here.
    if (creatures.size() < side_by_side_from)
        return take(creatures, ocean, nullptr);
    return take(creatures, ocean, physics.idle_threads());
}

std::uint64_t creature_sea_samples::take(std::span<c_scene_object_creature* const> creatures,
                                         const c_scene_ocean& ocean, vx_physics_scene& physics)
{
    // The sea is looked at only for a take that reads it: an idle sea stays uncomputed.
    if (creatures.size() < side_by_side_from)
        return take(creatures, ocean, nullptr);
    const ocean_sea_key sea = ocean_sea_key_of(ocean.surface_view());
    return take(creatures, ocean, physics.idle_threads(), &sea);
}

ocean_surface_sample creature_sea_samples::read(const c_scene_object_creature& creature, std::uint64_t pass,
                                                const vehicle_ocean* ocean, const vx_vec3d& at)
{
    const creature_sea_sample& slot = creature.sea_sample;
    // The test for 0 is needed because an unsampled slot also has pass 0 and would match.
    if (pass != 0 && slot.pass == pass && same_query_position(slot.at, at))
        return slot.sample;
    return ocean_get_surface(ocean, at);
}
