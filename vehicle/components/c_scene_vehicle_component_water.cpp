#include "vehicle/components/c_scene_vehicle_component_water.h"

e_vehicle_component_type c_scene_vehicle_component_water::get_type() const
{
    return e_vehicle_component_type::water;
}

c_scene_vehicle_component_water* c_scene_vehicle_component_water::as_water()
{
    return this;
}
