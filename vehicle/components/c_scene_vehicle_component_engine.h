#pragma once
// c_scene_vehicle_component_engine: the engine component (type 5). Only its type and cast so far.

#include "vehicle/components/c_scene_vehicle_component_extended_base.h"

class c_scene_vehicle_component_engine : public c_scene_vehicle_component_extended_base
{
public:
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    [[nodiscard]] c_scene_vehicle_component_engine* as_engine() override;

    // Degrees; the ambient temperature on a first spawn.
    float temperature = 20.0f;
};
