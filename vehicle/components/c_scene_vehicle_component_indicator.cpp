#include "vehicle/components/c_scene_vehicle_component_indicator.h"

e_vehicle_component_type c_scene_vehicle_component_indicator::get_type() const
{
    return e_vehicle_component_type::indicator;
}

c_scene_vehicle_component_indicator* c_scene_vehicle_component_indicator::as_indicator()
{
    return this;
}
