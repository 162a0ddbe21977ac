#include "vehicle/components/c_scene_vehicle_component_door_manual_sliding.h"

e_vehicle_component_type c_scene_vehicle_component_door_manual_sliding::get_type() const
{
    return e_vehicle_component_type::door_manual_sliding;
}

c_scene_vehicle_component_door_manual_sliding*
c_scene_vehicle_component_door_manual_sliding::as_door_manual_sliding()
{
    return this;
}
