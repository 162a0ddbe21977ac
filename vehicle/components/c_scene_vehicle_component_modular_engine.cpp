#include "vehicle/components/c_scene_vehicle_component_modular_engine.h"

e_vehicle_component_type c_scene_vehicle_component_modular_engine::get_type() const
{
    return e_vehicle_component_type::modular_engine;
}

c_scene_vehicle_component_modular_engine* c_scene_vehicle_component_modular_engine::as_modular_engine()
{
    return this;
}
