/*
 * Gives the component its type value; all other behaviour is inherited.
 */
#include "vehicle/components/c_scene_vehicle_component_basic.h"

e_vehicle_component_type c_scene_vehicle_component_basic::get_type() const
{
    return e_vehicle_component_type::basic;
}
