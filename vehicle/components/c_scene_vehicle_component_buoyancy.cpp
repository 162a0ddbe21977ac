/*
 * Supplies the buoyancy type value; the rest is inherited or data.
 */
#include "vehicle/components/c_scene_vehicle_component_buoyancy.h"

e_vehicle_component_type c_scene_vehicle_component_buoyancy::get_type() const
{
    return e_vehicle_component_type::buoyancy;
}
