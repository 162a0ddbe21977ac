#include "vehicle/components/c_scene_vehicle_component_parachute.h"

e_vehicle_component_type c_scene_vehicle_component_parachute::get_type() const
{
    return e_vehicle_component_type::parachute;
}

c_scene_vehicle_component_parachute* c_scene_vehicle_component_parachute::as_parachute()
{
    return this;
}
