#pragma once
// lightning_record: lightning meshes, sounds and the counters of the flash sequence.

#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/platform/gpu/c_resource_object.h"

#include <cstdint>

struct lightning_record
{
    vx_ring_array<c_resource_handle> meshes;
    vx_ring_array<vx_string> sounds;
    c_resource_handle quads;
    std::int32_t flash_ticks = 0;
    std::int32_t flash_count = 0;
};
