/*
 * Splits the entries into ranges over the pool and marks each one that followed its bodies there;
 * followed() then tells which entries still need their turn.
 */
#include "world/scene/vehicle_results_follow.h"

#include "world/scene/c_vehicle_local_container.h"

#include <algorithm>

void vehicle_results_follow::run(const vx_ring_array<vx_owned_ptr<vehicle_local_entry>>& entries,
                                 vx_physics_scene& physics, vx_worker_pool* pool)
{
    const std::uint32_t count = entries.size();
    // Cleared before the early return, so with 100 vehicles and the usual least of 128 followed()
    // is false for each.
    m_followed.assign(count, 0);
    m_last_followed = 0;
    if (pool == nullptr || count < least)
        return;
    auto follow = [&](std::uint32_t begin, std::uint32_t end)
    {
        for (std::uint32_t i = begin; i < end; ++i)
        {
            const vehicle_local_entry& entry = *entries.at(i);
            if (!entry.is_ready_with_bodies() || entry.moved != 0 || !entry.vehicle->bodies_usable())
                continue;
            // Every body usable: only their last finite places are kept, nothing queued or logged.
            entry.vehicle->keep_bodies_finite(physics, nullptr);
            entry.vehicle->update_from_physics();
            // One byte per entry, written by the one range that holds it, so the threads need no
            // lock.
            m_followed[i] = 1;
        }
    };
    m_split.run(pool, count, vehicles_a_range, follow);
    m_last_followed = static_cast<std::uint32_t>(std::count(m_followed.begin(), m_followed.end(), 1));
}
