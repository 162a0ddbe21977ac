#include "vehicle/components/c_scene_vehicle_component_door_dock.h"

e_vehicle_component_type c_scene_vehicle_component_door_dock::get_type() const
{
    return e_vehicle_component_type::door_dock;
}

c_scene_vehicle_component_door_dock* c_scene_vehicle_component_door_dock::as_door_dock()
{
    return this;
}
