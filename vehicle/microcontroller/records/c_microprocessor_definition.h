#pragma once
// c_microprocessor_definition: the design of a microcontroller: its name, description and size in
// voxels. Only what the component and its body use so far; the design's nodes, blocks and links
// come with the design editor's records.

#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"

#include <cstdint>

class c_microprocessor_definition
{
public:
    vx_string name{"Microcontroller"};
    vx_string description{"No description set."};
    // Footprint in voxels.
    std::uint32_t width = 2;
    std::uint32_t length = 2;
    // Bridge nodes and component records of the design; empty until their records land.
    vx_ring_array<std::uint32_t> nodes;
    vx_ring_array<std::uint32_t> components;
};
