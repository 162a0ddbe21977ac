#pragma once
// The motion record of a dynamic object or an animal: its state at the current tick and, per
// peer, the state last sent to that peer.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"

#include <cstdint>

struct motion_state
{
    // The network tick of the state (of the last send, in a peer's copy).
    std::uint32_t tick = 0;
    vx_vec3d position;
    vx_mat3 rotation;
    // A dynamic object resting on a vehicle: the vehicle id (0 when not), a second ground value
    // (the body) and its offset there.
    std::int32_t ground_vehicle_id = 0;
    std::int32_t ground_value = 0;
    vx_vec3 ground_offset;
};

struct motion_peer_record
{
    std::uint16_t peer_id = 0;
    // Tick 0 for a new record.
    motion_state sent;
};

struct motion_record
{
    motion_state state;
    vx_ring_array<motion_peer_record> peers;

    // The peer's record, added with tick 0 when absent.
    motion_peer_record& find_or_add_peer(std::uint16_t peer_id)
    {
        for (motion_peer_record& record : peers)
        {
            if (record.peer_id == peer_id)
            {
                return record;
            }
        }
        motion_peer_record record;
        record.peer_id = peer_id;
        return peers.push_back(record);
    }

    // Removes every record whose peer fails the test.
    template <typename Keep>
    void keep_peers(Keep keep)
    {
        for (std::uint32_t i = peers.size(); i-- > 0;)
        {
            if (!keep(peers.at(i).peer_id))
            {
                peers.erase_at(i);
            }
        }
    }
};
