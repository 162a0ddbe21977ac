#pragma once
// c_vehicle_compartment_set: the air and water compartments of a body. Only the two per-tick hooks
// the body's tick task drives, counting their calls, until the compartments are built.

#include "engine/core/vx_ring_array.h"

#include <array>
#include <cstdint>

// The six contexts the water step reads, as the vehicle container hands them over.
struct vehicle_compartment_step_contexts
{
    std::array<const void*, 6> contexts{};
};

class c_vehicle_compartment_set
{
public:
    // On the simulation thread, before the body's tick task is posted.
    void prepare_step() { ++prepare_count; }
    // On the body's tick worker: water flow between compartments and the outside.
    void water_step(const vehicle_compartment_step_contexts& step_contexts)
    {
        last_contexts = step_contexts;
        ++water_step_count;
    }

    std::uint32_t prepare_count = 0;
    std::uint32_t water_step_count = 0;
    vehicle_compartment_step_contexts last_contexts;
};
