#include "vehicle/components/c_scene_vehicle_component_rx.h"

e_vehicle_component_type c_scene_vehicle_component_rx::get_type() const
{
    return e_vehicle_component_type::rx;
}

c_scene_vehicle_component_rx* c_scene_vehicle_component_rx::as_rx()
{
    return this;
}
