#pragma once
// c_scene_vehicle_component_winch: the winch component (type 20). Only its type and cast so far.

#include "vehicle/components/c_scene_vehicle_component_multibody.h"

class c_scene_vehicle_component_winch : public c_scene_vehicle_component_multibody
{
public:
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    [[nodiscard]] c_scene_vehicle_component_winch* as_winch() override;
};
