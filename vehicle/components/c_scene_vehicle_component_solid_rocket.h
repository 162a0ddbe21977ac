#pragma once
// c_scene_vehicle_component_solid_rocket: the solid rocket component (type 47). Its type, cast and fuel
// island fields so far.

#include "vehicle/components/c_scene_vehicle_component_extended_base.h"

#include <cstdint>

class c_vehicle_rocket_fuel_island;

class c_scene_vehicle_component_solid_rocket : public c_scene_vehicle_component_extended_base
{
public:
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    [[nodiscard]] c_scene_vehicle_component_solid_rocket* as_solid_rocket() override;

    float fuel_factor = 1.0f;
    // Owned by the vehicle; null until the fuel island join reaches the rocket.
    c_vehicle_rocket_fuel_island* fuel_island = nullptr;
    // Set on the rocket that started its island.
    std::uint8_t island_seed = 0;
    // The components at the other ends of the rocket's linked ports (not owned), in port order;
    // a port without a partner holds null.
    vx_ring_array<c_scene_vehicle_component_base*> linked_components;
};
