#include "vehicle/components/c_scene_vehicle_component_steam.h"

e_vehicle_component_type c_scene_vehicle_component_steam::get_type() const
{
    return e_vehicle_component_type::steam;
}

c_scene_vehicle_component_steam* c_scene_vehicle_component_steam::as_steam()
{
    return this;
}

c_scene_vehicle_component_steam::c_scene_vehicle_component_steam() = default;

// Members go in reverse order: texts, sounds, ports, then the extended base.
c_scene_vehicle_component_steam::~c_scene_vehicle_component_steam() = default;
