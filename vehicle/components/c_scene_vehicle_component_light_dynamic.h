#pragma once
// c_scene_vehicle_component_light_dynamic: the light dynamic component (type 11). Only its type so far.

#include "vehicle/components/c_scene_vehicle_component_light.h"

class c_scene_vehicle_component_light_dynamic : public c_scene_vehicle_component_light
{
public:
    [[nodiscard]] e_vehicle_component_type get_type() const override;
};
