#include "vehicle/components/c_scene_vehicle_component_engine.h"

e_vehicle_component_type c_scene_vehicle_component_engine::get_type() const
{
    return e_vehicle_component_type::engine;
}

c_scene_vehicle_component_engine* c_scene_vehicle_component_engine::as_engine()
{
    return this;
}
