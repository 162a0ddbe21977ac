#include "vehicle/components/c_scene_vehicle_component_monitor.h"

e_vehicle_component_type c_scene_vehicle_component_monitor::get_type() const
{
    return e_vehicle_component_type::monitor;
}

c_scene_vehicle_component_monitor* c_scene_vehicle_component_monitor::as_monitor()
{
    return this;
}
