#include "vehicle/components/c_scene_vehicle_component_inventory.h"

e_vehicle_component_type c_scene_vehicle_component_inventory::get_type() const
{
    return e_vehicle_component_type::inventory;
}

c_scene_vehicle_component_inventory* c_scene_vehicle_component_inventory::as_inventory()
{
    return this;
}
