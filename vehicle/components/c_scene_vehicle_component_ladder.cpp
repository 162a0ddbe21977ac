/*
 * Tells callers holding a base pointer that this component is a ladder.
 */
#include "vehicle/components/c_scene_vehicle_component_ladder.h"

e_vehicle_component_type c_scene_vehicle_component_ladder::get_type() const
{
    return e_vehicle_component_type::ladder;
}
