#pragma once
// c_vehicle_body_fires: the fires burning on a body. Only the list of burning voxels so far.

#include "engine/core/math/vx_vec.h"
#include "engine/core/vx_ring_array.h"

class c_vehicle_body_fires
{
public:
    [[nodiscard]] bool empty() const { return burning_voxels.empty(); }

    vx_ring_array<vx_vec3i> burning_voxels;
};
