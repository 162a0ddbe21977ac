/*
 * Tells creatures whether a point lies in a vehicle's flooded compartment, and hands their events
 * to the peers. The water test narrows in steps: the index picks the vehicles, their grown world
 * bounds reject distant points, and only then are the bodies searched.
 */
#include "world/scene/scene_creatures.h"

#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "net/messages/server_to_client_events.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/scene/c_scene_vehicle.h"
#include "world/scene/c_scene.h"
#include "world/scene/c_scene_peer_session.h"
#include "world/scene/vehicle_water_index.h"

namespace
{

// The first body of a vehicle whose world bounds, grown by the margin, hold the point and whose
// compartment there answers.
bool water_in(const vehicle_local_entry& entry, const vx_vec3d& point, creature_vehicle_water_hit& hit)
{
    const double m = scene_creature_water::creature_water_margin;
    const c_scene_vehicle& vehicle = *entry.vehicle;
    vx_aabbd bounds;
    if (!vehicle.compute_world_bounds(bounds))
        return false;
    // With bounds from x = 10 and the 1 m margin, x = 9.2 passes and x = 8.9 does not. The negated
    // form also turns away a NaN coordinate, since every comparison with it is false.
    if (!(point.x >= bounds.min.x - m && point.x <= bounds.max.x + m && point.y >= bounds.min.y - m &&
          point.y <= bounds.max.y + m && point.z >= bounds.min.z - m && point.z <= bounds.max.z + m))
        return false;
    vehicle_body_water found;
    if (!first_flooded_body(vehicle, point, point, found))
        return false;
    hit.vehicle_id = entry.vehicle_id;
    hit.body_id = found.body;
    // The query names the compartment only by its address; nothing reads an index yet.
    hit.compartment = 0;
    hit.level = found.level;
    hit.velocity = found.velocity;
    return true;
}

} // namespace

bool scene_creature_water::water_at(const vx_vec3d& point, creature_vehicle_water_hit& hit) const
{
    // The index must reach at least as far as the bounds test, or it would leave out vehicles that
    // the test accepts.
    static_assert(creature_water_margin <= vehicle_water_index::margin);
    return visit_water_vehicles_near(m_vehicles, m_index, point,
                                     [&](const vehicle_local_entry& entry)
                                     { return water_in(entry, point, hit); });
}

void scene_creature_peers::to_every_peer(maker make, const void* values, std::size_t)
{
    if (m_session == nullptr)
        return;
    // The maker runs once per peer, so each peer is given its own event.
    for_each_peer(*m_session, [&](c_scene_peer& peer) { peer.append_update_event(make(values)); });
}
