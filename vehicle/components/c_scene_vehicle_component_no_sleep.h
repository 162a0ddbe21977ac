#pragma once
// c_scene_vehicle_component_no_sleep: the no sleep component (type 46). Only its type and cast so far.

#include "vehicle/components/c_scene_vehicle_component_extended_base.h"

class c_scene_vehicle_component_no_sleep : public c_scene_vehicle_component_extended_base
{
public:
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    [[nodiscard]] c_scene_vehicle_component_no_sleep* as_no_sleep() override;
};
