/*
 * Adds nothing to the dynamic base but a type, given once at run time and once as a compile-time
 * set.
 */
#pragma once
// c_scene_vehicle_component_transmission_line: the transmission line component (type 6). Only its type so
// far.

#include "vehicle/components/c_scene_vehicle_component_dynamic_base.h"

class c_scene_vehicle_component_transmission_line : public c_scene_vehicle_component_dynamic_base
{
public:
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    // Must hold the type that get_type returns, so both answers agree.
    static constexpr vehicle_component_type_set component_types{e_vehicle_component_type::transmission_line};
};

static_assert(component_types_nest<c_scene_vehicle_component_transmission_line,
                                   c_scene_vehicle_component_dynamic_base>);
