#include "vehicle/components/c_scene_vehicle_component_force_emitter.h"

e_vehicle_component_type c_scene_vehicle_component_force_emitter::get_type() const
{
    return e_vehicle_component_type::force_emitter;
}

c_scene_vehicle_component_force_emitter* c_scene_vehicle_component_force_emitter::as_force_emitter()
{
    return this;
}

bool c_scene_vehicle_component_force_emitter::has_sub_body() const
{
    return true;
}

float* c_scene_vehicle_component_force_emitter::get_sub_body_mass()
{
    separate_mass = 10.0f;
    return &separate_mass;
}

float* c_scene_vehicle_component_force_emitter::get_sub_body_gravity()
{
    return &separate_mass_ratio;
}
