#pragma once
// The buffers the vehicle body motion-state broadcast fills again every tick: kept by the logic
// so that a steady tick takes nothing from the heap for them.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "net/messages/c_server_to_client_event.h"

#include <cstdint>
#include <vector>

class c_scene_vehicle_body;

struct vehicle_motion_scratch
{
    // A peer that receives motion states this tick, with its position for the distances.
    struct peer_target
    {
        c_server_to_client_event_list* list = nullptr;
        std::uint16_t peer_id = 0;
        vx_vec3d position;
    };
    // What one peer is due for of one body of the vehicle at hand; `relative` is set for the main
    // body and for a due body.
    struct body_decision
    {
        bool is_due = false;
        bool has_moved = false;
        // The peer's entry in the body's list.
        std::uint32_t entry_index = 0;
        vx_mat4d relative;
    };

    std::vector<peer_target> peers;
    std::vector<c_scene_vehicle_body*> bodies;
    std::vector<body_decision> decisions;
};
