#include "vehicle/components/c_scene_vehicle_component_wheel.h"

#include "definitions/c_component_definition.h"

e_vehicle_component_type c_scene_vehicle_component_wheel::get_type() const
{
    return e_vehicle_component_type::wheel;
}

bool c_scene_vehicle_component_wheel::has_sub_body() const
{
    return true;
}

float* c_scene_vehicle_component_wheel::get_sub_body_mass()
{
    separate_mass = definition != nullptr ? definition->mass : 0.0f;
    return &separate_mass;
}

float* c_scene_vehicle_component_wheel::get_sub_body_gravity()
{
    return &separate_mass_ratio;
}
