/*
 * Supplies the block type value; everything else comes from the base.
 */
#include "vehicle/components/c_scene_vehicle_component_block.h"

e_vehicle_component_type c_scene_vehicle_component_block::get_type() const
{
    return e_vehicle_component_type::block;
}
