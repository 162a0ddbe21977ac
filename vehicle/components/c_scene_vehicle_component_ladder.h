#pragma once
// c_scene_vehicle_component_ladder: the ladder component (type 19). Only its type and cast so far.

#include "vehicle/components/c_scene_vehicle_component_dynamic_base.h"

class c_scene_vehicle_component_ladder : public c_scene_vehicle_component_dynamic_base
{
public:
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    [[nodiscard]] c_scene_vehicle_component_ladder* as_ladder() override;

    // The character on the ladder; null when none.
    const void* climbing_reference = nullptr;
};
