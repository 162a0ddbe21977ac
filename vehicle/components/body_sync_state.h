#pragma once
// body_sync_state: the replicated transform record of a body or of a part of a component that
// moves on its own (an advanced wheel's sphere), with what was last sent about it to each peer.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/vx_ring_array.h"

#include <cstdint>

// What was last sent to one peer about a body or a moving part.
struct body_peer_entry
{
    // Identity for a new entry.
    vx_mat4d last_sent;
    std::uint16_t peer_id = 0;
    // The network tick from which it may be sent again; 0 for a new entry.
    std::uint32_t next_tick = 0;
    // The last interval used, in ticks.
    std::uint32_t interval = 0;
};

struct body_sync_state
{
    // The transform the broadcast sends (the authority fills it).
    vx_mat4d transform;
    // Clients: the transform moved toward the target each tick.
    vx_mat4d current_transform;
    // Clients: the part's place in its vehicle's main body and the target the motion states give
    // it, with that target's tick (0: none yet).
    vx_mat4d local_transform;
    vx_mat4d target_transform;
    std::int32_t target_tick = 0;
    vx_ring_array<body_peer_entry> peer_entries;
};
