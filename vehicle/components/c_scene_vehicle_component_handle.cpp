#include "vehicle/components/c_scene_vehicle_component_handle.h"

e_vehicle_component_type c_scene_vehicle_component_handle::get_type() const
{
    return e_vehicle_component_type::handle;
}

c_scene_vehicle_component_handle* c_scene_vehicle_component_handle::as_handle()
{
    return this;
}

bool c_scene_vehicle_component_handle::can_interact() const
{
    return true;
}
