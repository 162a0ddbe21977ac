#include "vehicle/components/c_scene_vehicle_component_wheel.h"

e_vehicle_component_type c_scene_vehicle_component_wheel::get_type() const
{
    return e_vehicle_component_type::wheel;
}
