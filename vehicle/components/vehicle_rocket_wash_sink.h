#pragma once
// vehicle_rocket_wash_sink: where the container hands the wash contacts of the burning rocket
// motors, after all vehicles have stepped. What the wash does to what it touches is not decided
// yet: this one only counts them.

#include "vehicle/components/c_scene_vehicle_component_solid_rocket.h"

#include <cstdint>

class vehicle_rocket_wash_sink
{
public:
    virtual ~vehicle_rocket_wash_sink() = default;
    virtual void apply(const c_scene_vehicle_component_solid_rocket& /*rocket*/,
                       const rocket_wash_contact& /*contact*/)
    {
        ++applied;
    }

    std::uint64_t applied = 0;
};
