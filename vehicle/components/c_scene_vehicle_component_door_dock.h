#pragma once
// c_scene_vehicle_component_door_dock: the door dock component (type 29). Only its type and cast so far.

#include "vehicle/components/c_scene_vehicle_component_door.h"

class c_scene_vehicle_component_door_dock : public c_scene_vehicle_component_door
{
public:
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    [[nodiscard]] c_scene_vehicle_component_door_dock* as_door_dock() override;
};
