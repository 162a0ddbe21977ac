#pragma once
// c_vehicle_motion_state: the transforms a body (or a component with its own motion) is sent and
// smoothed with, and what was last sent about it to each peer.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/vx_ring_array.h"
#include "vehicle/components/body_sync_state.h"

#include <cstdint>

// The entry for the peer, added (identity, tick 0, interval 0) when there is none.
body_peer_entry& find_or_add_peer_entry(vx_ring_array<body_peer_entry>& entries, std::uint16_t peer_id);

class c_vehicle_motion_state
{
public:
    // Stores the target and its tick; the first target also becomes the smoothed transform.
    void set_target_transform(std::int32_t tick, const vx_mat4d& transform_);
    // Removes the first entry of the peer, keeping the order of the others; nothing when none.
    void remove_peer_entry(std::uint16_t peer_key);
    // Removes every entry whose peer fails the test.
    template <typename Keep>
    void keep_peer_entries(Keep keep)
    {
        for (std::uint32_t i = peer_entries.size(); i-- > 0;)
        {
            if (!keep(peer_entries.at(i).peer_id))
            {
                peer_entries.erase_at(i);
            }
        }
    }

    // Copied from the physics object before each broadcast.
    vx_mat4d transform;
    vx_ring_array<body_peer_entry> peer_entries;
    // Given to the physics object on clients.
    vx_mat4d smoothed_transform;
    // The last transform received, and its tick.
    vx_mat4d target_transform;
    vx_mat4d spare_transform;
    std::int32_t target_tick = 0;
    // Clients: the ticks over which the smoothed transform reaches the target (0: at once).
    std::uint32_t interpolation_length = 0;
    bool is_smoothed_set = false;
};
