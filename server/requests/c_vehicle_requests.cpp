/*
 * Answers two requests on whole vehicles. A state request serialises a loaded vehicle twice, once
 * as the network state, which is also kept per sender as the base of the next delta, and once as
 * the transforms. The results and the connector links go into the sender's pending update, and
 * then the sender's motion bookkeeping is cleared, so the updates that follow build on what was
 * just queued. Clearing all vehicles removes nothing itself: it tells the add-ons and marks the
 * registry records. Both requests draw on the sender's per-tick budget.
 */
#include "server/requests/c_vehicle_requests.h"

#include "game/application/c_addon_notifications.h"
#include "net/messages/byte_array_compression.h"
#include "net/messages/byte_array_delta.h"
#include "net/messages/network_messages.h"
#include "net/messages/server_to_client_events.h"
#include "server/requests/c_request_budget.h"
#include "server/session/c_network_peer.h"
#include "vehicle/components/c_scene_vehicle_component_connector.h"
#include "world/scene/c_scene.h"

namespace
{

// The vehicle's state with the content flags, in binary; false when it does not fit an archive.
bool write_vehicle_state(c_scene_vehicle& vehicle, std::uint32_t flags, vx_array<std::uint8_t>& bytes)
{
    vx_archive archive(e_archive_mode::binary, true);
    vehicle.serialise_state(archive, archive.root(), flags);
    return archive.copy_output(bytes);
}

// Stops at the first match, so it relies on a peer having at most one entry in the list. Returning
// at once also means the index is never used after the erase has shifted the later entries.
void forget_peer(vx_ring_array<body_peer_entry>& entries, std::uint16_t peer_id)
{
    for (std::uint32_t i = 0; i < entries.size(); ++i)
    {
        if (entries.at(i).peer_id == peer_id)
        {
            entries.erase_at(i);
            return;
        }
    }
}

} // namespace

c_vehicle_requests::c_vehicle_requests(c_scene& scene, c_addon_notifications& addons,
                                       c_request_budget& budget)
    : m_scene(scene), m_addons(addons), m_budget(budget)
{
}

void c_vehicle_requests::get_vehicle_state(c_network_peer& sender, std::uint32_t vehicle_id)
{
    const vehicle_registry_record* record = m_scene.vehicle_registry.find(vehicle_id);
    vehicle_local_entry* entry = record != nullptr ? record->entry : nullptr;
    // These checks come before the budget, so asking for a vehicle that is unknown or still
    // loading costs the sender none of its answers for the tick.
    if (entry == nullptr || !entry->is_ready() || !entry->vehicle || sender.update_message == nullptr)
        return;
    if (!m_budget.take_vehicle_state_answer(sender, vehicle_id))
        return;
    c_scene_vehicle& vehicle = *entry->vehicle;
    // The bodies' tasks write what is serialised.
    vehicle.wait_body_tasks();
    c_server_to_client_event_list& events = sender.update_message->events;

    vx_array<std::uint8_t> bytes;
    if (write_vehicle_state(vehicle, vehicle_state_networks, bytes))
    {
        const auto id = static_cast<std::int32_t>(vehicle_id);
        // The stored bytes belong to this sender and this vehicle. The second lookup relies on the
        // opened entry being found, since the result is used directly below.
        c_sent_vehicle_state* stored = sender.find_sent_vehicle_state(id);
        if (stored == nullptr)
        {
            sender.open_sent_vehicle_state(id);
            stored = sender.find_sent_vehicle_state(id);
        }
        vx_array<std::uint8_t> delta;
        // On the first answer the stored bytes are empty, so no delta is queued and the new bytes
        // only become the base. A second request then sends the difference between the first and
        // second states.
        if (stored->state.size() != 0 && byte_array_delta_encode(stored->state, bytes, delta))
        {
            auto event = vx_make_owned<c_server_to_client_event_set_initial_vehicle_state>();
            event->vehicle_id = vehicle_id;
            event->state = std::move(delta);
            events.push_back(std::move(event));
            stored->delta_sent = true;
        }
        // Moved in only after the encode, which still needs the previous bytes as its base.
        stored->state = std::move(bytes);
    }

    vx_array<std::uint8_t> physics;
    vx_array<std::uint8_t> block;
    // The transforms are compressed whole rather than as a delta, so this event needs no earlier
    // state at the receiver.
    if (write_vehicle_state(vehicle, vehicle_state_transform, physics) && byte_array_compress(physics, block))
    {
        auto event = vx_make_owned<c_server_to_client_event_sync_vehicle_physics>();
        event->vehicle_id = vehicle_id;
        event->physics_state = std::move(block);
        events.push_back(std::move(event));
    }

    for (const vx_owned_ptr<c_scene_vehicle_body>& body : vehicle.bodies)
    {
        for (const vx_owned_ptr<c_scene_vehicle_component_base>& component : body->components)
        {
            const c_scene_vehicle_component_connector* connector = component->as_connector();
            // The event names the partner's vehicle through its body, so a connector whose partner
            // has no body cannot be reported and is passed over like an unlinked one.
            if (connector == nullptr || connector->partner == nullptr || connector->partner->body == nullptr)
                continue;
            auto event = vx_make_owned<c_server_to_client_event_create_connection>();
            event->vehicle_id_a = vehicle_id;
            event->voxel_a = connector->voxel_position;
            event->vehicle_id_b = connector->partner->body->collision_identity.vehicle_id;
            event->voxel_b = connector->partner->voxel_position;
            events.push_back(std::move(event));
        }
    }

    // The motion updates that follow start afresh for this peer.
    for (const vx_owned_ptr<c_scene_vehicle_body>& body : vehicle.bodies)
    {
        body->motion.remove_peer_entry(sender.peer_id);
        for (body_sync_state* part : body->moving_parts)
        {
            if (part != nullptr)
                forget_peer(part->peer_entries, sender.peer_id);
        }
    }
}

void c_vehicle_requests::clear_all_vehicles(const c_network_peer& sender)
{
    if (!m_budget.take_clear_all_vehicles(sender))
        return;
    for (const vx_owned_ptr<vehicle_registry_record>& record : m_scene.vehicle_registry.records)
    {
        if (record->player_created == 0 || record->pending_removal != 0)
            continue;
        // The add-ons are told before the record is marked, so during the callback this loop has
        // not yet flagged the vehicle for removal.
        m_addons.playlists_on_vehicle_despawn(record->id, -1);
        record->mark_despawn();
    }
}
