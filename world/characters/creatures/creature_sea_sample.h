#pragma once
// creature_sea_sample: the sea under a creature, taken ahead of a pass over many creatures
// (creature_sea_samples) and read by the pass when the creature is still where it was taken.

#include "engine/core/math/vx_vec_types.h"
#include "vehicle/geometry/vehicle_ocean.h"

#include <cstdint>

struct creature_sea_sample
{
    vx_vec3d at;
    ocean_surface_sample sample;
    // The pass it was taken for; 0: none.
    std::uint64_t pass = 0;
};
