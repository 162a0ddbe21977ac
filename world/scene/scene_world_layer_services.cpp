/*
 * Forwards questions to the parts of the scene that can answer them and keeps almost no state of
 * its own. Sea height and wind go straight to the sources given at construction, while compartment
 * water needs a search through the vehicles. The peer calls depend on the public session pointer,
 * which has to be set before them; while it is null they announce nothing and recognise nobody.
 * Fire and flare calls drive the effects held in the node passed in.
 */
#include "world/scene/scene_world_layer_services.h"

#include "engine/physics/vx_physics_scene_object.h"
#include "net/messages/server_to_client_events.h"
#include "world/characters/object/character_physics_binding.h"
#include "world/environment/c_scene_ocean.h"
#include "world/objects/c_object_record.h"
#include "world/objects/c_scene_object.h"
#include "world/scene/c_scene_peer_session.h"
#include "world/scene/c_vehicle_local_container.h"

bool scene_world_layer_services::water_level_at(const vx_vec3d& point, const void*& compartment,
                                                float& level) const
{
    for (const vx_owned_ptr<vehicle_local_entry>& entry : m_vehicles.entries)
    {
        // Tested before entry->vehicle is dereferenced, so an entry that is not ready is passed
        // over.
        if (!entry->is_ready_with_bodies())
            continue;
        const c_scene_vehicle& vehicle = *entry->vehicle;
        for (std::uint32_t b = 0; b < vehicle.body_count(); ++b)
        {
            // The first answer ends the search, so on a true return compartment and level come
            // from the same body.
            if (vehicle.query_water_level(b, point, compartment, level))
                return true;
        }
    }
    return false;
}

double scene_world_layer_services::surface_height_at(const vx_vec3d& position) const
{
    return m_ocean.surface_height_at(position);
}

void scene_world_layer_services::emit_fire(world_fire_node& node)
{
    node.fire_effect.emit(node.position, vx_vec3{}, node.radius, node.intensity, 0.1f, false);
}

void scene_world_layer_services::show_flare(world_fire_node& node)
{
    node.flare_effect.emit(node.position, vx_color{10, 10, 10, 255}, true, 0.6f);
}

void scene_world_layer_services::emit_point(const vx_vec3d&)
{
    ++points_emitted;
}

void scene_world_layer_services::announce_remove_drill_rod_data(std::uint32_t pseudo_id)
{
    if (session == nullptr)
        return;
    announce_to_every_peer<c_server_to_client_event_remove_drill_rod_data>(*session, [&](auto& event)
                                                                           { event.object_id = pseudo_id; });
}

vx_vec3 scene_world_layer_services::wind_at(const vx_vec3d& position) const
{
    return m_wind.wind_at(position);
}

bool scene_world_layer_services::is_peer_character(std::uint16_t peer_id,
                                                   const vx_physics_scene_object& object) const
{
    if (session == nullptr)
        return false;
    const c_object_record* record = find_peer_character(*session, peer_id);
    // A peer without a character record gives false before the record is dereferenced.
    return record != nullptr && character_owns_physics_object(*record, object);
}
