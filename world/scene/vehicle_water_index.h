#pragma once
// The loaded vehicles near a point, for the water steps of animals, props and creatures, which ask
// "which flooded compartment holds this point" thousands of times a tick. Each ready vehicle with
// bodies is one sphere around its world bounds and its bodies' reach, grown by `margin`, binned
// by cell; rebuilt once a tick before those steps. A query visits a superset of the vehicles that
// can hold the point, in the container's order, so each step's exact test and "the first one that
// holds it" read as a walk over every vehicle would.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/spatial/sphere_cell_grid.h"
#include "engine/core/vx_pool_split.h"
#include "world/scene/c_vehicle_local_container.h"

#include <cstdint>
#include <vector>

class c_scene_vehicle;

class vehicle_water_index
{
public:
    // The most any water step grows a vehicle's bounds or a body's reach by.
    static constexpr double margin = 1.0;

    // With `helpers` (a pool whose threads are free) and many vehicles, the spheres are measured
    // side by side: each reads only its own vehicle. They are placed in the container's order.
    void rebuild(const c_vehicle_local_container& vehicles, vx_worker_pool* helpers = nullptr);
    static constexpr std::uint32_t measured_side_by_side_from = 64;

    // visit(entry) for the ready vehicles that may hold the point, in the container's order, until
    // visit returns true; whether it did. A vehicle that left the container since the rebuild is
    // skipped; one that came is not seen until the next rebuild.
    template <typename Visit>
    bool visit_near(const c_vehicle_local_container& vehicles, const vx_vec3d& point, Visit&& visit) const
    {
        return m_grid.visit_near(point,
                                 [&](std::uint32_t i)
                                 {
                                     const placed& p = m_placed[i];
                                     if (p.slot >= vehicles.entries.size() ||
                                         vehicles.entries.at(p.slot).get() != p.entry)
                                         return false;
                                     return visit(*p.entry);
                                 });
    }

private:
    struct placed
    {
        const vehicle_local_entry* entry = nullptr;
        std::uint32_t slot = 0;
    };

    struct sphere
    {
        vx_vec3d centre;
        double radius = 0.0;
        bool measured = false;
    };

    std::vector<placed> m_placed;
    std::vector<sphere> m_spheres;
    vx_pool_split m_split;
    sphere_cell_grid m_grid{64.0};
};

// The first body of the vehicle whose compartment holds `point`: its index and water level, and
// the body's velocity at `at`; false when none does.
struct vehicle_body_water
{
    std::uint32_t body = 0;
    float level = 0.0f;
    vx_vec3 velocity;
};
bool first_flooded_body(const c_scene_vehicle& vehicle, const vx_vec3d& point, const vx_vec3d& at,
                        vehicle_body_water& found);

// visit(entry) over the ready vehicles with bodies that may hold the point: through the index when
// there is one, else over every vehicle, both in the container's order.
template <typename Visit>
bool visit_water_vehicles_near(const c_vehicle_local_container& vehicles, const vehicle_water_index* index,
                               const vx_vec3d& point, Visit&& visit)
{
    if (index != nullptr)
        return index->visit_near(vehicles, point, visit);
    for (const auto& entry : vehicles.entries)
    {
        if (entry && entry->is_ready_with_bodies() && visit(*entry))
            return true;
    }
    return false;
}
