/*
 * Picks the tanks out of a body's mixed components by walking them in list order, so a tank's
 * index is its rank among the tanks, not its place in the component list.
 */
#include "vehicle/bodies/body_fluid_tanks.h"

c_scene_vehicle_component_water* as_fluid_tank(c_scene_vehicle_component_dynamic_base* component)
{
    if (component == nullptr)
        return nullptr;
    c_scene_vehicle_component_water* water = component->as_water();
    if (water == nullptr || water->sub_type() != static_cast<std::int32_t>(e_water_component_type::tank))
        return nullptr;
    return water;
}

c_scene_vehicle_component_water* body_fluid_tank(const c_scene_vehicle_body& body, std::uint32_t index)
{
    c_scene_vehicle_component_water* found = nullptr;
    visit_body_fluid_tanks(body,
                           [&](std::uint32_t at, c_scene_vehicle_component_water& tank)
                           {
                               // The visit has no early exit and runs on to the last component
                               // after the match.
                               if (at == index && found == nullptr)
                                   found = &tank;
                           });
    return found;
}
