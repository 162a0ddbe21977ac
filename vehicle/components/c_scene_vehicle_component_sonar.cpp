#include "vehicle/components/c_scene_vehicle_component_sonar.h"

e_vehicle_component_type c_scene_vehicle_component_sonar::get_type() const
{
    return e_vehicle_component_type::sonar;
}

c_scene_vehicle_component_sonar* c_scene_vehicle_component_sonar::as_sonar()
{
    return this;
}
