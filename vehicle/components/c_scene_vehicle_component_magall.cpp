#include "vehicle/components/c_scene_vehicle_component_magall.h"

e_vehicle_component_type c_scene_vehicle_component_magall::get_type() const
{
    return e_vehicle_component_type::magall;
}

c_scene_vehicle_component_magall* c_scene_vehicle_component_magall::as_magall()
{
    return this;
}
