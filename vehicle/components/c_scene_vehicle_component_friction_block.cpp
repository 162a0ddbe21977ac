#include "vehicle/components/c_scene_vehicle_component_friction_block.h"

e_vehicle_component_type c_scene_vehicle_component_friction_block::get_type() const
{
    return e_vehicle_component_type::friction_block;
}
