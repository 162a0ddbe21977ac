/*
 * Settles one vehicle's recorded work at its turn, reading the record's flags before the record
 * itself is handed on.
 */
#include "world/scene/vehicle_apart_pass_tally.h"

#include "engine/core/random.h"
#include "engine/physics/vx_physics_scene.h"
#include "vehicle/scene/c_scene_vehicle.h"

void vehicle_apart_pass_tally::hand_on(c_scene_vehicle& vehicle, bool apart, vx_physics_scene* physics)
{
    if (physics != nullptr)
        vehicle.simulate_commands.hand_on(*physics);
    const vehicle_simulate_record& record = vehicle.simulate_record;
    m_order_dependent = m_order_dependent || record.order_dependent();
    // A vehicle apart drew from the pass's start: the same numbers only if none were drawn before.
    if (apart && vehicle.simulate_random_draws > 0 && (m_drawn > 0 || random_state() != m_random_start))
        m_order_dependent = true;
    // Counted and skipped only after the check above, so a vehicle's own draws never count against
    // it: a first vehicle drawing 3 passes, a later one apart drawing 1 is flagged.
    m_drawn += vehicle.simulate_random_draws;
    random_skip(vehicle.simulate_random_draws);
    m_oil_written = m_oil_written || record.wrote_oil();
    m_oil_users += record.read_oil() || record.wrote_oil() ? 1u : 0u;
    vehicle.simulate_record.hand_on();
}
