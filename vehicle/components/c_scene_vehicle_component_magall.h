#pragma once
// c_scene_vehicle_component_magall: the magall component (type 27). Only its type and cast so far.

#include "vehicle/components/c_scene_vehicle_component_handle.h"

class c_scene_vehicle_component_magall : public c_scene_vehicle_component_handle
{
public:
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    [[nodiscard]] c_scene_vehicle_component_magall* as_magall() override;
};
