#include "vehicle/components/c_scene_vehicle_component_force_emitter.h"

e_vehicle_component_type c_scene_vehicle_component_force_emitter::get_type() const
{
    return e_vehicle_component_type::force_emitter;
}

c_scene_vehicle_component_force_emitter* c_scene_vehicle_component_force_emitter::as_force_emitter()
{
    return this;
}
