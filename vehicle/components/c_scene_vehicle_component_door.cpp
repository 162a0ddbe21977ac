#include "vehicle/components/c_scene_vehicle_component_door.h"

e_vehicle_component_type c_scene_vehicle_component_door::get_type() const
{
    return e_vehicle_component_type::door;
}

c_scene_vehicle_component_door* c_scene_vehicle_component_door::as_door()
{
    return this;
}
