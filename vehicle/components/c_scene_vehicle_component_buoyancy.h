#pragma once
// c_scene_vehicle_component_buoyancy: a buoyancy component (type 3). Dynamic-base fields and one word of its
// own; no behaviour of its own.

#include "vehicle/components/c_scene_vehicle_component_dynamic_base.h"

class c_scene_vehicle_component_buoyancy : public c_scene_vehicle_component_dynamic_base
{
public:
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    [[nodiscard]] c_scene_vehicle_component_buoyancy* as_buoyancy() override;

    // Kept zero.
    std::uint32_t spare = 0;
};
