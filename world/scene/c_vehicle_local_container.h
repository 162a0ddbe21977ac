#pragma once
// c_vehicle_local_container: the vehicles loaded into the world and the groups being unloaded.

#include "engine/core/math/vx_vec.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"

#include <cstdint>

struct vehicle_local_entry
{
    std::uint32_t vehicle_id = 0;
    // 0 being removed, 1 added, 2 loading, 3 in an unload group, 4 initial state requested,
    // 5 ready, 6 loaded and waiting for its group.
    std::int32_t state = 1;
    // The vehicle's world position (its first body's) and how many bodies it has.
    vx_vec3d position;
    std::uint32_t body_count = 0;

    // Only a ready vehicle with bodies is simulated, queried and coupled.
    [[nodiscard]] bool is_ready_with_bodies() const { return state == 5 && body_count > 0; }
};

class c_vehicle_local_container
{
public:
    // Detaches every vehicle from the world and empties the lists.
    void detach_all()
    {
        entries.destroy();
        unload_groups.destroy();
    }

    vx_ring_array<vx_owned_ptr<vehicle_local_entry>> entries;
    vx_ring_array<std::uint32_t> unload_groups;
};
