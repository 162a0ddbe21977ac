/*
 * Bins the loaded vehicles as spheres in a cell grid, and finds which body of a vehicle holds
 * water at a point. A rebuild has two passes: measuring fills one sphere per container slot,
 * perhaps on several threads, then a serial pass places the measured ones in slot order. Queries
 * use the grid's index to look up m_placed, so the two must be filled in step.
 */
#include "world/scene/vehicle_water_index.h"

#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/scene/c_scene_vehicle.h"

#include <algorithm>
#include <cmath>

namespace
{

// A sphere around the vehicle's world bounds and every body's reach; false when it has neither.
bool vehicle_sphere(const c_scene_vehicle& vehicle, vx_vec3d& centre, double& radius)
{
    vx_aabbd bounds;
    bool any = false;
    if (vehicle.compute_world_bounds(bounds))
    {
        centre = (bounds.min + bounds.max) * 0.5;
        radius = (bounds.max - bounds.min).length() * 0.5;
        any = true;
    }
    for (std::uint32_t b = 0; b < vehicle.body_count(); ++b)
    {
        vx_vec3d at;
        double reach = 0.0;
        if (!vehicle.carrier_reach(b, at, reach))
            continue;
        if (!any)
        {
            // Without world bounds the first body with a reach seeds the sphere; later bodies only
            // widen it, and the centre stays put.
            centre = at;
            radius = reach;
            any = true;
            continue;
        }
        // With radius 5, a body 4 away that reaches 3 widens it to 7.
        radius = std::max(radius, (at - centre).length() + reach);
    }
    return any && std::isfinite(radius);
}

} // namespace

void vehicle_water_index::rebuild(const c_vehicle_local_container& vehicles, vx_worker_pool* helpers)
{
    m_placed.clear();
    m_grid.clear();
    const std::uint32_t count = vehicles.entries.size();
    // Sized before the ranges run, so each range writes only its own elements and the vector never
    // reallocates under them.
    m_spheres.assign(count, {});
    auto measure = [&](std::uint32_t begin, std::uint32_t end)
    {
        for (std::uint32_t slot = begin; slot < end; ++slot)
        {
            const vehicle_local_entry* entry = vehicles.entries.at(slot).get();
            sphere& s = m_spheres[slot];
            s.measured = entry != nullptr && entry->is_ready_with_bodies() &&
                         vehicle_sphere(*entry->vehicle, s.centre, s.radius);
        }
    };
    constexpr std::uint32_t vehicles_a_range = 32;
    // With 63 vehicles the pool is withheld even if the caller gave one; from 64 on it is passed
    // along.
    m_split.run(count >= measured_side_by_side_from ? helpers : nullptr, count, vehicles_a_range, measure);
    for (std::uint32_t slot = 0; slot < count; ++slot)
    {
        const sphere& s = m_spheres[slot];
        if (!s.measured)
            continue;
        // Skipped slots make the grid index differ from the slot, so the slot is stored as well.
        m_placed.push_back({vehicles.entries.at(slot).get(), slot});
        m_grid.add(s.centre, s.radius + margin);
    }
    m_grid.build();
}

bool first_flooded_body(const c_scene_vehicle& vehicle, const vx_vec3d& point, const vx_vec3d& at,
                        vehicle_body_water& found)
{
    for (std::uint32_t b = 0; b < vehicle.body_count(); ++b)
    {
        const void* compartment = nullptr;
        float level = 0.0f;
        if (!vehicle.query_water_level(b, point, compartment, level))
            continue;
        found = {b, level, {}};
        if (const vx_physics_scene_object* object = vehicle.bodies.at(b)->physics_object)
        {
            // Subtracted in double before narrowing, which keeps the small offset exact enough far
            // from the world's origin.
            const vx_vec3 offset = vx_vec3_from_vec3d(at - object->transform.translation());
            // Velocity of a point on a turning body: a spin of 2 rad/s about y with offset (3, 0,
            // 0) adds (0, 0, -6).
            found.velocity = object->linear_velocity + vx_vec3_cross(object->angular_velocity, offset);
        }
        return true;
    }
    return false;
}
