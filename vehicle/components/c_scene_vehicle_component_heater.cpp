#include "vehicle/components/c_scene_vehicle_component_heater.h"

e_vehicle_component_type c_scene_vehicle_component_heater::get_type() const
{
    return e_vehicle_component_type::heater;
}
