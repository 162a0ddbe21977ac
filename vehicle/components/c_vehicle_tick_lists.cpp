#include "vehicle/components/c_vehicle_tick_lists.h"

#include "vehicle/components/c_scene_vehicle_component_dynamic_base.h"

void c_vehicle_tick_lists::clear()
{
    for (list_type* list :
         {&pre_tick, &simulate, &post_tick, &late, &physics_effect, &blade_strike, &rocket, &jet, &ninth})
    {
        list->destroy();
    }
    m_simulate_asked = 0;
    m_simulate_apart = true;
}

bool c_vehicle_tick_lists::simulates_apart()
{
    // A list emptied some other way is asked again from its start.
    if (simulate.size() < m_simulate_asked)
    {
        m_simulate_asked = 0;
        m_simulate_apart = true;
    }
    for (; m_simulate_asked < simulate.size(); ++m_simulate_asked)
    {
        const c_scene_vehicle_component_dynamic_base* part = simulate.at(m_simulate_asked);
        m_simulate_apart = m_simulate_apart && part != nullptr && part->simulates_apart();
    }
    return m_simulate_apart;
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
