#include "vehicle/components/c_scene_vehicle_component_electric.h"

e_vehicle_component_type c_scene_vehicle_component_electric::get_type() const
{
    return e_vehicle_component_type::electric;
}

c_scene_vehicle_component_electric* c_scene_vehicle_component_electric::as_electric()
{
    return this;
}
