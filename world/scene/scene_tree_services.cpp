/*
 * Hands the tree code the boxes of simulating vehicle bodies and sends tree changes to the remote
 * peers. The box walk gathers physics objects into a member list, then visits them in the same
 * order. The announcements change no tree themselves; they fill an event from their arguments.
 */
#include "world/scene/scene_tree_services.h"

#include "engine/physics/vx_physics_scene_object.h"
#include "net/messages/server_to_client_events.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/scene/c_scene_vehicle.h"
#include "world/scene/c_scene_peer_session.h"
#include "world/scene/c_vehicle_local_container.h"

void scene_tree_services::visit_simulating_bodies(tree_body_visitor& visitor) const
{
    // The objects first, then their boxes: the walk to each object does not wait on the visit
    // before it, and the boxes' reads are asked for a few objects ahead.
    m_objects.clear();
    for (const vx_owned_ptr<vehicle_local_entry>& entry : m_vehicles.entries)
    {
        if (entry->state != vehicle_state_ready || !entry->vehicle)
            continue;
        for (const vx_owned_ptr<c_scene_vehicle_body>& body : entry->vehicle->bodies)
        {
            if (const vx_physics_scene_object* object = body->physics_object)
                m_objects.push_back(object);
        }
    }
    // With 10 objects, index 0 asks for object 4 and index 5 for object 9; from index 6 on, the
    // check below keeps the look-ahead inside the list.
    constexpr std::size_t ahead = 4;
    for (std::size_t i = 0; i < m_objects.size(); ++i)
    {
        if (i + ahead < m_objects.size())
        {
            const vx_physics_scene_object* next = m_objects[i + ahead];
            // The prefetches are hints and change no result, so the distance can be tuned freely.
            __builtin_prefetch(&next->transform);
            __builtin_prefetch(&next->local_aabb_min);
        }
        const vx_physics_scene_object* object = m_objects[i];
        visitor.body_box(vx_aabbd_transform(object->get_transform(),
                                            vx_aabbd{object->local_aabb_min, object->local_aabb_max}));
    }
}

void scene_tree_services::announce_tree_fall(std::uint64_t cell_key, std::uint32_t tree_index,
                                             std::int32_t dynamic_id)
{
    if (session == nullptr)
        return;
    announce_to_remote_peers<c_server_to_client_event_update_tree>(
        *session,
        [&](c_server_to_client_event_update_tree& e)
        {
            // Action 0 marks a fall and goes with a dynamic id; announce_tree_update sends the
            // same event with its own kind and a dynamic id of 0.
            e.action = 0;
            e.tile_group = cell_key;
            e.tree_index = tree_index;
            // The cast keeps the bits: -1 goes out as 4294967295.
            e.dynamic_id = static_cast<std::uint32_t>(dynamic_id);
            e.tree_state = 0;
        });
}

void scene_tree_services::announce_tree_update(std::int32_t kind, std::uint64_t cell_key,
                                               std::uint32_t tree_index, tree_state state)
{
    if (session == nullptr)
        return;
    announce_to_remote_peers<c_server_to_client_event_update_tree>(
        *session,
        [&](c_server_to_client_event_update_tree& e)
        {
            e.action = static_cast<std::uint32_t>(kind);
            e.tile_group = cell_key;
            e.tree_index = tree_index;
            e.dynamic_id = 0;
            e.tree_state = state;
        });
}

void scene_tree_services::announce_dynamic_tree_update(std::int32_t kind, std::int32_t dynamic_id,
                                                       tree_state state)
{
    if (session == nullptr)
        return;
    // A dynamic tree is named by its dynamic id alone, without cell key or tree index, hence the
    // separate event type.
    announce_to_remote_peers<c_server_to_client_event_update_tree_dynamic>(
        *session,
        [&](c_server_to_client_event_update_tree_dynamic& e)
        {
            e.kind = static_cast<std::uint32_t>(kind);
            e.dynamic_id = static_cast<std::uint32_t>(dynamic_id);
            e.tree_state = state;
        });
}
