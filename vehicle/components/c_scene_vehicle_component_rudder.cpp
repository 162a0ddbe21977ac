#include "vehicle/components/c_scene_vehicle_component_rudder.h"

e_vehicle_component_type c_scene_vehicle_component_rudder::get_type() const
{
    return e_vehicle_component_type::rudder;
}
