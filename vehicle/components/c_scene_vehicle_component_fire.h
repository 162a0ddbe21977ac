/*
 * Ties a class to a single type id, reported by get_type at run time and listed in component_types
 * for the cast; ports, records and resets are inherited from the extended base.
 */
#pragma once
// c_scene_vehicle_component_fire: the fire component (type 26). Only its type and cast so far.

#include "vehicle/components/c_scene_vehicle_component_extended_base.h"

class c_scene_vehicle_component_fire : public c_scene_vehicle_component_extended_base
{
public:
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    static constexpr vehicle_component_type_set component_types{e_vehicle_component_type::fire};
};

static_assert(component_types_nest<c_scene_vehicle_component_fire, c_scene_vehicle_component_extended_base>);

inline c_scene_vehicle_component_fire* c_scene_vehicle_component_base::as_fire()
{
    return component_cast<c_scene_vehicle_component_fire>(this);
}
