#include "vehicle/components/c_scene_vehicle_component_nuclear.h"

e_vehicle_component_type c_scene_vehicle_component_nuclear::get_type() const
{
    return e_vehicle_component_type::nuclear;
}

c_scene_vehicle_component_nuclear* c_scene_vehicle_component_nuclear::as_nuclear()
{
    return this;
}

c_scene_vehicle_component_nuclear::c_scene_vehicle_component_nuclear() = default;

// Members go in reverse order: texts, sounds, ports, then the extended base.
c_scene_vehicle_component_nuclear::~c_scene_vehicle_component_nuclear() = default;

void c_scene_vehicle_component_nuclear::attach(vx_physics_scene*, vx_physics_scene_object*, const vx_vec3&,
                                               c_scene_vehicle_component_nuclear& other,
                                               vx_physics_scene_object*, const vx_vec3&)
{
    partner = &other;
    other.partner = this;
}
