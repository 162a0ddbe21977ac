#include "vehicle/components/c_scene_vehicle_component_pump.h"

e_vehicle_component_type c_scene_vehicle_component_pump::get_type() const
{
    return e_vehicle_component_type::pump;
}

c_scene_vehicle_component_pump* c_scene_vehicle_component_pump::as_pump()
{
    return this;
}
