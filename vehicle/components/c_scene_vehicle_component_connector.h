#pragma once
// c_scene_vehicle_component_connector: the connector component (type 17). Only its type and cast so far.

#include "vehicle/components/c_scene_vehicle_component_handle.h"

class c_scene_vehicle_component_connector : public c_scene_vehicle_component_handle
{
public:
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    [[nodiscard]] c_scene_vehicle_component_connector* as_connector() override;
};
