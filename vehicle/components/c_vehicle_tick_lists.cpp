/*
 * Fills and empties the per-tick lists and keeps a running answer, for the simulate and post-tick
 * lists, on whether their parts may run apart. Adding a part leaves that answer alone; the next
 * question catches up by visiting the parts appended since the last one.
 */
#include "vehicle/components/c_vehicle_tick_lists.h"

#include "vehicle/components/c_scene_vehicle_component_dynamic_base.h"

void c_vehicle_tick_lists::clear()
{
    for (list_type* list :
         {&pre_tick, &simulate, &post_tick, &late, &physics_effect, &blade_strike, &rocket, &jet, &ninth})
    {
        list->destroy();
    }
    // The answers must go with the lists: a list refilled to its old length would otherwise keep
    // the verdict on its former parts.
    m_simulate = {};
    m_post_tick = {};
}

template <typename Ask>
bool c_vehicle_tick_lists::ask_apart(const list_type& list, apart_answer& answer, Ask ask)
{
    // A list emptied some other way is asked again from its start.
    if (list.size() < answer.asked)
        answer = {};
    for (; answer.asked < list.size(); ++answer.asked)
    {
        const c_scene_vehicle_component_dynamic_base* part = list.at(answer.asked);
        // One refusal or null entry holds until a reset; later parts are then counted without
        // being asked.
        answer.apart = answer.apart && part != nullptr && ask(*part);
    }
    return answer.apart;
}

bool c_vehicle_tick_lists::simulates_apart()
{
    return ask_apart(simulate, m_simulate, [](const auto& part) { return part.simulates_apart(); });
}

bool c_vehicle_tick_lists::post_ticks_apart()
{
    return ask_apart(post_tick, m_post_tick, [](const auto& part) { return part.post_ticks_apart(); });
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
