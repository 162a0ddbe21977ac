#pragma once
// test_location_record: the add-on location under test and what its spawning made
// ("test_location").

#include "engine/core/vx_ring_array.h"
#include "scripting/c_playlist.h"

#include <cstdint>

struct test_location_record
{
    c_playlist playlist;
    vx_ring_array<std::uint32_t> vehicle_ids;
    vx_ring_array<std::uint32_t> object_ids;
    vx_ring_array<std::uint32_t> zone_ids;
};
