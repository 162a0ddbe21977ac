#include "vehicle/components/c_scene_vehicle_component_ski.h"

e_vehicle_component_type c_scene_vehicle_component_ski::get_type() const
{
    return e_vehicle_component_type::ski;
}

bool c_scene_vehicle_component_ski::has_sub_body() const
{
    return true;
}

float* c_scene_vehicle_component_ski::get_sub_body_mass()
{
    separate_mass = 10.0f;
    return &separate_mass;
}

float* c_scene_vehicle_component_ski::get_sub_body_gravity()
{
    return &separate_mass_ratio;
}
