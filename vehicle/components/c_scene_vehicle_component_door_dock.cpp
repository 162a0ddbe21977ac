#include "vehicle/components/c_scene_vehicle_component_door_dock.h"

e_vehicle_component_type c_scene_vehicle_component_door_dock::get_type() const
{
    return e_vehicle_component_type::door_dock;
}

c_scene_vehicle_component_door_dock* c_scene_vehicle_component_door_dock::as_door_dock()
{
    return this;
}

void c_scene_vehicle_component_door_dock::attach(vx_physics_scene*, vx_physics_scene_object*, const vx_vec3&,
                                                 c_scene_vehicle_component_door_dock& other,
                                                 vx_physics_scene_object*, const vx_vec3&)
{
    partner = &other;
    other.partner = this;
}

void c_scene_vehicle_component_door_dock::detach()
{
    if (partner != nullptr && partner->partner == this)
    {
        partner->partner = nullptr;
        partner->dock_joint = nullptr;
    }
    partner = nullptr;
    dock_joint = nullptr;
}
