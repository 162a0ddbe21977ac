#include "vehicle/components/c_scene_vehicle_component_light.h"

e_vehicle_component_type c_scene_vehicle_component_light::get_type() const
{
    return e_vehicle_component_type::light;
}

c_scene_vehicle_component_light* c_scene_vehicle_component_light::as_light()
{
    return this;
}
