#include "world/scene/scene_creatures.h"

#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "net/messages/server_to_client_events.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/scene/c_scene_vehicle.h"
#include "world/scene/c_scene.h"
#include "world/scene/c_scene_peer_session.h"

bool scene_creature_water::water_at(const vx_vec3d& point, creature_vehicle_water_hit& hit) const
{
    const double m = creature_water_margin;
    for (const vx_owned_ptr<vehicle_local_entry>& entry : m_vehicles.entries)
    {
        if (!entry || !entry->is_ready_with_bodies())
            continue;
        const c_scene_vehicle& vehicle = *entry->vehicle;
        vx_aabbd bounds;
        if (!vehicle.compute_world_bounds(bounds))
            continue;
        if (!(point.x >= bounds.min.x - m && point.x <= bounds.max.x + m && point.y >= bounds.min.y - m &&
              point.y <= bounds.max.y + m && point.z >= bounds.min.z - m && point.z <= bounds.max.z + m))
            continue;
        for (std::uint32_t b = 0; b < vehicle.body_count(); ++b)
        {
            const void* compartment = nullptr;
            float level = 0.0f;
            if (!vehicle.query_water_level(b, point, compartment, level))
                continue;
            hit.vehicle_id = entry->vehicle_id;
            hit.body_id = b;
            // The query names the compartment only by its address; nothing reads an index yet.
            hit.compartment = 0;
            hit.level = level;
            hit.velocity = {};
            if (const vx_physics_scene_object* object = vehicle.bodies.at(b)->physics_object)
            {
                const vx_vec3 offset = vx_vec3_from_vec3d(point - object->transform.translation());
                hit.velocity = object->linear_velocity + vx_vec3_cross(object->angular_velocity, offset);
            }
            return true;
        }
    }
    return false;
}

void scene_creature_peers::to_every_peer(maker make, const void* values)
{
    if (m_session == nullptr)
        return;
    for_each_peer(*m_session, [&](c_scene_peer& peer) { peer.append_update_event(make(values)); });
}
