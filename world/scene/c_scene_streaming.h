#pragma once
// c_scene_streaming: the state of streaming tiles and vehicles by their distance to the players.

#include "engine/core/vx_ring_array.h"

#include <array>
#include <cstdint>

struct streaming_distance
{
    float distance = 0.0f;
    // Kept beside the distance: streaming compares squared distances.
    float squared = 0.0f;
};

struct streaming_group
{
    std::uint32_t id = 0;
    vx_ring_array<std::uint32_t> vehicle_ids;
};

class c_scene_streaming
{
public:
    std::array<streaming_distance, 5> distances{{{1900.0f, 3610000.0f},
                                                 {2100.0f, 4410000.0f},
                                                 {2500.0f, 6250000.0f},
                                                 {1600.0f, 2560000.0f},
                                                 {1800.0f, 3240000.0f}}};
    vx_ring_array<streaming_group> groups;
    vx_ring_array<std::uint32_t> pending_ids;
    std::uint32_t counter = 0;
    std::uint32_t interval = 10;
    bool flag = false;
};
