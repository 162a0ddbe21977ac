#include "vehicle/components/c_scene_vehicle_component_tool.h"

e_vehicle_component_type c_scene_vehicle_component_tool::get_type() const
{
    return e_vehicle_component_type::tool;
}

c_scene_vehicle_component_tool* c_scene_vehicle_component_tool::as_tool()
{
    return this;
}
