#pragma once
// The fluid tanks of a body: its fluid components of the tank sub-type, in component order. They
// are the containers that bought or sold fuel fills or drains, numbered by that order.

#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/components/c_scene_vehicle_component_water.h"

#include <cstdint>

// A body's component that is a liquid tank; null for any other.
[[nodiscard]] c_scene_vehicle_component_water*
as_fluid_tank(c_scene_vehicle_component_dynamic_base* component);

// Calls `visit(index, tank)` for each of the body's tanks in order; no allocation.
template <typename t_visit>
void visit_body_fluid_tanks(const c_scene_vehicle_body& body, t_visit&& visit)
{
    std::uint32_t index = 0;
    for (c_scene_vehicle_component_dynamic_base* component : body.dynamic_components)
    {
        if (c_scene_vehicle_component_water* tank = as_fluid_tank(component))
            visit(index++, *tank);
    }
}

// The body's tank at the index; null past the last.
[[nodiscard]] c_scene_vehicle_component_water* body_fluid_tank(const c_scene_vehicle_body& body,
                                                               std::uint32_t index);
