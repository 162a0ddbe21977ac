#include "vehicle/components/c_scene_vehicle_component_jet_engine.h"

e_vehicle_component_type c_scene_vehicle_component_jet_engine::get_type() const
{
    return e_vehicle_component_type::jet_engine;
}

c_scene_vehicle_component_jet_engine* c_scene_vehicle_component_jet_engine::as_jet_engine()
{
    return this;
}
