#include "vehicle/components/c_scene_vehicle_component_ski.h"

e_vehicle_component_type c_scene_vehicle_component_ski::get_type() const
{
    return e_vehicle_component_type::ski;
}
