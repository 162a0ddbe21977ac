#include "vehicle/components/c_scene_vehicle_component_logic_gate.h"

e_vehicle_component_type c_scene_vehicle_component_logic_gate::get_type() const
{
    return e_vehicle_component_type::logic_gate;
}

c_scene_vehicle_component_logic_gate* c_scene_vehicle_component_logic_gate::as_logic_gate()
{
    return this;
}
