#include "vehicle/components/c_scene_vehicle_component_radar.h"

e_vehicle_component_type c_scene_vehicle_component_radar::get_type() const
{
    return e_vehicle_component_type::radar;
}

c_scene_vehicle_component_radar* c_scene_vehicle_component_radar::as_radar()
{
    return this;
}
