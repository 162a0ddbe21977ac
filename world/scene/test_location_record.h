#pragma once
// test_location_record: what the spawning of the add-on location under test made
// ("test_location"); the add-on itself is loaded into playlist_list::test_slot.

#include "engine/core/vx_ring_array.h"

#include <cstdint>

struct test_location_record
{
    vx_ring_array<std::uint32_t> vehicle_ids;
    vx_ring_array<std::uint32_t> object_ids;
    vx_ring_array<std::uint32_t> zone_ids;
};
