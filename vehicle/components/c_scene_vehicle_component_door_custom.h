#pragma once
// c_scene_vehicle_component_door_custom: the door custom component (type 30). Only its type and cast so far.

#include "vehicle/components/c_scene_vehicle_component_extended_base.h"

struct c_vehicle_opening_rect;

class c_scene_vehicle_component_door_custom : public c_scene_vehicle_component_extended_base
{
public:
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    [[nodiscard]] c_scene_vehicle_component_door_custom* as_door_custom() override;

    // A controlling piece (type 4): the opening of its frame; valid until the next build.
    c_vehicle_opening_rect* opening = nullptr;
};
