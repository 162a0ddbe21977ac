#include "vehicle/components/c_scene_vehicle_component_door_manual.h"

e_vehicle_component_type c_scene_vehicle_component_door_manual::get_type() const
{
    return e_vehicle_component_type::door_manual;
}

c_scene_vehicle_component_door_manual* c_scene_vehicle_component_door_manual::as_door_manual()
{
    return this;
}
