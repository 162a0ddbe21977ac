#pragma once
// c_scene_vehicle_component_microprocessor: the microprocessor component (type 37). Only its type and cast so
// far.

#include "vehicle/components/c_scene_vehicle_component_extended_base.h"

class c_scene_vehicle_component_microprocessor : public c_scene_vehicle_component_extended_base
{
public:
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    [[nodiscard]] c_scene_vehicle_component_microprocessor* as_microprocessor() override;
};
