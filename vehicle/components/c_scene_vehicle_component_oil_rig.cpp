#include "vehicle/components/c_scene_vehicle_component_oil_rig.h"

e_vehicle_component_type c_scene_vehicle_component_oil_rig::get_type() const
{
    return e_vehicle_component_type::oil_rig;
}

c_scene_vehicle_component_oil_rig* c_scene_vehicle_component_oil_rig::as_oil_rig()
{
    return this;
}
