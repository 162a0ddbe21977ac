#include "vehicle/components/c_scene_vehicle_component_door_custom.h"

e_vehicle_component_type c_scene_vehicle_component_door_custom::get_type() const
{
    return e_vehicle_component_type::door_custom;
}

c_scene_vehicle_component_door_custom* c_scene_vehicle_component_door_custom::as_door_custom()
{
    return this;
}
