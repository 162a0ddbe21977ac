#include "vehicle/components/c_scene_vehicle_component_gyro.h"

e_vehicle_component_type c_scene_vehicle_component_gyro::get_type() const
{
    return e_vehicle_component_type::gyro;
}
