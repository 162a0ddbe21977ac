// Carrying out what the streaming decided: requested unloads, completion of load groups, unload
// groups, the map pass and record clean-up, with the events that tell the peers.

#include "world/scene/c_scene_streaming.h"

#include "engine/core/folders.h"
#include "engine/core/math/scalar.h"
#include "engine/core/rate_limited_log.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/serialise/vx_xml_document.h"
#include "net/messages/byte_array_compression.h"
#include "net/messages/server_to_client_events.h"
#include "settings/c_peer_sent_state.h"
#include "vehicle/file/vehicle_state.h"
#include "world/objects/c_object_registry.h"
#include "world/objects/character_look.h"
#include "world/objects/ropes/c_scene_ropes.h"
#include "world/scene/addon_zone_record.h"
#include "world/scene/c_scene_peer_session.h"
#include "world/scene/c_vehicle_local_container.h"
#include "world/scene/character_detach_ops.h"
#include "world/scene/vehicle_load_warnings.h"
#include "world/scene/vehicle_registry.h"
#include "world/scene/world_map_vehicles.h"

#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{

// Gives callers a streaming_world they can use without a null check. The fallback instance is
// shared by every context that has no world; that works because the base class holds no data and
// its methods do nothing or return fixed values.
streaming_world& world_of(const streaming_context& context)
{
    static streaming_world none;
    return context.world != nullptr ? *context.world : none;
}

void log_line(const streaming_context& context, std::string_view topic, const std::string& line)
{
    if (context.log != nullptr)
        (void)context.log->write(topic, line);
}

// The vehicle's remove event to every remote peer, which forgets its sent state.
void send_remove_vehicle(const streaming_context& context, std::uint32_t vehicle_id)
{
    // Without a session nobody is told, and the unload itself goes on. The same rule holds in the
    // other senders here, so the streaming also runs with no peers at all.
    if (context.session == nullptr)
        return;
    for_each_remote_peer(*context.session,
                         [&](c_scene_peer& peer)
                         {
                             // A new event is made for each peer because append_update_event is
                             // handed the ownership.
                             auto event = vx_make_owned<c_server_to_client_event_remove_vehicle>();
                             event->vehicle_id = vehicle_id;
                             peer.append_update_event(std::move(event));
                             // A peer may have no sent state. Where there is one, it must forget
                             // the vehicle together with the remove event, since complete_group
                             // opens a new sent state when the vehicle loads again.
                             if (c_peer_sent_state* sent = peer.sent_state())
                                 sent->forget_sent_vehicle_state(static_cast<std::int32_t>(vehicle_id));
                         });
}

void send_remove_object(const streaming_context& context, std::uint32_t object_id)
{
    if (context.session != nullptr)
        announce_to_remote_peers<c_server_to_client_event_remove_object>(
            *context.session,
            [&](c_server_to_client_event_remove_object& event) { event.object_id = object_id; });
}

// The live object is freed from what it is attached to and despawned.
void despawn_live_object(const streaming_context& context, c_object_record& record)
{
    // Makes a second call harmless: remove_pending_objects may reach a record here twice, once
    // through the live list and once through the doomed list.
    if (!record.live_object)
        return;
    // With a registry, detach_live_object does the whole job. The steps below are the plain path
    // for a context without one, matching complete_group, which then makes a bare c_scene_object
    // itself.
    if (context.objects != nullptr)
    {
        context.objects->detach_live_object(record, context.physics, false);
        return;
    }
    // Characters are detached while the object still has its physics; releasing the physics and
    // freeing the object come after, in that order.
    if (context.physics != nullptr)
        character_detach_all(*context.physics, *record.live_object);
    if (context.physics != nullptr)
        record.live_object->release_physics(*context.physics);
    record.live_object.reset(nullptr);
}

// The transforms-only form older builds wrote on an unload; still read.
constexpr std::uint32_t state_file_flags = vehicle_state_transform | vehicle_state_networks;

// Reads the state file into the vehicle when there is one. A file larger than the inflate limit is
// not read: the vehicle keeps the state its vehicle file gives.
void apply_state_file(const streaming_context& context, c_scene_vehicle& vehicle, vx_archive& archive)
{
    // The save and the unload write the full vehicle state; older unloads wrote the transforms
    // alone. The bodies' physics states reach their objects through the scene, velocities included.
    if (vx_xml_document::first_child(archive.root(), "vehicle_state") != nullptr)
        (void)serialise_vehicle_state(vehicle, {nullptr, context.physics, 6}, archive, archive.root(),
                                      context.log);
    else if (vx_xml_node* node = archive.child_node(archive.root(), "state"))
        vehicle.serialise_state(archive, node, state_file_flags);
}

void log_state_too_large(const streaming_context& context, std::uint32_t vehicle_id)
{
    log_line(context, "vehicle_state_file",
             "Vehicle state file " + std::string(make_vehicle_state_file_path(vehicle_id).view()) +
                 " is too large and was not read");
}

// Reads the state file on the calling thread, for entries whose load task did not read it ahead.
// Each failure leaves the vehicle as its vehicle file made it, and the load still completes.
void read_state_file(const streaming_context& context, std::uint32_t vehicle_id, c_scene_vehicle& vehicle)
{
    const vx_string path = make_vehicle_state_file_path(vehicle_id);
    std::error_code error;
    const std::uintmax_t size =
        std::filesystem::file_size(std::string(user_data_folder().view()) + std::string(path.view()), error);
    // A vehicle that was never saved has no file, so an error from the size query is an ordinary
    // case and ends without a log line.
    if (error)
        return;
    // The size is checked before the read so that an oversized file is never brought into memory.
    // A file of exactly the limit is still read.
    if (size > byte_array_decompress_limit)
    {
        log_state_too_large(context, vehicle_id);
        return;
    }
    vx_array<std::uint8_t> text;
    if (!read_user_file(context.file_lock, path, text))
    {
        log_vehicle_state_unread(context.log, path, "the file cannot be read");
        return;
    }
    vx_archive archive(e_archive_mode::xml, false);
    if (!archive.load_input(text))
    {
        log_vehicle_state_unread(context.log, path, archive.get_document()->parse_error());
        return;
    }
    apply_state_file(context, vehicle, archive);
}

// The state the load task read and parsed on "vehicle_save" is applied; a load posted without
// one (a load of another kind) reads the file here.
void restore_vehicle_state(const streaming_context& context, vehicle_local_entry& entry,
                           c_scene_vehicle& vehicle)
{
    // There are four outcomes once a state was read ahead: too large gives a log line, a state
    // whose runtime part the load applied gets its physics part here, a state merely parsed is
    // applied in full, and no state at all changes nothing. The file is not read again in any of
    // them.
    if (!entry.state_read_ahead)
    {
        read_state_file(context, entry.vehicle_id, vehicle);
        return;
    }
    // The read-ahead fields are used once. The flag is cleared here and the rest below, which also
    // frees the parsed document instead of keeping it for as long as the vehicle stays loaded.
    entry.state_read_ahead = false;
    if (entry.read_ahead_too_large)
        log_state_too_large(context, entry.vehicle_id);
    else if (entry.read_ahead_state && entry.read_ahead_runtime_applied)
        // The load applied the rest (and said what it had to); the bodies' physics needs the scene.
        (void)serialise_vehicle_state(vehicle, {nullptr, context.physics, 1u << serialise_flag_physics_state},
                                      *entry.read_ahead_state, entry.read_ahead_state->root());
    else if (entry.read_ahead_state)
        apply_state_file(context, vehicle, *entry.read_ahead_state);
    entry.read_ahead_state.reset(nullptr);
    entry.read_ahead_too_large = false;
    entry.read_ahead_runtime_applied = false;
}

// The vehicle and its bodies move to the record's transform.
void move_to_record_transform(const streaming_context& context, c_scene_vehicle& vehicle,
                              const vx_mat4d& target)
{
    // Only between transforms that are finite and invertible; otherwise the vehicle stays.
    if (!transform_is_usable(target) || !transform_is_usable(vehicle.transform))
        return;
    // The delta is the step that takes the current vehicle transform to the target, so applying it
    // to each body keeps the bodies' places relative to each other. For a pure translation from x
    // = 10 to x = 110 it is +100, and a body at x = 12 ends at x = 112.
    const vx_mat4d delta = target * vehicle.transform.inverse();
    // Two usable transforms can still give a product that is not, for example when values
    // overflow. Nothing has been changed up to this point, so returning leaves the vehicle whole.
    if (!transform_is_usable(delta))
        return;
    vehicle.transform = target;
    for (const vx_owned_ptr<c_scene_vehicle_body>& body : vehicle.bodies)
    {
        // The stored motion transform and the physics object's own transform are each moved from
        // their own value. Any difference between the two is carried along by the delta, not
        // reset.
        body->motion.transform = delta * body->motion.transform;
        if (body->physics_object != nullptr && context.physics != nullptr)
            context.physics->set_transform(body->physics_object,
                                           delta * body->physics_object->get_transform());
    }
}

vx_quat map_orientation(const vx_mat4d& transform)
{
    return vx_quat_from_bt_basis(vx_bt_basis_from_columns(transform));
}

// What one map vehicle's add or update event tells a peer.
struct map_vehicle_news
{
    // The values are copied out of the record, so an entry waiting in the map pass stays valid
    // when records are erased from the registry.
    std::uint32_t id = 0;
    vx_vec3d position;
    vx_quat orientation;
    std::uint8_t kind = 1;
    bool flag = false;
};

// A peer the map pass sends to, with what was sent to it.
struct map_peer
{
    c_scene_peer* peer = nullptr;
    c_peer_sent_state* sent = nullptr;
};

// Tells send_map_vehicles which loop order to use. With a common sent state, an add to one peer
// changes what the next peer is sent, so the two orders can give different events; with separate
// states each peer gets the same sequence either way.
bool map_peers_share_a_state(const std::vector<map_peer>& peers)
{
    for (std::size_t a = 0; a < peers.size(); ++a)
    {
        // Starting at a + 1 compares each pair once and no peer with itself: three peers give 0-1,
        // 0-2 and 1-2. No peers or a single one give false.
        for (std::size_t b = a + 1; b < peers.size(); ++b)
        {
            if (peers[a].sent == peers[b].sent || peers[a].peer == peers[b].peer)
                return true;
        }
    }
    return false;
}

// A vehicle record about to be deleted: zones riding on it lose the link for good and stay at
// their last transform; a zone that spawned it keeps the id without the pointer.
void forget_zone_vehicle(const streaming_context& context, const vehicle_registry_record& record)
{
    if (context.zones == nullptr)
        return;
    for (vx_owned_ptr<addon_zone_record>& zone : *context.zones)
    {
        // The second test catches a zone that knows its parent by id alone, its pointer not being
        // set. The world transform is asked for while the link is still there, and its result is
        // dropped; clearing the link first would leave nothing to work it out from.
        if (zone->parent_vehicle == &record ||
            (zone->parent_vehicle == nullptr && zone->vehicle_parent_id == record.id))
        {
            (void)zone->get_world_transform();
            zone->parent_vehicle = nullptr;
            zone->vehicle_parent_id = 0;
        }
        // The raw pointer must go before the record is destroyed. The zone itself is kept.
        if (zone->live_vehicle == &record)
            zone->live_vehicle = nullptr;
    }
}

// An object record about to be deleted: no zone keeps pointing at it.
void forget_zone_object(const streaming_context& context, const c_object_record& record)
{
    if (context.zones == nullptr)
        return;
    for (vx_owned_ptr<addon_zone_record>& zone : *context.zones)
    {
        if (zone->live_object == &record)
        {
            // The zone takes over the object's last transform before the pointer is dropped, so it
            // stays where the object was.
            zone->transform = record.transform;
            zone->live_object = nullptr;
        }
    }
}

} // namespace

// Takes one vehicle out of the container in a fixed order: state text first, then outside
// references, then the map binding, then the container entry, and the record's own fields last. It
// sends no peer event; both callers send the remove event before calling it.
void c_scene_streaming::unload_vehicle(const streaming_context& context, vehicle_registry_record& record,
                                       bool delete_state)
{
    vehicle_local_entry* entry = record.entry;
    // An entry that is still loading or has no vehicle has no state of its own worth keeping, so
    // its state file is neither written nor deleted and a file from an earlier unload remains.
    if (entry != nullptr && entry->vehicle && !entry->is_loading())
    {
        vx_array<std::uint8_t> text;
        // The write is handed to state_files with the finished text, so the vehicle can be
        // destroyed below without waiting for the disk. The delete goes through the same writer.
        if (delete_state)
            state_files.remove(context.file_lock, record.id);
        else if (entry->vehicle->write_state_text(nullptr, text))
            state_files.write(context.file_lock, record.id, std::move(text), context.log);
        else
            log_line(context, "vehicle_state_file",
                     "Vehicle state file " + std::string(make_vehicle_state_file_path(record.id).view()) +
                         " not written: the state is too large");
    }
    if (entry != nullptr)
    {
        // Must come before remove_vehicle, while the pointer still names a living vehicle;
        // afterwards a holder of the reference would be left with a dangling one.
        world_of(context).clear_vehicle_references(entry->vehicle.get());
        entry->state = vehicle_state_removing;
    }
    if (context.map != nullptr)
        context.map->unbind(record.id);
    if (context.physics != nullptr)
        (void)context.container.remove_vehicle(record.id, *context.physics);
    record.load_state = 0;
    // The record outlives its entry, so the pointer is cleared. The map pass reads a null entry as
    // not loading, which lets a record with pending_removal be deleted.
    record.entry = nullptr;
    world_of(context).notify(2, record.id);
    // A discarded vehicle is not kept for a later load: its record is marked here and the next map
    // pass deletes it. Other records stay in the registry with load_state 0.
    if (record.is_discard != 0)
    {
        world_of(context).on_vehicle_despawn(record.id, -1);
        record.pending_removal = 1;
    }
}

void c_scene_streaming::process_requested_unloads(const streaming_context& context)
{
    if (context.physics == nullptr)
        return;
    // The ids are collected first because unloading removes entries from the very container this
    // loop walks.
    std::vector<std::uint32_t> ids;
    for (const vx_owned_ptr<vehicle_local_entry>& entry : context.container.entries)
    {
        if (entry->state == vehicle_state_ready && entry->unload_request != 0)
            ids.push_back(entry->vehicle_id);
    }
    for (const std::uint32_t id : ids)
    {
        vehicle_registry_record* record = context.registry.find(id);
        send_remove_vehicle(context, id);
        // Without a record there is no state file to decide on and no map binding to undo here, so
        // only the container is cleared.
        if (record == nullptr)
        {
            // Every loaded entry has a record; one without leaves all the same.
            (void)context.container.remove_vehicle(id, *context.physics);
            continue;
        }
        // The state file is deleted for a discarded record and for one still marked as a first
        // spawn; for the others the current state is written and restored at the next load.
        unload_vehicle(context, *record, record->is_discard != 0 || record->is_first_spawn != 0);
    }
}

void c_scene_streaming::process_moved_vehicles(const streaming_context& context)
{
    for (const vx_owned_ptr<vehicle_local_entry>& entry : context.container.entries)
    {
        // Entries that are not ready keep their flag and are looked at again in a later call, so a
        // move requested during a load is not lost.
        if (entry->moved == 0 || entry->unload_request != 0 || !entry->is_ready() || !entry->vehicle)
            continue;
        // Cleared before the record lookup, so an entry without a record is not tried again on
        // each call.
        entry->moved = 0;
        const vehicle_registry_record* record = context.registry.find(entry->vehicle_id);
        if (record == nullptr)
            continue;
        c_scene_vehicle& vehicle = *entry->vehicle;
        // Nothing stays attached across the jump.
        if (context.physics != nullptr)
            vehicle_eject_characters(*context.physics, &vehicle.bodies);
        // The transform was already set to the target; the bodies still stand where the physics
        // left them.
        vehicle.transform = vehicle.vehicle_transform_of_body(0);
        // The delta is taken from where body 0 really stands. Had the transform kept its preset
        // target value, the delta would be the identity and the bodies would not move at all.
        move_to_record_transform(context, vehicle, record->transform);
        if (context.physics == nullptr)
            continue;
        for (const vx_owned_ptr<c_scene_vehicle_body>& body : vehicle.bodies)
        {
            if (body->physics_object == nullptr)
                continue;
            // The jump must not carry motion along: a vehicle moved at speed would otherwise
            // continue with its old velocity at the new place.
            context.physics->set_linear_velocity(body->physics_object, vx_vec3());
            context.physics->set_angular_velocity(body->physics_object, vx_vec3());
        }
    }
}

// Works in two stages over possibly many ticks. The first waits until no vehicle of the group is
// loading; the second brings objects to life from the front and then the vehicles. Progress is
// kept in the entry states and in the shrinking object list, so a later call resumes where this
// one stopped.
bool c_scene_streaming::complete_group(const streaming_context& context, streaming_group& group,
                                       std::uint32_t& object_budget)
{
    bool ready = true;
    for (vehicle_registry_record* record : group.vehicles)
    {
        vehicle_local_entry* entry = record->entry;
        // A record without an entry, or one past the loading state, does not hold the group back.
        // The loop does not stop at the first unfinished vehicle, so the others that are done are
        // marked loaded in the same call.
        if (entry == nullptr || entry->state != vehicle_state_loading)
            continue;
        if (c_vehicle_local_container::is_load_done(*entry))
            entry->state = vehicle_state_loaded;
        else
            ready = false;
    }
    if (!ready)
        return false;

    streaming_world& world = world_of(context);
    // Objects go live from the front of the group within the tick's budget; the rest, and the
    // group's vehicles, wait for a later tick.
    while (!group.objects.empty())
    {
        // The test comes after the empty check, so a group without objects still completes when
        // earlier groups have used up the budget. With a budget of 64 and 100 objects, 64 go live
        // in this tick; the other 36 go in the next one, followed by the group's vehicles.
        if (object_budget == 0)
            return false;
        --object_budget;
        c_object_record* record = group.objects.pop_front();
        // The look is settled before the live character wears it and the snapshot carries it.
        if (record->is_character())
            (void)prepare_character_look(*record, context.seasonal_flags);
        // Without a registry a bare object is made, and only if the record has none yet. Either
        // way the record's transform is then copied to it before add_live enters it among the live
        // ones.
        if (context.objects != nullptr)
            context.objects->make_live_object(*record);
        else if (!record->live_object)
            record->live_object = vx_make_owned<c_scene_object>();
        record->live_object->transform = record->transform;
        if (context.objects != nullptr)
            context.objects->add_live(*record);
        record->state = 4;
        world.notify(5, record->id);
        if (context.session != nullptr)
        {
            // The snapshot is written once, after the look and the state are set, and its bytes
            // are copied into each peer's event.
            vx_array<std::uint8_t> snapshot;
            (void)record->write_binary_snapshot(snapshot);
            announce_to_remote_peers<c_server_to_client_event_add_object>(
                *context.session,
                [&](c_server_to_client_event_add_object& event)
                {
                    event.object_id = record->id;
                    event.object_data.assign_bytes(snapshot);
                });
        }
    }

    for (vehicle_registry_record* record : group.vehicles)
    {
        vehicle_local_entry* entry = record->entry;
        if (entry == nullptr || entry->state != vehicle_state_loaded)
            continue;
        // A failed load is undone here instead of blocking the group. The peers get no remove
        // event because they were never sent an add event for it.
        if (!entry->vehicle || entry->vehicle->load_failed)
        {
            world.clear_vehicle_references(entry->vehicle.get());
            entry->state = vehicle_state_removing;
            (void)context.container.remove_vehicle(record->id, *context.physics);
            if (context.map != nullptr)
                context.map->unbind(record->id);
            world.on_vehicle_despawn(record->id, -1);
            record->load_state = 0;
            // remove_vehicle has taken the entry out, so the pointer must not be used again.
            // load_refused then keeps the record from being retried.
            record->entry = nullptr;
            // Its files stay as they were; the load is not tried again in this run.
            record->load_refused = true;
            continue;
        }
        const bool first_spawn = entry->is_first_spawn != 0;
        if (!context.container.attach_loaded(*entry, *context.physics))
            continue;
        c_scene_vehicle& vehicle = *entry->vehicle;
        // The vehicle must be attached before its state is restored, since the bodies' physics
        // goes through the scene. The move follows because the state can carry transforms of its
        // own and the record's transform has the last word.
        restore_vehicle_state(context, *entry, vehicle);
        move_to_record_transform(context, vehicle, record->transform);
        if (first_spawn)
            world.fill_first_spawn(*entry, *record);
        // Set after restoring, placing and filling, so code that looks for ready entries does not
        // meet a half-prepared vehicle.
        entry->state = vehicle_state_ready;
        world.notify(1, record->id);
        if (context.session == nullptr)
            continue;
        warn_on_vehicle_load(*context.session, vehicle_load_note_of(*record, &vehicle));
        for_each_remote_peer(*context.session,
                             [&](c_scene_peer& peer)
                             {
                                 // The order in the queue is the vehicle, then the currency. The
                                 // sent state is opened afterwards, so that state deltas start for
                                 // a vehicle the peer has already been told of.
                                 peer.append_update_event(make_add_vehicle_event(*record, *entry));
                                 auto currency = vx_make_owned<c_server_to_client_event_set_currency>();
                                 currency->currency = world.currency();
                                 currency->research_points = world.research_points();
                                 peer.append_update_event(std::move(currency));
                                 if (c_peer_sent_state* sent = peer.sent_state())
                                     sent->open_sent_vehicle_state(static_cast<std::int32_t>(record->id));
                             });
    }
    return true;
}

void c_scene_streaming::execute_unload_group(const streaming_context& context, streaming_group& group)
{
    streaming_world& world = world_of(context);
    for (c_object_record* record : group.objects)
    {
        send_remove_object(context, record->id);
        despawn_live_object(context, *record);
        // A stored object goes back into the index so that a later search by position can find it.
        // A discarded one is left out because its record is about to be destroyed.
        if (!record->is_discard && context.objects != nullptr)
            context.objects->index_record(*record);
        record->state = 0;
        world.notify(6, record->id);
        // remove_pending_objects looks for this mark. It runs at the end of the same step, after
        // all unload groups.
        if (record->is_discard)
            record->is_removed = true;
    }
    for (vehicle_registry_record* record : group.vehicles)
    {
        send_remove_vehicle(context, record->id);
        unload_vehicle(context, *record, false);
    }
}

void c_scene_streaming::process_groups_and_map(const streaming_context& context)
{
    // The methods called below dereference the physics pointer without testing it, so this check
    // is their precondition.
    if (context.physics == nullptr)
        return;
    // Load groups wait while tiles are still coming in, so nothing goes live over ground that is
    // not simulating yet. Unloading and clean-up run regardless.
    if (world_of(context).tiles_ready())
    {
        // One budget is passed by reference through all groups, so the limit holds for the tick
        // and not for each group. Groups nearer the front of the list are served first.
        std::uint32_t budget = objects_live_per_tick;
        for (std::uint32_t g = 0; g < loading_groups.size();)
        {
            // After an erase the next group slides into index g, so g advances only when the group
            // stays.
            if (complete_group(context, *loading_groups.at(g), budget))
                (void)loading_groups.erase_at(g);
            else
                ++g;
        }
        if (budget == 0)
            log_deferred_objects(context);
    }
    while (!unloading_groups.empty())
    {
        // The group is taken out of the list before it runs, so this local owner keeps it alive
        // until the end of the loop body.
        vx_owned_ptr<streaming_group> group = unloading_groups.erase_at(0);
        execute_unload_group(context, *group);
    }
    map_pass_and_clean_up(context);
    remove_pending_objects(context);
}

void c_scene_streaming::log_deferred_objects(const streaming_context& context) const
{
    std::size_t waiting = 0;
    for (const vx_owned_ptr<streaming_group>& group : loading_groups)
        waiting += group->objects.size();
    // The budget can reach zero exactly as the last object goes live, for example with 64 objects
    // and a budget of 64. Nothing waits then and no line is written.
    if (waiting != 0)
        log_line(context, "streaming_object_budget",
                 "Streaming: " + std::to_string(waiting) + " object(s) wait to go live; " +
                     std::to_string(objects_live_per_tick) + " go live a tick");
}

// Walks all vehicle records once, deleting the pending ones and gathering the map news of the
// others. Adds are tried on every call, so a new vehicle shows up without delay; position updates
// go out on map ticks alone to keep the traffic down.
void c_scene_streaming::map_pass_and_clean_up(const streaming_context& context)
{
    bool map_tick = false;
    // Counting before the comparison makes every 60th call a map tick: from 0, the calls 60, 120
    // and so on.
    if (++map_tick_counter >= 60)
    {
        map_tick_counter = 0;
        map_tick = true;
    }
    if (map_tick)
        map_zone_pass(context);
    // Events of the map pass per peer this tick, against the cap.
    std::unordered_map<const c_scene_peer*, std::uint32_t> sent_this_tick;
    bool capped = false;
    const auto under_cap = [&](const c_scene_peer& peer)
    {
        // A peer not yet in the table starts at 0. Counts 0 to 1023 pass and the 1025th request is
        // refused. Zone events and remove events do not go through this check.
        std::uint32_t& count = sent_this_tick[&peer];
        if (count >= streaming_peer_event_cap)
        {
            capped = true;
            return false;
        }
        ++count;
        return true;
    };
    // One map vehicle's add, or on a map tick its update, to one peer.
    const auto send_map_vehicle =
        [&](c_scene_peer& peer, c_peer_sent_state& sent, const map_vehicle_news& news)
    {
        // The peer's sent state decides between add and update, so a vehicle gets its add event
        // before any update.
        if (sent.shows_map_vehicle(news.id))
        {
            if (!map_tick || !under_cap(peer))
                return;
            auto event = vx_make_owned<c_server_to_client_event_update_map_vehicle>();
            event->vehicle_id = news.id;
            event->position = news.position;
            event->rotation = news.orientation;
            peer.append_update_event(std::move(event));
            return;
        }
        if (!under_cap(peer))
            return;
        auto event = vx_make_owned<c_server_to_client_event_add_map_vehicle>();
        event->vehicle_id = news.id;
        event->position = news.position;
        event->rotation = news.orientation;
        event->kind = news.kind;
        event->flag = news.flag;
        peer.append_update_event(std::move(event));
        // Recorded only once the event is queued. An add refused by the cap leaves no trace, so
        // the next call tries it again; a refused update is simply replaced by a newer one on a
        // later map tick.
        sent.add_map_vehicle(news.id);
    };
    // The map vehicles met since the last removal go out before the next removal's events, each
    // peer's in record order: peer by peer, or record by record should two peers share what was
    // sent to them.
    std::vector<map_vehicle_news> waiting;
    std::vector<map_peer> peers;
    const auto send_map_vehicles = [&]
    {
        if (waiting.empty())
            return;
        peers.clear();
        for_each_peer(*context.session,
                      [&](c_scene_peer& peer)
                      {
                          if (c_peer_sent_state* sent = peer.sent_state())
                              peers.push_back({&peer, sent});
                      });
        if (map_peers_share_a_state(peers))
        {
            for (const map_vehicle_news& news : waiting)
            {
                for (const map_peer& peer : peers)
                    send_map_vehicle(*peer.peer, *peer.sent, news);
            }
        }
        else
        {
            for (const map_peer& peer : peers)
            {
                for (const map_vehicle_news& news : waiting)
                    send_map_vehicle(*peer.peer, *peer.sent, news);
            }
        }
        waiting.clear();
    };

    for (std::uint32_t i = 0; i < context.registry.records.size();)
    {
        vehicle_registry_record& record = *context.registry.records.at(i);
        // A record whose entry is not ready with bodies is not deleted yet: it keeps
        // pending_removal, falls through to the map part below and is tested again on the next
        // call.
        const bool loading = record.entry != nullptr && !record.entry->is_ready_with_bodies();
        if (record.pending_removal != 0 && !loading)
        {
            send_map_vehicles();
            const std::uint32_t id = record.id;
            const bool had_entry = record.entry != nullptr;
            if (had_entry)
                world_of(context).clear_vehicle_references(record.entry->vehicle.get());
            std::vector<std::uint32_t> rods;
            world_of(context).drill_rods_of_vehicle(id, rods);
            for (const std::uint32_t rod : rods)
            {
                c_object_record* object =
                    context.objects != nullptr ? context.objects->find_record(rod) : nullptr;
                if (object == nullptr)
                    continue;
                // The rods go with their vehicle. Both marks and objects_pending_removal make
                // remove_pending_objects destroy them later in the same step, whether they are
                // live or stored.
                object->is_removed = true;
                object->is_discard = true;
                objects_pending_removal = 1;
            }
            if (context.session != nullptr)
            {
                for_each_peer(*context.session,
                              [&](c_scene_peer& peer)
                              {
                                  c_peer_sent_state* sent = peer.sent_state();
                                  // remove_map_vehicle tells whether the peer had the vehicle on
                                  // its map, so a peer that was never sent it gets no remove
                                  // event.
                                  if (sent == nullptr || !sent->remove_map_vehicle(id))
                                      return;
                                  auto event = vx_make_owned<c_server_to_client_event_remove_map_vehicle>();
                                  event->vehicle_id = id;
                                  peer.append_update_event(std::move(event));
                              });
            }
            // A vehicle unloaded earlier has no entry and had its remove event at that time, so it
            // does not get a second one.
            if (had_entry)
                send_remove_vehicle(context, id);
            // Must precede discard_vehicle, because the zones compare against and hold the address
            // of this record.
            forget_zone_vehicle(context, record);
            // Its files go only once the writes still queued for them are done.
            state_files.wait(id);
            context.registry.discard_vehicle(context.file_lock, record, context.container, *context.physics,
                                             context.rope_store);
            if (context.map != nullptr)
                context.map->remove(id);
            (void)context.registry.records.erase_at(i);
            continue;
        }
        // Reached when the record stays. After an erase the index is kept, since the next record
        // has moved into this place.
        ++i;
        if (record.on_map == 0 || context.session == nullptr)
            continue;
        waiting.push_back({record.id, record.transform.column3(3), map_orientation(record.transform),
                           static_cast<std::uint8_t>(record.is_mission != 0 ? 2 : 1),
                           record.is_editable != 0});
    }
    // Sends what gathered after the last deletion; without it, a pass with no deletion would send
    // nothing.
    send_map_vehicles();
    if (capped)
        log_line(context, "streaming_peer_cap",
                 "Map events to a peer reached " + std::to_string(streaming_peer_event_cap) +
                     " in one tick; the rest wait");
}

// Works in two passes because peers know a zone by its index. All events are built before anything
// is erased, so the indices they carry do not shift halfway: with zones 0, 1 and 2 and zone 1
// despawned, the remove event says 1 and the last zone is still handled as 2.
void c_scene_streaming::map_zone_pass(const streaming_context& context)
{
    if (context.zones == nullptr)
        return;
    vx_ring_array<vx_owned_ptr<addon_zone_record>>& zones = *context.zones;
    if (context.session != nullptr)
    {
        for (std::uint32_t j = 0; j < zones.size(); ++j)
        {
            addon_zone_record& zone = *zones.at(j);
            if (!zone.show_zone_on_map)
                continue;
            if (zone.despawned)
            {
                for_each_peer(*context.session,
                              [&](c_scene_peer& peer)
                              {
                                  auto event =
                                      vx_make_owned<c_server_to_client_event_remove_map_addon_zone>();
                                  event->zone_index = j;
                                  peer.append_update_event(std::move(event));
                                  if (c_peer_sent_state* sent = peer.sent_state())
                                      sent->forget_map_zone(j);
                              });
                continue;
            }
            const vx_vec3d position = zone.get_world_transform().column3(3);
            const vx_string& name = zone.display_name;
            const std::uint32_t icon = zone.map_icon();
            for_each_peer(*context.session,
                          [&](c_scene_peer& peer)
                          {
                              c_peer_sent_state* sent = peer.sent_state();
                              // A zone that was already sent with the same name and position is
                              // skipped. A peer without a sent state cannot be checked, so it gets
                              // the event on every map tick.
                              if (sent != nullptr && sent->is_map_zone_sent(j, name, position))
                                  return;
                              auto event = vx_make_owned<c_server_to_client_event_update_map_addon_zone>();
                              event->position = position;
                              event->name = name;
                              event->zone_index = j;
                              event->state = icon;
                              peer.append_update_event(std::move(event));
                              if (sent != nullptr)
                                  sent->remember_map_zone(j, position, name);
                          });
        }
    }
    // Runs without a session and for zones hidden from the map too, since a despawned zone has to
    // go in any case.
    for (std::uint32_t j = 0; j < zones.size();)
    {
        if (zones.at(j)->despawned)
            (void)zones.erase_at(j);
        else
            ++j;
    }
}

// First takes removed and transient objects off the live list with an event to the peers, then
// destroys the doomed records, live or stored. It relies on the caller having checked the physics
// pointer.
void c_scene_streaming::remove_pending_objects(const streaming_context& context)
{
    if (context.objects == nullptr)
        return;
    c_object_registry& objects = *context.objects;
    bool removed = false;
    for (std::uint32_t i = 0; i < objects.live_records().size();)
    {
        c_object_record& record = *objects.live_records().at(i);
        if (!record.is_removed && record.type != dynamic_object_type_transient)
        {
            ++i;
            continue;
        }
        despawn_live_object(context, record);
        record.state = 0;
        // Sent before remove_live and well before destroy_record, while the record and its id are
        // still valid.
        send_remove_object(context, record.id);
        (void)objects.remove_live(record);
        removed = true;
    }
    // The scan over all records, stored ones included, is made only when the live pass removed
    // something or someone set the flag.
    if (!removed && objects_pending_removal == 0)
        return;
    objects_pending_removal = 0;
    // The pointers are gathered first, because destroying a record while walking records() would
    // change the container under the loop.
    std::vector<c_object_record*> doomed;
    for (const vx_owned_ptr<c_object_record>& record : objects.records())
    {
        if (record->is_removed || record->type == dynamic_object_type_transient ||
            (record->state == 0 && record->is_discard))
            doomed.push_back(record.get());
    }
    for (c_object_record* record : doomed)
    {
        despawn_live_object(context, *record);
        for (vx_ring_array<vx_owned_ptr<streaming_group>>* list : {&loading_groups, &unloading_groups})
        {
            for (vx_owned_ptr<streaming_group>& group : *list)
            {
                // Groups hold plain pointers, so every occurrence must go before the record is
                // destroyed. remove_object takes out one at a time, hence the repeat until it
                // returns false; both lists are searched.
                while (group->remove_object(*record))
                {
                }
            }
        }
        // The last step before the record is destroyed, as it still reads the record's transform.
        forget_zone_object(context, *record);
        objects.destroy_record(*record, *context.physics);
    }
}

vx_owned_ptr<c_server_to_client_event_add_vehicle>
make_add_vehicle_event(const vehicle_registry_record& record, const vehicle_local_entry& entry)
{
    auto add = vx_make_owned<c_server_to_client_event_add_vehicle>();
    // The record's transform is used, not the vehicle's. On load completion the two have just been
    // brought together by move_to_record_transform.
    add->transform = record.transform;
    add->name = record.edit_grid_id;
    add->text = record.custom_tooltip;
    add->position = record.edit_grid_position;
    add->vehicle_id = record.id;
    add->value = vx_x32::of(static_cast<std::uint32_t>(entry.map_kind));
    add->flag_a = record.is_static != 0;
    add->flag_b = record.is_render_vehicle != 0;
    add->flag_c = entry.is_first_spawn != 0;
    add->flag_d = record.is_editable != 0;
    add->flag_e = record.is_invulnerable != 0;
    return add;
}
