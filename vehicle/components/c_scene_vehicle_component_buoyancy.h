#pragma once
// c_scene_vehicle_component_buoyancy: a buoyancy component (type 3). Dynamic-base fields and one word of its
// own; no behaviour of its own.

#include "vehicle/components/c_scene_vehicle_component_dynamic_base.h"

class c_scene_vehicle_component_buoyancy : public c_scene_vehicle_component_dynamic_base
{
public:
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    static constexpr vehicle_component_type_set component_types{e_vehicle_component_type::buoyancy};

    // Kept zero.
    std::uint32_t spare = 0;
};

static_assert(
    component_types_nest<c_scene_vehicle_component_buoyancy, c_scene_vehicle_component_dynamic_base>);

inline c_scene_vehicle_component_buoyancy* c_scene_vehicle_component_base::as_buoyancy()
{
    return component_cast<c_scene_vehicle_component_buoyancy>(this);
}
