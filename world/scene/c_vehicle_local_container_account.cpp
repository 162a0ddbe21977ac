// Each vehicle's cost against its share of the tick: the account's decision at the start of the
// world tick, its line and the physics sleep of a vehicle put to sleep.
#include "engine/core/vx_log_output.h"
#include "engine/physics/vx_physics_scene.h"
#include "world/scene/c_vehicle_local_container.h"

#include <cmath>
#include <string>

namespace
{

std::string account_place_of(const c_scene_vehicle& vehicle)
{
    const vx_vec3d at = vehicle.transform.translation();
    // Whole metres; a place that is not finite is said as such.
    const auto metres = [](double v)
    { return std::isfinite(v) && std::fabs(v) < 1e15 ? std::to_string(std::llround(v)) : std::string("?"); };
    return "at " + metres(at.x) + ", " + metres(at.y) + ", " + metres(at.z);
}

vx_log_output& account_console()
{
    return console_log();
}

} // namespace

void c_vehicle_local_container::account_vehicles(vx_physics_scene* physics, std::uint64_t tick)
{
    for (const vx_owned_ptr<vehicle_local_entry>& entry : entries)
    {
        if (!entry->is_ready())
            continue;
        c_scene_vehicle& vehicle = *entry->vehicle;
        const auto found = contact_points.find(entry->vehicle_id);
        const std::uint32_t contacts = found != contact_points.end() ? found->second : 0;
        vehicle.parts_step = vehicle.tick_account.note_tick(tick, entry->vehicle_id, contacts);
        if (!vehicle.tick_account.take_change())
            continue;
        if (vehicle.tick_account.state() == vehicle_tick_account::e_state::asleep)
        {
            // Its water tasks stop with its parts: a finished task's forces would wake it.
            vehicle.wait_body_tasks();
            for (const vx_owned_ptr<c_scene_vehicle_body>& body : vehicle.bodies)
            {
                if (physics != nullptr && body->physics_object != nullptr)
                    physics->sleep_island(body->physics_object);
            }
        }
        if (!m_share_log)
            m_share_log.emplace(load_log != nullptr ? *load_log : account_console());
        const std::string owner = describe_vehicle ? describe_vehicle(*entry) : std::string();
        (void)m_share_log->write("vehicle share " + std::to_string(entry->vehicle_id),
                                 "[WARNING] Vehicle " + std::to_string(entry->vehicle_id) + " (" +
                                     (owner.empty() ? "" : owner + ", ") + account_place_of(vehicle) + ") " +
                                     vehicle.tick_account.describe());
    }
}
