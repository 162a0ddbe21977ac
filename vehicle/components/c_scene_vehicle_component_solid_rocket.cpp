#include "vehicle/components/c_scene_vehicle_component_solid_rocket.h"

e_vehicle_component_type c_scene_vehicle_component_solid_rocket::get_type() const
{
    return e_vehicle_component_type::solid_rocket;
}

c_scene_vehicle_component_solid_rocket* c_scene_vehicle_component_solid_rocket::as_solid_rocket()
{
    return this;
}
