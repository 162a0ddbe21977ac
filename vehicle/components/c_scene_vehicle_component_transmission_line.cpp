/*
 * Answers the virtual type query with the transmission line type.
 */
#include "vehicle/components/c_scene_vehicle_component_transmission_line.h"

e_vehicle_component_type c_scene_vehicle_component_transmission_line::get_type() const
{
    return e_vehicle_component_type::transmission_line;
}
