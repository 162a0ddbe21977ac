#include "vehicle/components/c_scene_vehicle_component_no_sleep.h"

e_vehicle_component_type c_scene_vehicle_component_no_sleep::get_type() const
{
    return e_vehicle_component_type::no_sleep;
}

c_scene_vehicle_component_no_sleep* c_scene_vehicle_component_no_sleep::as_no_sleep()
{
    return this;
}
