#pragma once
// c_scene_vehicle_component_basic_dynamic: the basic dynamic component (type 12). Only its type so far.

#include "vehicle/components/c_scene_vehicle_component_extended_base.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"

class c_scene_vehicle_component_basic_dynamic : public c_scene_vehicle_component_extended_base
{
public:
    [[nodiscard]] e_vehicle_component_type get_type() const override;

    // The definition's first number input.
    c_vehicle_logic_slot_input_f32 number_input;
};
