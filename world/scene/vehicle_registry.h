#pragma once
// vehicle_registry: every vehicle of the world, loaded or not, and the last vehicle id handed out
// ("vehicles").

#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"

#include <cstdint>

struct vehicle_registry_record
{
    std::uint32_t vehicle_id = 0;
};

class vehicle_registry
{
public:
    vx_ring_array<vx_owned_ptr<vehicle_registry_record>> records;
    std::uint32_t last_vehicle_id = 0;
};
