/*
 * Supplies the type id that marks a component as fire.
 */
#include "vehicle/components/c_scene_vehicle_component_fire.h"

e_vehicle_component_type c_scene_vehicle_component_fire::get_type() const
{
    return e_vehicle_component_type::fire;
}
