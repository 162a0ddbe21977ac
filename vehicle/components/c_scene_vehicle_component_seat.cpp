#include "vehicle/components/c_scene_vehicle_component_seat.h"

e_vehicle_component_type c_scene_vehicle_component_seat::get_type() const
{
    return e_vehicle_component_type::seat;
}

c_scene_vehicle_component_seat* c_scene_vehicle_component_seat::as_seat()
{
    return this;
}
