#pragma once
// c_scene_vehicle_component_water: the water component (type 24). Its type, cast and the tank
// fields the spawn fill uses so far.

#include "vehicle/components/c_scene_vehicle_component_extended_base.h"
#include "vehicle/geometry/c_fluid_contents.h"

#include <cstdint>

class c_scene_vehicle_component_water : public c_scene_vehicle_component_extended_base
{
public:
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    [[nodiscard]] c_scene_vehicle_component_water* as_water() override;

    std::int32_t fluid_type = 1;
    float fluid_fill = 1.0f;
    bool spawner_pending = true;
    c_fluid_contents contained_volume;
    // Written by the compartment rebuild: -1 and null when the part lies in no compartment.
    std::int32_t compartment_index = -1;
    c_vehicle_compartment* compartment = nullptr;
};
