#include "vehicle/components/c_scene_vehicle_component_winch.h"

e_vehicle_component_type c_scene_vehicle_component_winch::get_type() const
{
    return e_vehicle_component_type::winch;
}

c_scene_vehicle_component_winch* c_scene_vehicle_component_winch::as_winch()
{
    return this;
}
