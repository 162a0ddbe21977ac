#pragma once
// c_scene_vehicle_component_basic: a plain component without behaviour (type 9). Base fields only; drawn with
// the common body.

#include "vehicle/components/c_scene_vehicle_component_base.h"

class c_scene_vehicle_component_basic : public c_scene_vehicle_component_base
{
public:
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    static constexpr vehicle_component_type_set component_types{e_vehicle_component_type::basic};
};
