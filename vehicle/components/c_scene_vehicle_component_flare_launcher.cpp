#include "vehicle/components/c_scene_vehicle_component_flare_launcher.h"

e_vehicle_component_type c_scene_vehicle_component_flare_launcher::get_type() const
{
    return e_vehicle_component_type::flare_launcher;
}

c_scene_vehicle_component_flare_launcher* c_scene_vehicle_component_flare_launcher::as_flare_launcher()
{
    return this;
}
