#include "vehicle/components/c_scene_vehicle_component_connector.h"

e_vehicle_component_type c_scene_vehicle_component_connector::get_type() const
{
    return e_vehicle_component_type::connector;
}

c_scene_vehicle_component_connector* c_scene_vehicle_component_connector::as_connector()
{
    return this;
}
