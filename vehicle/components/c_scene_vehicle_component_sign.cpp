#include "vehicle/components/c_scene_vehicle_component_sign.h"

e_vehicle_component_type c_scene_vehicle_component_sign::get_type() const
{
    return e_vehicle_component_type::sign;
}

c_scene_vehicle_component_sign* c_scene_vehicle_component_sign::as_sign()
{
    return this;
}
