#pragma once
// c_scene_vehicle_component_door: the door component (type 13). Only its type and cast so far.

#include "vehicle/components/c_scene_vehicle_component_extended_base.h"

struct c_vehicle_opening_rect;

class c_scene_vehicle_component_door : public c_scene_vehicle_component_extended_base
{
public:
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    [[nodiscard]] c_scene_vehicle_component_door* as_door() override;

    // The opening the body build made for this door; valid until the next build.
    c_vehicle_opening_rect* opening = nullptr;
};
