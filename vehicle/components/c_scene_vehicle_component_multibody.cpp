#include "vehicle/components/c_scene_vehicle_component_multibody.h"

e_vehicle_component_type c_scene_vehicle_component_multibody::get_type() const
{
    return e_vehicle_component_type::multibody;
}

c_scene_vehicle_component_multibody* c_scene_vehicle_component_multibody::as_multibody()
{
    return this;
}
