#include "vehicle/components/c_scene_vehicle_component_microprocessor.h"

e_vehicle_component_type c_scene_vehicle_component_microprocessor::get_type() const
{
    return e_vehicle_component_type::microprocessor;
}

c_scene_vehicle_component_microprocessor* c_scene_vehicle_component_microprocessor::as_microprocessor()
{
    return this;
}
