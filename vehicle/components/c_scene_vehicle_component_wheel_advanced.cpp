#include "vehicle/components/c_scene_vehicle_component_wheel_advanced.h"

e_vehicle_component_type c_scene_vehicle_component_wheel_advanced::get_type() const
{
    return e_vehicle_component_type::wheel_advanced;
}

c_scene_vehicle_component_wheel_advanced* c_scene_vehicle_component_wheel_advanced::as_wheel_advanced()
{
    return this;
}
