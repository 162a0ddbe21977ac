#include "vehicle/components/c_scene_vehicle_component_rope_hook.h"

e_vehicle_component_type c_scene_vehicle_component_rope_hook::get_type() const
{
    return e_vehicle_component_type::rope_hook;
}

c_scene_vehicle_component_rope_hook* c_scene_vehicle_component_rope_hook::as_rope_hook()
{
    return this;
}
