// The paced state sync: one object's physics state or one vehicle's state delta per run, then a
// pause in proportion to the bytes sent.

#include "world/scene/c_scene_streaming.h"

#include "engine/physics/vx_physics_scene_object.h"
#include "net/messages/byte_array_delta.h"
#include "net/messages/server_to_client_events.h"
#include "settings/c_peer_sent_state.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/live_objects/object_sync_records.h"
#include "world/objects/c_object_registry.h"
#include "world/scene/c_scene_peer_session.h"
#include "world/scene/c_vehicle_local_container.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{

// The limits are squared distances, so no square root is needed: under 50 units weighs 5, under
// 100 weighs 4, under 200 weighs 3, under 400 weighs 2, and anything farther weighs 1.
std::uint32_t vehicle_weight(float d)
{
    if (d < 2500.0f)
        return 5;
    if (d < 10000.0f)
        return 4;
    if (d < 40000.0f)
        return 3;
    if (d < 160000.0f)
        return 2;
    return 1;
}

// A stamp ahead of the current tick counts as no wait; the plain unsigned difference would wrap to
// a huge score and win at once.
std::uint64_t ticks_since(std::uint64_t now, std::uint64_t then)
{
    return now > then ? now - then : 0;
}

} // namespace

// Objects and vehicles compete for the run on one score, the ticks since their last sync, which
// for vehicles is multiplied by the distance weight. A vehicle 60 units from its nearest peer that
// has waited 30 ticks scores 4 * 30 = 120 and goes before an object that has waited 100.
void c_scene_streaming::sync_one_state(const streaming_context& context)
{
    if (sync_countdown > 0)
    {
        --sync_countdown;
        return;
    }
    const std::uint64_t now = context.network_tick;
    std::vector<c_scene_peer*> remotes;
    if (context.session != nullptr)
        for_each_remote_peer(*context.session, [&](c_scene_peer& peer) { remotes.push_back(&peer); });

    // Scores must beat this strictly, so a candidate stamped in the current tick is not chosen,
    // and on a tie the one found first stays, objects before vehicles.
    std::uint64_t best = 0;
    c_object_record* object = nullptr;
    vehicle_local_entry* vehicle = nullptr;
    if (context.objects != nullptr)
    {
        for (c_object_record* record : context.objects->live_records())
        {
            // A player moves its own character; one whose player left is the server's to move,
            // and while it sleeps nothing moves it.
            if ((record->live_object &&
                 (record->live_object->attachment != nullptr || record->live_object->offline_asleep)) ||
                (record->type == dynamic_object_type_character && record->char_type == 0 &&
                 record->without_player == 0) ||
                record->type == dynamic_object_type_drill_rod || remotes.empty())
                continue;
            const std::uint64_t score = ticks_since(now, record->last_sync_tick);
            if (score > best)
            {
                best = score;
                object = record;
            }
        }
    }
    for (const vx_owned_ptr<vehicle_local_entry>& entry : context.container.entries)
    {
        if (!entry->is_ready_with_bodies())
            continue;
        const vx_vec3d position = entry->vehicle->transform.column3(3);
        // The nearest remote peer sets the weight; the others do not add to it.
        float d = FLT_MAX;
        bool any = false;
        for (const c_scene_peer* peer : remotes)
        {
            d = std::min(d, streaming_distance_sq(peer->streaming_position(), position));
            any = true;
        }
        if (!any)
            continue;
        const std::uint64_t score = vehicle_weight(d) * ticks_since(now, entry->last_sync_tick);
        if (score > best)
        {
            best = score;
            vehicle = entry.get();
            // At most one of the two pointers may stay set, because the send below tests the
            // object first.
            object = nullptr;
        }
    }
    if (object == nullptr && vehicle == nullptr)
    {
        sync_countdown = 5;
        return;
    }

    std::uint32_t count = 0;
    if (object != nullptr)
    {
        // The record's sync record (creatures have none); chosen or not, the record waits its
        // turn again.
        object->last_sync_tick = now;
        if (context.physics != nullptr && write_object_sync_record(*context.physics, *object, m_sync_buffer))
        {
            // The pause counts the record once, however many peers receive it.
            count = m_sync_buffer.size();
            for (c_scene_peer* peer : remotes)
            {
                auto event = vx_make_owned<c_server_to_client_event_sync_object_physics>();
                event->object_id = object->id;
                event->physics_state.assign_bytes(m_sync_buffer);
                peer->append_update_event(std::move(event));
            }
        }
    }
    else
    {
        // Stamped before anything can fail, so a vehicle whose state cannot be written does not
        // win every run and hold up the rest.
        vehicle->last_sync_tick = now;
        vx_archive archive(e_archive_mode::binary, true);
        // The state is written once, but each peer gets its own delta, taken against the bytes
        // stored for that peer.
        vehicle->vehicle->serialise_state(archive, archive.root(), vehicle_state_networks);
        if (!archive.copy_output(m_sync_buffer))
        {
            // Larger than an archive holds: nothing this run.
            sync_countdown = 5;
            return;
        }
        const vx_vec3d position = vehicle->vehicle->transform.column3(3);
        vx_array<std::uint8_t> delta;
        for (c_scene_peer* peer : remotes)
        {
            // Peers 1000 units or more away are passed over with their stored bytes untouched, so
            // a later delta still starts from the older state. The negated test also passes over a
            // distance that is not a number.
            c_peer_sent_state* sent = peer->sent_state();
            if (sent == nullptr ||
                !(streaming_distance_sq(peer->streaming_position(), position) < 1000000.0f))
                continue;
            c_sent_vehicle_state* element =
                sent->find_sent_vehicle_state(static_cast<std::int32_t>(vehicle->vehicle_id));
            if (element == nullptr || !element->delta_sent)
                continue;
            // A state of another length gives no delta; the peer keeps its bytes until a full
            // state is asked for again.
            // An unchanged state gives no delta (the encoder would give one unchanged run).
            if (element->state.size() == m_sync_buffer.size() &&
                (m_sync_buffer.size() == 0 ||
                 std::memcmp(element->state.data(), m_sync_buffer.data(), m_sync_buffer.size()) == 0))
                continue;
            if (!byte_array_delta_encode(element->state, m_sync_buffer, delta))
                continue;
            // These bytes are the base of the peer's next delta, so they may be replaced only
            // after the encoding above has read the old ones.
            element->state.assign_bytes(m_sync_buffer);
            if (delta.size() == 0)
                continue;
            // The first delta queued sets the pause; those for further peers do not lengthen it.
            if (count == 0)
                count = delta.size();
            auto event = vx_make_owned<c_server_to_client_event_delta_update_vehicle_state>();
            event->vehicle_id = vehicle->vehicle_id;
            event->delta.assign_bytes(delta);
            peer->append_update_event(std::move(event));
        }
    }
    // This works out at 512 bytes per 60 runs, with a floor of 5: 1024 bytes give 61440 >> 9 = 120
    // skipped runs, while 40 bytes give 4 and are raised to 5. A run that sent nothing has a count
    // of 0 and also waits 5.
    sync_countdown = static_cast<std::int32_t>(std::max<std::uint32_t>(5u, (count * 60u) >> 9));
}
