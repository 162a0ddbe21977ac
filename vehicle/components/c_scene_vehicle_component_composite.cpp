#include "vehicle/components/c_scene_vehicle_component_composite.h"

e_vehicle_component_type c_scene_vehicle_component_composite::get_type() const
{
    return e_vehicle_component_type::composite;
}

c_scene_vehicle_component_composite* c_scene_vehicle_component_composite::as_composite()
{
    return this;
}
