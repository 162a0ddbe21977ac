#include "vehicle/components/c_vehicle_tick_lists.h"

void c_vehicle_tick_lists::clear()
{
    for (list_type* list :
         {&pre_tick, &simulate, &post_tick, &late, &physics_effect, &blade_strike, &rocket, &jet, &ninth})
    {
        list->destroy();
    }
}

void c_vehicle_tick_lists::add_simulate(c_scene_vehicle_component_dynamic_base* component)
{
    simulate.push_back(component);
}

void c_vehicle_tick_lists::add_pre_tick_simulate_post_tick(c_scene_vehicle_component_dynamic_base* component)
{
    pre_tick.push_back(component);
    simulate.push_back(component);
    post_tick.push_back(component);
}

void c_vehicle_tick_lists::add_simulate_post_tick(c_scene_vehicle_component_dynamic_base* component)
{
    simulate.push_back(component);
    post_tick.push_back(component);
}
