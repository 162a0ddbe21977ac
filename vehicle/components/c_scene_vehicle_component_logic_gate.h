#pragma once
// c_scene_vehicle_component_logic_gate: the logic gate component (type 16). Only its type and cast so far.

#include "vehicle/components/c_scene_vehicle_component_extended_base.h"

class c_scene_vehicle_component_logic_gate : public c_scene_vehicle_component_extended_base
{
public:
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    [[nodiscard]] c_scene_vehicle_component_logic_gate* as_logic_gate() override;
};
