#pragma once
// c_scene_vehicle_component_block: a structural block (type 0). Base fields only; drawn with the common body.

#include "vehicle/components/c_scene_vehicle_component_base.h"

class c_scene_vehicle_component_block : public c_scene_vehicle_component_base
{
public:
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    static constexpr vehicle_component_type_set component_types{e_vehicle_component_type::block};
};

inline c_scene_vehicle_component_block* c_scene_vehicle_component_base::as_block()
{
    return component_cast<c_scene_vehicle_component_block>(this);
}
