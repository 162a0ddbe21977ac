#include "world/scene/vehicle_water_index.h"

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
            centre = at;
            radius = reach;
            any = true;
            continue;
        }
        radius = std::max(radius, (at - centre).length() + reach);
    }
    return any && std::isfinite(radius);
}

} // namespace

void vehicle_water_index::rebuild(const c_vehicle_local_container& vehicles)
{
    m_placed.clear();
    m_grid.clear();
    for (std::uint32_t slot = 0; slot < vehicles.entries.size(); ++slot)
    {
        const vehicle_local_entry* entry = vehicles.entries.at(slot).get();
        if (entry == nullptr || !entry->is_ready_with_bodies())
            continue;
        vx_vec3d centre;
        double radius = 0.0;
        if (!vehicle_sphere(*entry->vehicle, centre, radius))
            continue;
        m_placed.push_back({entry, slot});
        m_grid.add(centre, radius + margin);
    }
    m_grid.build();
}
