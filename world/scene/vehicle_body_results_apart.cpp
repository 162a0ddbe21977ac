/*
 * Lets vehicles apply their body tick results into their own records first and passes those
 * records to the world later. begin sets up one cleared mark per vehicle, apply sets the mark when
 * it records, and hand_on plays back marked vehicles; its false return tells the caller that
 * nothing was recorded for that index.
 */
#include "world/scene/vehicle_body_results_apart.h"

#include "vehicle/scene/c_scene_vehicle.h"

bool vehicle_body_results_apart::may_go_apart(const c_scene_vehicle& vehicle)
{
    // Commands already waiting would be mixed with the newly recorded ones.
    if (vehicle.tick_account.state() == vehicle_tick_account::e_state::asleep ||
        vehicle.simulate_commands.size() != 0)
        return false;
    for (const vx_owned_ptr<c_scene_vehicle_body>& body : vehicle.bodies)
    {
        if (body->physics_object != nullptr && body->tick_task != nullptr &&
            body->compartments.is_in_flight())
            return false;
    }
    return true;
}

void vehicle_body_results_apart::begin(std::uint32_t count)
{
    m_apart.assign(count, 0);
    m_handed_on = 0;
}

void vehicle_body_results_apart::apply(std::uint32_t i, c_scene_vehicle& vehicle, vx_physics_scene& physics,
                                       bool authority)
{
    if (!spread || i >= m_apart.size() || !may_go_apart(vehicle))
        return;
    vehicle.apply_body_tick_results_recorded(physics, authority);
    m_apart[i] = 1;
}

bool vehicle_body_results_apart::hand_on(std::uint32_t i, c_scene_vehicle& vehicle, vx_physics_scene& physics)
{
    if (i >= m_apart.size() || m_apart[i] == 0)
        return false;
    vehicle.simulate_commands.hand_on(physics);
    vehicle.simulate_record.hand_on();
    ++m_handed_on;
    return true;
}
