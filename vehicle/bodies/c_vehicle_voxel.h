#pragma once
// c_vehicle_voxel: one voxel of a body occupied by a component, owned by the body's voxel grid.

#include <cstdint>

class c_scene_vehicle_component_base;

struct c_vehicle_voxel
{
    c_scene_vehicle_component_base* component = nullptr;
    // Each -255 .. 255.
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 0;
    // Bits 0-2 of the definition voxel's flags (bit 0: solid); the rest 0.
    std::uint32_t flags = 0;
};
