/*
 * Moves loose ore lumps out of the world and into vehicle hoppers. Each zone first tests the lumps
 * against a world-aligned box around its turned box, which is cheap, and then tests those that
 * pass in body space, which is exact. A lump is removed from the world only after the hopper's
 * store has accepted it. Zones are served in list order, so where two overlap the earlier one
 * chooses first.
 */
#include "world/scene/hopper_ore_intake.h"

#include "engine/core/rate_limited_log.h"
#include "vehicle/components/c_scene_vehicle_component_steam.h"
#include "world/environment/c_world_layers.h"
#include "world/objects/c_object_record.h"

#include <cmath>
#include <string>

namespace
{

// The world box around the zone's box as its body transform places it; false when the
// transform or the box is not finite.
bool zone_world_bounds(const hopper_zone& zone, vx_vec3d& low, vx_vec3d& high)
{
    const vx_vec3d centre_local{(zone.box_min.x + zone.box_max.x) * 0.5,
                                (zone.box_min.y + zone.box_max.y) * 0.5,
                                (zone.box_min.z + zone.box_max.z) * 0.5};
    const vx_vec3d half{(zone.box_max.x - zone.box_min.x) * 0.5, (zone.box_max.y - zone.box_min.y) * 0.5,
                        (zone.box_max.z - zone.box_min.z) * 0.5};
    const vx_mat4d& m = zone.body_transform;
    const vx_vec3d centre = m.transform_point(centre_local);
    vx_vec3d reach;
    double* out[3] = {&reach.x, &reach.y, &reach.z};
    // Absolute values let every half extent widen the reach, so the box covers all eight turned
    // corners. Half extents of 2, 1, 1 turned a quarter about y reach 1, 1, 2.
    for (int row = 0; row < 3; ++row)
    {
        // Column-major: element (row, column) at column * 4 + row.
        *out[row] =
            std::fabs(m[row]) * half.x + std::fabs(m[4 + row]) * half.y + std::fabs(m[8 + row]) * half.z;
    }
    low = {centre.x - reach.x, centre.y - reach.y, centre.z - reach.z};
    high = {centre.x + reach.x, centre.y + reach.y, centre.z + reach.z};
    return std::isfinite(low.x) && std::isfinite(low.y) && std::isfinite(low.z) && std::isfinite(high.x) &&
           std::isfinite(high.y) && std::isfinite(high.z);
}

// The faces count as inside, and a NaN coordinate fails its comparisons, so such a point is
// outside.
bool inside(const vx_vec3d& p, const vx_vec3d& low, const vx_vec3d& high)
{
    return p.x >= low.x && p.x <= high.x && p.y >= low.y && p.y <= high.y && p.z >= low.z && p.z <= high.z;
}

} // namespace

void hopper_ore_intake::run(c_world_layers& layers, vehicle_peers* peers, rate_limited_log* log)
{
    // Reset before the early return, so a tick without zones or lumps reports 0.
    m_caught = 0;
    const auto& zones = layers.hopper_zones;
    const auto& lumps = layers.items;
    if (zones.size() == 0 || lumps.size() == 0)
        return;
    for (std::uint32_t z = 0; z < zones.size(); ++z)
    {
        const hopper_zone& zone = *zones.at(z);
        c_scene_vehicle_component_steam* hopper = zone.component;
        vx_vec3d low;
        vx_vec3d high;
        if (hopper == nullptr || !zone_world_bounds(zone, low, high))
            continue;
        std::uint32_t taken = 0;
        // The body's inverse, made for the first lump within the zone's world box.
        bool inverted = false;
        vx_mat4d inverse;
        for (std::uint32_t i = 0; i < lumps.size(); ++i)
        {
            c_world_item_tracker& lump = *lumps.at(i);
            c_object_record* record = lump.record;
            if (record == nullptr || record->is_removed_or_transient() || !zone.takes(lump.ore_type) ||
                !inside(lump.position, low, high))
                continue;
            if (!inverted)
            {
                inverse = zone.body_transform.inverse();
                inverted = true;
            }
            // The world box is larger than a turned zone. A square of half side 1 turned 45
            // degrees reaches about 1.41 along x and z, so a lump 1.3 off on both passes the first
            // test but is refused here.
            if (!inside(inverse.transform_point(lump.position), zone.box_min, zone.box_max))
                continue;
            // Tested only once a further lump is known to lie inside: eight lumps in the box are
            // no cap hit, a ninth is.
            if (taken >= lumps_per_zone_per_tick)
            {
                ++m_cap_hits;
                if (log != nullptr)
                    log->write("hopper intake", "[WARNING] a hopper of vehicle " +
                                                    std::to_string(zone.vehicle_id) + " took " +
                                                    std::to_string(lumps_per_zone_per_tick) +
                                                    " ore lumps in one tick; the rest wait for the next");
                break;
            }
            // A refusal ends the zone's turn for this tick and leaves the lump in the world.
            if (!hopper->take_into_store(peers, zone.vehicle_id, zone.body_index, lump.ore_type))
                break;
            record->release_item_tracker();
            record->mark_removed();
            ++taken;
            ++m_caught;
        }
    }
}
