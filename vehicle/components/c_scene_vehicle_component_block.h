#pragma once
// c_scene_vehicle_component_block: a structural block (type 0). Base fields only; drawn with the common body.

#include "vehicle/components/c_scene_vehicle_component_base.h"

class c_scene_vehicle_component_block : public c_scene_vehicle_component_base
{
public:
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    [[nodiscard]] c_scene_vehicle_component_block* as_block() override;
};
