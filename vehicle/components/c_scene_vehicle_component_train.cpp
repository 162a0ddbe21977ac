#include "vehicle/components/c_scene_vehicle_component_train.h"

e_vehicle_component_type c_scene_vehicle_component_train::get_type() const
{
    return e_vehicle_component_type::train;
}

c_scene_vehicle_component_train* c_scene_vehicle_component_train::as_train()
{
    return this;
}
