#include "vehicle/components/c_scene_vehicle_component_fire.h"

e_vehicle_component_type c_scene_vehicle_component_fire::get_type() const
{
    return e_vehicle_component_type::fire;
}

c_scene_vehicle_component_fire* c_scene_vehicle_component_fire::as_fire()
{
    return this;
}
