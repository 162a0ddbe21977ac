#include "vehicle/components/c_scene_vehicle_component_button.h"

e_vehicle_component_type c_scene_vehicle_component_button::get_type() const
{
    return e_vehicle_component_type::button;
}

c_scene_vehicle_component_button* c_scene_vehicle_component_button::as_button()
{
    return this;
}
