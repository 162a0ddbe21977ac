#pragma once
// c_scene_vehicle_component_gyro: the gyro component (type 14). Only its type so far.

#include "vehicle/components/c_scene_vehicle_component_extended_base.h"

class c_scene_vehicle_component_gyro : public c_scene_vehicle_component_extended_base
{
public:
    [[nodiscard]] e_vehicle_component_type get_type() const override;
};
