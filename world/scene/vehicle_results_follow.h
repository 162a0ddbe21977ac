#pragma once
// vehicle_results_follow: the first half of the physics results pass side by side. On threads
// lent by the physics between steps, each ready vehicle with bodies whose bodies all left the step
// usable keeps their places as its last finite ones and follows its first body
// (update_from_physics). A vehicle with a body to put back (which queues commands and logs), or
// one the streaming has moved, is left to its turn of the pass, as before. Each vehicle writes
// only itself, and nothing of the pass's later steps reads another vehicle's transform.

#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_pool_split.h"
#include "engine/core/vx_ring_array.h"

#include <cstdint>
#include <vector>

struct vehicle_local_entry;
class vx_physics_scene;
class vx_worker_pool;

class vehicle_results_follow
{
public:
    // Fewer vehicles than `least` (128 unless a comparison sets it), or no pool: every vehicle
    // follows at its turn.
    std::uint32_t least = 128;
    static constexpr std::uint32_t vehicles_a_range = 32;

    // Follows every entry that may go apart; `physics` has a world.
    void run(const vx_ring_array<vx_owned_ptr<vehicle_local_entry>>& entries, vx_physics_scene& physics,
             vx_worker_pool* pool);
    // Whether entry i of the last run followed its bodies there.
    [[nodiscard]] bool followed(std::uint32_t i) const { return i < m_followed.size() && m_followed[i] != 0; }
    // Of the last run, the entries that followed there.
    [[nodiscard]] std::uint32_t last_followed() const { return m_last_followed; }

private:
    std::vector<std::uint8_t> m_followed;
    std::uint32_t m_last_followed = 0;
    vx_pool_split m_split;
};
