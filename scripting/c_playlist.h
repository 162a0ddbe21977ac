#pragma once
// c_playlist: one add-on with its missions, locations and components.

#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"

#include <cstdint>

class c_playlist
{
public:
    vx_string name;
    vx_string folder_path;
    vx_ring_array<std::uint32_t> locations;
};
