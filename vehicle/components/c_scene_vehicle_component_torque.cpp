#include "vehicle/components/c_scene_vehicle_component_torque.h"

e_vehicle_component_type c_scene_vehicle_component_torque::get_type() const
{
    return e_vehicle_component_type::torque;
}

c_scene_vehicle_component_torque* c_scene_vehicle_component_torque::as_torque()
{
    return this;
}
