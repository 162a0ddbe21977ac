#pragma once
// c_scene_vehicle_component_modular_engine: the modular engine component (type 52). So far its
// type, cast and the two machine islands the body's island build gives it.

#include "vehicle/components/c_scene_vehicle_component_extended_base.h"

class c_vehicle_engine_island;
class c_vehicle_coolant_island;

class c_scene_vehicle_component_modular_engine : public c_scene_vehicle_component_extended_base
{
public:
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    [[nodiscard]] c_scene_vehicle_component_modular_engine* as_modular_engine() override;

    // Owned by the vehicle; null until the island build reaches the part.
    c_vehicle_engine_island* engine_island = nullptr;
    c_vehicle_coolant_island* coolant_island = nullptr;
    // Degrees; the ambient temperature on a first spawn.
    float temperature = 20.0f;
};
