#include "vehicle/components/c_scene_vehicle_component_weapon.h"

e_vehicle_component_type c_scene_vehicle_component_weapon::get_type() const
{
    return e_vehicle_component_type::weapon;
}

c_scene_vehicle_component_weapon* c_scene_vehicle_component_weapon::as_weapon()
{
    return this;
}
