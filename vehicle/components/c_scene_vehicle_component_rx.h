#pragma once
// c_scene_vehicle_component_rx: the rx component (type 45). Only its type and cast so far.

#include "vehicle/components/c_scene_vehicle_component_extended_base.h"

class c_scene_vehicle_component_rx;

// A receiver as the scene's radio link list holds it.
struct vehicle_radio_link
{
    c_scene_vehicle_component_rx* receiver = nullptr;
};

class c_scene_vehicle_component_rx : public c_scene_vehicle_component_extended_base
{
public:
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    [[nodiscard]] c_scene_vehicle_component_rx* as_rx() override;

    // Listed in the scene's radio link list while the vehicle is in the scene.
    vehicle_radio_link radio_link{this};
};
