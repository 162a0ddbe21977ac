/*
 * Supplies little more than a type id on top of the extended base, whose record code it calls
 * unchanged.
 */
#include "vehicle/components/c_scene_vehicle_component_no_sleep.h"

c_scene_vehicle_component_no_sleep::c_scene_vehicle_component_no_sleep()
{
    keeps_record_keys = false;
}

e_vehicle_component_type c_scene_vehicle_component_no_sleep::get_type() const
{
    return e_vehicle_component_type::no_sleep;
}

void c_scene_vehicle_component_no_sleep::serialise(std::uint32_t flags, vx_archive& archive,
                                                   vx_xml_node* element)
{
    c_scene_vehicle_component_extended_base::serialise(flags, archive, element);
}

void c_scene_vehicle_component_no_sleep::register_ports()
{
    // The base's version is not called, so nothing fills the lists again here.
    slot_lists.clear();
}
