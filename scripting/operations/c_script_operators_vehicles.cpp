// Script operations on whole vehicles: spawning, moving, querying and removing them, and their damage
// reports. Records are found in the world's registry, loaded vehicles through its local container;
// changes of place are written into the record and the live vehicle and flagged for the streaming.

#include "scripting/operations/c_script_operators.h"
#include "scripting/scene_addon_holder.h"

#include "engine/core/math/transform_orthonormal.h"
#include "engine/core/rate_limited_log.h"
#include "engine/core/vx_log_output.h"
#include "engine/platform/root/vx_platform.h"
#include "game/application/c_addon_notifications.h"
#include "scripting/c_playlist.h"
#include "scripting/c_playlist_lua_script.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "vehicle/components/c_scene_vehicle_component_dynamic_base.h"
#include "vehicle/components/c_scene_vehicle_component_rope_hook.h"
#include "vehicle/components/c_scene_vehicle_component_seat.h"
#include "world/events/script_event.h"
#include "world/scene/c_scene.h"
#include "world/scene/vehicle_placement.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace
{

// The last rope type of the rope table (rope, hose, cable).
constexpr std::int32_t rope_type_last = 2;

// Body id of a transponder not yet bound to a body.
constexpr std::uint32_t unbound_body = 0xFFFFFFFFu;

// Tests the whole matrix, the axes as well as the translation, since one NaN in either would
// spread into the bounds that is_location_clear computes from it.
bool finite_transform(const vx_mat4d& transform)
{
    for (const double value : transform.m)
    {
        if (!std::isfinite(value))
            return false;
    }
    return true;
}

// A null world gives null, the same as an unknown id. A record returned from here thus proves that
// world is set, and the operations below rely on that when they use *world without testing it
// again.
vehicle_registry_record* find_vehicle_record(const c_scene* world, std::uint32_t vehicle_id)
{
    return world != nullptr ? world->vehicle_registry.find(vehicle_id) : nullptr;
}

// A vehicle can have a registry record and no local entry, so the result needs a null test. An
// entry alone doesn't mean that its vehicle object exists either.
vehicle_local_entry* find_local_entry(const c_scene& world, std::uint32_t vehicle_id)
{
    return world.vehicles.get_entry(vehicle_id);
}

// Stricter than having an entry: the entry must also be ready and have its bodies.
// get_vehicle_local asks the weaker question, get_vehicle_name this one.
bool entry_is_loaded(const vehicle_local_entry* entry)
{
    return entry != nullptr && entry->is_ready_with_bodies();
}

// The first body, when it has its physics object (its block data in the scene).
const c_scene_vehicle_body* first_built_body(const vehicle_local_entry* entry)
{
    // The list is tested for emptiness before at(0) is used, so a vehicle that is still without
    // bodies gives null and the callers skip their correction by the body's place.
    if (entry == nullptr || !entry->vehicle || entry->vehicle->bodies.empty())
        return nullptr;
    const c_scene_vehicle_body* body = entry->vehicle->bodies.at(0).get();
    return body->physics_object != nullptr ? body : nullptr;
}

// The voxel's centre in the body's frame: a quarter metre a voxel, less the centre of mass.
vx_vec3d voxel_point_in_body(const c_scene_vehicle_body& body, const vx_vec3i& voxel)
{
    // Voxel x = 4 with a centre of mass at x = 0.3 gives 4 * 0.25 - 0.3 = 0.7. The sum is done in
    // float and widened afterwards, so it has float precision only.
    return {static_cast<double>(static_cast<float>(voxel.x) * 0.25f - body.centre_of_mass.x),
            static_cast<double>(static_cast<float>(voxel.y) * 0.25f - body.centre_of_mass.y),
            static_cast<double>(static_cast<float>(voxel.z) * 0.25f - body.centre_of_mass.z)};
}

// The script's 16-bit peer id as the callbacks take it: 65535 is "every peer", -1.
std::int32_t script_peer(std::uint16_t peer_id)
{
    return peer_id == 0xFFFF ? -1 : static_cast<std::int32_t>(peer_id);
}

rate_limited_log& spawn_log(rate_limited_log* given)
{
    if (given != nullptr)
        return *given;
    rate_limited_log& fallback = console_rate_limited_log();
    return fallback;
}

// The record made last goes again: a spawn the registry refused is no vehicle for a script.
void take_back_record(vehicle_registry& registry, const vehicle_registry_record* record)
{
    // Searches from the end, where a record just added is found at the first step. Counting i from
    // the size down to 1 and using i - 1 keeps the unsigned index from wrapping, also when the
    // list is empty.
    for (std::uint32_t i = registry.records.size(); i > 0; --i)
    {
        if (registry.records.at(i - 1).get() == record)
        {
            (void)registry.records.erase_at(i - 1);
            return;
        }
    }
}

// Expects the parent table on top of the Lua stack and leaves the stack as it found it: the
// finished array is stored in the parent under key and popped by lua_setfield.
void push_registry_array(lua_State* state, const vx_ring_array<c_vehicle_registry_entry>& entries,
                         const char* key)
{
    lua_createtable(state, static_cast<int>(entries.size()), 0);
    lua_Integer index = 0;
    for (const c_vehicle_registry_entry& entry : entries)
    {
        c_scene_vehicle_component_dynamic_base* component =
            entry.component != nullptr ? entry.component->as_dynamic_base() : nullptr;
        // A skipped entry uses no index, so the array has no holes: of three entries whose second
        // isn't dynamic, the first gets 1 and the third gets 2.
        if (component == nullptr)
            continue;
        lua_newtable(state);
        (void)component->push_lua_data(state, -1);
        lua_rawseti(state, -2, ++index);
    }
    lua_setfield(state, -2, key);
}

} // namespace

// Hands an event to the add-on notifications, to be delivered from their queue. In this file kind
// 0 reports a spawn and kind 3 a move or reset. When no notifications are linked, the event is
// dropped.
void c_script_operators::queue_vehicle_script_event(std::int32_t kind, std::uint32_t vehicle_id,
                                                    std::int32_t peer_id, const vx_vec3d& position,
                                                    std::int32_t cost)
{
    c_addon_notifications* addons = links.addons ? links.addons() : nullptr;
    if (addons == nullptr)
        return;
    script_event event;
    event.kind = kind;
    event.vehicle_id = vehicle_id;
    // The narrowing to 16 bits keeps -1 intact, so "every peer" survives the trip through the
    // event.
    event.peer_id = static_cast<std::int16_t>(peer_id);
    event.position = position;
    event.cost = cost;
    addons->queue_script_event(event);
}

// Gives the file name without folders and without its last extension: "vehicles/truck.v2.xml"
// becomes "truck.v2". A name without a dot is kept whole, and only forward slashes separate
// folders.
vx_string c_script_operators::vehicle_file_base_name(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    if (slash != std::string_view::npos)
        path.remove_prefix(slash + 1);
    // Searched after the folders are cut off, so a dot in a folder name can't shorten the result.
    const std::size_t dot = path.rfind('.');
    if (dot != std::string_view::npos)
        path = path.substr(0, dot);
    vx_string name;
    name.assign_bytes(path.data(), static_cast<std::uint32_t>(path.size()));
    return name;
}

// Describes who asked for a placement, for the checks and their log lines. The script function
// being called takes precedence; path is the description used when none is recorded.
vehicle_placement_caller c_script_operators::script_placement_caller(std::string_view path) const
{
    vehicle_placement_caller caller;
    caller.path = api.calling_function.empty() ? path : api.calling_function;
    caller.caller = api.calling_addon.empty() ? std::string("an add-on script")
                                              : "add-on " + std::string(api.calling_addon);
    return caller;
}

// Moves a target sideways until it keeps safe_move_clearance from the other vehicles, leaving its
// height alone. Moving away from one vehicle can bring the target close to another, so the sweep
// over the registry repeats until a pass moves nothing or safe_move_passes is reached. After the
// last pass the point is returned as it then stands.
vx_vec3d c_script_operators::safe_move_target(std::uint32_t vehicle_id, const vx_vec3d& target) const
{
    vx_vec3d result = target;
    if (world == nullptr)
        return result;
    // Pushed to the clearance itself, a vehicle must not count as within it again by rounding.
    constexpr double within = safe_move_clearance * safe_move_clearance - 1e-6;
    for (std::uint32_t pass = 0; pass < safe_move_passes; ++pass)
    {
        bool pushed = false;
        for (const vx_owned_ptr<vehicle_registry_record>& other : world->vehicle_registry.records)
        {
            // The moving vehicle is left out; otherwise a short move would be pushed away from its
            // own present place.
            if (other->id == vehicle_id)
                continue;
            const vx_vec3d at = other->transform.translation();
            const double dx = result.x - at.x;
            const double dy = result.y - at.y;
            const double dz = result.z - at.z;
            if (dx * dx + dy * dy + dz * dz >= within)
                continue;
            // Nearness is measured in three dimensions, but the push is horizontal and to the full
            // clearance, which is enough at whatever height the target lies. With the other
            // vehicle at the origin, a target at (3, 0, 4) and a clearance above 5, across is 5
            // and the direction is (0.6, 0.8), so the target lands at 0.6 and 0.8 of the
            // clearance.
            const double across = std::sqrt(dx * dx + dz * dz);
            // A target straight above, below or on the other vehicle has no horizontal direction.
            // It goes along +x, which also avoids a division by zero.
            const double ux = across > 0.0 ? dx / across : 1.0;
            const double uz = across > 0.0 ? dz / across : 0.0;
            result.x = at.x + ux * safe_move_clearance;
            result.z = at.z + uz * safe_move_clearance;
            pushed = true;
        }
        if (!pushed)
            break;
    }
    return result;
}

// The common path for script vehicle spawns, used by spawn_addon_vehicle too. It applies the
// limits, lets the registry read and check the file, marks the record with the add-on and queues
// the spawn event. Null means that no vehicle is left behind in the registry by a refused
// placement.
vehicle_registry_record* c_script_operators::spawn_vehicle_file(vx_platform* platform, const vx_string& path,
                                                                const vx_mat4d& transform,
                                                                std::int32_t file_store,
                                                                std::int32_t owner_peer_id)
{
    if (world == nullptr)
        return nullptr;
    // The registry needs a file lock to read the vehicle. The platform's lock is preferred and the
    // world's is used when there is no platform; with neither, nothing is spawned.
    vx_fair_mutex* lock = platform != nullptr ? &platform->file_lock() : world->tile_file_lock;
    if (lock == nullptr)
        return nullptr;
    // This count is shared by all add-ons together, while take_addon_spawn below looks at the
    // calling add-on's own cap.
    if (vehicle_spawns_this_tick >= vehicle_spawns_per_tick)
    {
        (void)spawn_log(links.log).write("script_vehicle_spawns",
                                         "[ERROR] Vehicle not spawned: add-on scripts spawned " +
                                             std::to_string(vehicle_spawns_per_tick) +
                                             " vehicles in this tick already");
        return nullptr;
    }
    if (!take_addon_spawn(e_addon_spawn_kind::vehicle))
        return nullptr;
    // Counted before the file is read, so an attempt that the registry then turns down still uses
    // a place in this tick. That bounds the file work scripts can cause per tick, not just the
    // vehicles made.
    ++vehicle_spawns_this_tick;
    // A store outside a byte is one the registry's path check refuses.
    const auto kind = static_cast<std::uint8_t>(file_store >= 0 && file_store <= 255 ? file_store : 0);
    vehicle_registry_record* record = world->vehicle_registry.add_vehicle_file(
        *lock, path, transform, kind, &spawn_log(links.log), script_placement_caller("vehicle spawn"));
    if (record == nullptr)
        return nullptr;
    // The registry can refuse a vehicle and still return its record, marked for removal. Erasing
    // it ends the record's life, so the pointer must not be used after take_back_record.
    if (record->pending_removal != 0)
    {
        take_back_record(world->vehicle_registry, record);
        return nullptr;
    }
    if (!api.calling_addon.empty())
        record->parent_mission_path.assign_bytes(api.calling_addon.data(),
                                                 static_cast<std::uint32_t>(api.calling_addon.size()));
    // Queued only once the record is accepted and marked. The position is read from the record,
    // not from the transform that was asked for.
    queue_vehicle_script_event(0, record->id, owner_peer_id, record->transform.translation(), 0);
    return record;
}

// Finds a vehicle component in a running add-on, spawns its file through spawn_vehicle_file and
// then copies the component's settings onto the record. The copy has to come last, since there is
// no record to write to before and the component's values are meant to replace the ones set on
// loading.
vehicle_registry_record* c_script_operators::spawn_addon_vehicle(vx_platform* platform,
                                                                 std::uint32_t addon_index,
                                                                 std::int32_t component_id,
                                                                 const vx_mat4d& transform,
                                                                 std::int32_t owner_peer_id)
{
    scene_addon_holder* running = scene_addon_holder_of(world);
    if (running == nullptr || addon_index >= running->playlists.playlists.size())
        return nullptr;
    const c_playlist& addon = *running->playlists.playlists.at(addon_index);
    const addon_component_record* found = nullptr;
    for (const vx_owned_ptr<c_mission_location_descriptor>& location : addon.locations)
    {
        if (!location)
            continue;
        for (const vx_owned_ptr<addon_component_record>& component : location->components)
        {
            // Both ids are compared as 64-bit values, so a negative component_id can't match a
            // large unsigned id by wrapping round.
            if (component && component->component_type == addon_component_vehicle &&
                static_cast<std::int64_t>(component->id) == static_cast<std::int64_t>(component_id))
            {
                found = component.get();
                break;
            }
        }
        // The inner break leaves only the component loop. This one ends the location loop as well,
        // so the first match in location order is used.
        if (found != nullptr)
            break;
    }
    if (found == nullptr)
        return nullptr;
    const addon_component_record& component = *found;

    // Component 7 gives "vehicle_7.xml". The longest unsigned number has ten digits, which makes
    // 22 characters and the terminator, so 32 bytes are enough.
    char file_name[32];
    (void)std::snprintf(file_name, sizeof(file_name), "vehicle_%u.xml", static_cast<unsigned>(component_id));
    const std::string path = std::string(addon.folder_path.view()) + "/" + file_name;

    vx_mat4d spawn = transform;
    const vx_vec3 offset = component.spawn_local_offset;
    // The component's offset is given in the spawn's own frame, so it goes through the transform
    // and turns with it. Unrotated at (100, 5, 0), an offset of (0, 2, 0) puts the vehicle at
    // (100, 7, 0); the rotation itself is unchanged.
    spawn.set_translation(transform.transform_point(
        {static_cast<double>(offset.x), static_cast<double>(offset.y), static_cast<double>(offset.z)}));

    vehicle_registry_record* record =
        spawn_vehicle_file(platform, vx_string(path), spawn, addon.file_store, owner_peer_id);
    if (record == nullptr)
        return nullptr;
    record->bounds = component.spawn_bounds;
    record->is_editable = component.vehicle_is_editable ? 1 : 0;
    record->is_invulnerable = component.vehicle_is_invulnerable ? 1 : 0;
    // Keeps the vehicle out of clean_vehicles, which removes only records with this flag set.
    record->player_created = 0;
    record->on_map = component.vehicle_is_show_on_map ? 1 : 0;
    record->is_static = component.vehicle_is_static ? 1 : 0;
    record->is_no_sleep = component.vehicle_is_no_sleep ? 1 : 0;
    record->addon_no_sleep = record->is_no_sleep;
    record->edit_grid_id = vx_string("any_workbench");
    // The component's name serves as the tag text; push_vehicle_data hands it to Lua whole and
    // also split at its commas.
    record->addon_tags = component.name;
    if (component.vehicle_is_transponder_active)
    {
        vehicle_transponder& entry = record->transponders.emplace_back();
        entry.vehicle_global_id = record->id;
        // The unbound id marks this as the vehicle's general transponder. set_vehicle_transponder
        // searches for that id, and so switches this entry instead of adding a second one.
        entry.body_id = unbound_body;
        entry.voxel_position = vx_vec3i();
        entry.is_transmitting = true;
        entry.position = transform.translation();
    }
    return record;
}

// Moves a vehicle in steps whose order matters: check the target, let the occupants out, tell the
// ropes, queue the event, correct the target, check it again and only then write it. A refusal at
// the first check leaves the vehicle untouched; a later one comes after the occupants, ropes and
// event have been dealt with. out_transform is the identity-initialised default until a result is
// known.
bool c_script_operators::set_vehicle_transform(std::uint32_t vehicle_id, const vx_mat4d& transform,
                                               std::uint16_t peer_id, vx_mat4d& out_transform, bool is_safe)
{
    out_transform = vx_mat4d();
    vehicle_registry_record* record = find_vehicle_record(world, vehicle_id);
    const char* path = is_safe ? "vehicle safe move" : "vehicle move";
    if (record == nullptr ||
        !check_vehicle_placement(transform, script_placement_caller(path), &spawn_log(links.log), vehicle_id))
        return false;
    vehicle_local_entry* entry = find_local_entry(*world, vehicle_id);
    // Occupants are let out while the vehicle is still at its old place, before the record or the
    // live vehicle is given a new transform.
    if (entry_is_loaded(entry))
        eject_vehicle_characters(vehicle_id);
    world->ropes.on_vehicle_teleported(resource_manager, &world->physics, vehicle_id);
    // Kept from before the move: it goes into the event as the place being left, and it is needed
    // below for the body offset and the comparison with the target.
    const vx_vec3d position = record->transform.translation();
    queue_vehicle_script_event(3, vehicle_id, script_peer(peer_id), position, 0);

    // Scaled or skewed axes keep only their rotation.
    vx_mat4d target = transform;
    // When the axes can't be made a rotation, target is set back to the given transform, whatever
    // the attempt left in it.
    if (!transform_orthonormalise(target))
        target = transform;
    // The record's origin and the first body's physics position can differ. The target is shifted
    // by that difference so that the body arrives at the asked point: record x = 10, body x = 10.5
    // and asked x = 100 give 99.5 for the record, and the body half a metre further on lands at
    // 100.
    if (const c_scene_vehicle_body* body = first_built_body(entry))
    {
        const vx_vec3d body_position = body->physics_object->get_transform().translation();
        vx_vec3d moved = target.translation();
        moved.x += position.x - body_position.x;
        moved.y += position.y - body_position.y;
        moved.z += position.z - body_position.z;
        target.set_translation(moved);
    }
    const vx_vec3d wanted = target.translation();
    // Only the translation is compared. A target at exactly the record's position ends the call
    // here, with the record's own transform handed back and nothing written.
    if (wanted.x == position.x && wanted.y == position.y && wanted.z == position.z)
    {
        out_transform = record->transform;
        return false;
    }
    if (is_safe)
        target.set_translation(safe_move_target(vehicle_id, wanted));
    // The corrected target meets the rule too: the body's offset or the clearance may carry it out.
    if (!check_vehicle_placement(target, script_placement_caller(path), &spawn_log(links.log), vehicle_id))
        return false;

    // Record and live vehicle must receive the same transform, or the two would disagree about
    // where the vehicle is. A vehicle without a live object has only its record changed; the moved
    // flag is for the streaming.
    record->transform = target;
    if (entry != nullptr && entry->vehicle)
    {
        entry->vehicle->transform = target;
        entry->moved = 1;
    }
    out_transform = target;
    return true;
}

// Tests a box of the given size, centred on the transform, against the bounds of the registered
// vehicles, loaded or not. Objects and terrain aren't looked at.
bool c_script_operators::is_location_clear(const vx_mat4d& transform, const vx_vec3& size)
{
    // A NaN would make the overlap comparisons below false and the place would come out as clear,
    // so unusable input is answered with false before a box is built.
    if (!finite_transform(transform) || !std::isfinite(size.x) || !std::isfinite(size.y) ||
        !std::isfinite(size.z))
        return false;
    const vx_vec3d half{size.x * 0.5, size.y * 0.5, size.z * 0.5};
    // Both boxes are the upright boxes around the turned ones. A size of (4, 2, 6) gives half
    // extents (2, 1, 3), and a turn about the vertical widens the result, so a place can count as
    // taken although the vehicles themselves wouldn't touch.
    const vx_aabbd box = vx_aabbd_transform(transform, vx_aabbd({-half.x, -half.y, -half.z}, half));
    if (world == nullptr)
        return true;
    for (const vx_owned_ptr<vehicle_registry_record>& record : world->vehicle_registry.records)
    {
        const vx_aabbd other = vx_aabbd_transform(record->transform, record->bounds);
        // Touching faces count as overlapping.
        if (box.min.x <= other.max.x && other.min.x <= box.max.x && box.min.y <= other.max.y &&
            other.min.y <= box.max.y && box.min.z <= other.max.z && other.min.z <= box.max.z)
            return false;
    }
    return true;
}

// Puts a vehicle back to its first-spawn state where it stands: the record is flagged as a first
// spawn and a live vehicle is asked to unload. Occupants and ropes are dealt with first, as in
// set_vehicle_transform, while the vehicle is still in place.
void c_script_operators::reset_vehicle_state(std::uint32_t vehicle_id)
{
    vehicle_registry_record* record = find_vehicle_record(world, vehicle_id);
    if (record == nullptr)
        return;
    vehicle_local_entry* entry = find_local_entry(*world, vehicle_id);
    if (entry_is_loaded(entry))
        eject_vehicle_characters(vehicle_id);
    world->ropes.on_vehicle_teleported(resource_manager, &world->physics, vehicle_id);
    queue_vehicle_script_event(3, vehicle_id, -1, record->transform.translation(), 0);
    record->is_first_spawn = 1;

    vx_mat4d target = record->transform;
    if (const c_scene_vehicle_body* body = first_built_body(entry))
    {
        // The centre of mass is given in the body's frame, so it is turned by the record's
        // rotation before it is subtracted. Unrotated at height 10 with a centre of mass 1 above
        // the origin, the record goes to height 9.
        const vx_vec3 offset = target.to_mat3() * body->centre_of_mass;
        vx_vec3d at = target.translation();
        at.x -= offset.x;
        at.y -= offset.y;
        at.z -= offset.z;
        target.set_translation(at);
    }
    record->transform = target;
    if (entry != nullptr && entry->vehicle)
    {
        entry->vehicle->transform = target;
        // The entry needs its own flags beside those of the record, because it is the entry that
        // holds the live vehicle to be unloaded. Without an entry the record's flag and transform
        // are the whole change.
        entry->unload_request = 1;
        entry->is_first_spawn = 1;
        entry->moved = 1;
    }
}

// An instant removal tells the playlists and marks the record at once. Otherwise the record is
// flagged for discard, and marked here only if there is no local entry that would have to be
// unloaded first.
void c_script_operators::despawn_vehicle(std::uint32_t vehicle_id, bool is_instant)
{
    vehicle_registry_record* record = find_vehicle_record(world, vehicle_id);
    spawn_census.mark_stale();
    if (is_instant)
    {
        // The playlists are told before the record is marked, and also when the id has no record.
        if (c_addon_notifications* addons = links.addons ? links.addons() : nullptr)
            addons->playlists_on_vehicle_despawn(vehicle_id, -1);
        if (record != nullptr)
            record->mark_despawn();
        return;
    }
    if (record == nullptr)
        return;
    record->is_discard = 1;
    if (find_local_entry(*world, vehicle_id) == nullptr)
        record->mark_despawn();
}

// Gives the vehicle's transform or, with use_voxel, that of one voxel. False means only that the
// vehicle is unknown: if the voxel can't be resolved, because the vehicle isn't loaded or no body
// has it, the result is true with the record's transform.
bool c_script_operators::get_vehicle_transform(std::uint32_t vehicle_id, vx_mat4d& out_transform,
                                               const vx_vec3i& voxel, bool use_voxel)
{
    out_transform = vx_mat4d();
    const vehicle_registry_record* record = find_vehicle_record(world, vehicle_id);
    if (record == nullptr)
        return false;
    out_transform = record->transform;
    const vehicle_local_entry* entry = use_voxel ? find_local_entry(*world, vehicle_id) : nullptr;
    if (entry == nullptr || !entry->vehicle || entry->vehicle->bodies.empty())
        return true;
    const c_scene_vehicle_body* body = entry->vehicle->find_body_at_voxel(voxel);
    if (body == nullptr)
        return true;
    // A body without its physics object has no transform of its own yet, so the record's stands in
    // for it.
    const vx_mat4d body_transform =
        body->physics_object != nullptr ? body->physics_object->get_transform() : record->transform;
    out_transform = body_transform;
    // The rotation stays that of the body; only the translation moves to the voxel's centre.
    out_transform.set_translation(body_transform.transform_point(voxel_point_in_body(*body, voxel)));
    return true;
}

bool c_script_operators::get_vehicle_name(std::uint32_t vehicle_id, vx_string& out_name,
                                          bool& out_is_simulating)
{
    out_name = vx_string();
    out_is_simulating = false;
    const vehicle_registry_record* record = find_vehicle_record(world, vehicle_id);
    if (record == nullptr)
        return false;
    out_name = vehicle_file_base_name(record->source_path.view());
    out_is_simulating = entry_is_loaded(find_local_entry(*world, vehicle_id));
    return true;
}

bool c_script_operators::get_vehicle_local(std::uint32_t vehicle_id, bool& out_is_local)
{
    out_is_local = false;
    if (find_vehicle_record(world, vehicle_id) == nullptr)
        return false;
    // True as soon as an entry exists, even if its vehicle isn't ready, so it can be true while
    // get_vehicle_name still reports the vehicle as not simulating.
    out_is_local = find_local_entry(*world, vehicle_id) != nullptr;
    return true;
}

// Leaves one new table on the Lua stack and gives true, or pushes nothing and gives false. A
// caller must therefore take a result off the stack only after true.
bool c_script_operators::push_vehicle_data(lua_State* state, std::uint32_t vehicle_id)
{
    const vehicle_registry_record* record = find_vehicle_record(world, vehicle_id);
    // Room for the nested tables and values is reserved before the first push, since Lua doesn't
    // grow its stack by itself and writing past it would corrupt memory.
    if (record == nullptr || lua_checkstack(state, 8) == 0)
        return false;
    const vehicle_local_entry* entry = find_local_entry(*world, vehicle_id);
    const c_scene_vehicle* vehicle = entry != nullptr ? entry->vehicle.get() : nullptr;

    lua_newtable(state);
    const vx_string name = vehicle_file_base_name(record->source_path.view());
    lua_pushlstring(state, name.c_str(), name.length());
    lua_setfield(state, -2, "filename");
    lua_pushboolean(state, entry_is_loaded(entry) ? 1 : 0);
    lua_setfield(state, -2, "simulating");
    lua_push_matrix(state, record->transform);
    lua_setfield(state, -2, "transform");
    // The keys "voxels" and "components" exist only for a vehicle with a live object, so a script
    // has to test for nil. "characters" and "mass" are present either way, as an empty table and 0
    // without one.
    if (vehicle != nullptr)
    {
        lua_Integer voxels = 0;
        for (const vx_owned_ptr<c_scene_vehicle_body>& body : vehicle->bodies)
            voxels += static_cast<lua_Integer>(body->occupied_voxel_count());
        lua_pushinteger(state, voxels);
        lua_setfield(state, -2, "voxels");
        // Until the component kinds are told apart, dials are the indicators, tanks the water
        // components and batteries the electric ones; no registry holds hoppers yet.
        static const vx_ring_array<c_vehicle_registry_entry> none;
        lua_newtable(state);
        push_registry_array(state, vehicle->signs, "signs");
        push_registry_array(state, vehicle->buttons, "buttons");
        push_registry_array(state, vehicle->seats, "seats");
        push_registry_array(state, vehicle->indicators, "dials");
        push_registry_array(state, vehicle->water_components, "tanks");
        push_registry_array(state, vehicle->electric_components, "batteries");
        push_registry_array(state, none, "hoppers");
        push_registry_array(state, vehicle->weapons, "guns");
        push_registry_array(state, vehicle->rope_hooks, "rope_hooks");
        lua_setfield(state, -2, "components");
    }
    lua_newtable(state);
    if (vehicle != nullptr)
    {
        lua_Integer k = 0;
        for (const c_vehicle_registry_entry& entry_seat : vehicle->seats)
        {
            c_scene_vehicle_component_seat* seat =
                entry_seat.component != nullptr ? entry_seat.component->as_seat() : nullptr;
            if (seat == nullptr || !seat->is_occupied())
                continue;
            // Counted before the id is tested, so k numbers the occupied seats. A seat whose
            // occupant has no id uses up its number: ids 5, none and 8 are stored at 1 and 3, with
            // nothing at 2.
            ++k;
            if (seat->seated_id == c_scene_vehicle_component_seat::no_occupant)
                continue;
            lua_pushinteger(state, static_cast<lua_Integer>(seat->seated_id));
            lua_rawseti(state, -2, k);
        }
    }
    lua_setfield(state, -2, "characters");
    lua_pushnumber(state, vehicle != nullptr ? static_cast<lua_Number>(vehicle->total_mass) : 0.0);
    lua_setfield(state, -2, "mass");
    lua_pushlstring(state, record->addon_tags.c_str(), record->addon_tags.length());
    lua_setfield(state, -2, "tags_full");
    lua_newtable(state);
    {
        const std::string_view tags = record->addon_tags.view();
        lua_Integer index = 0;
        std::size_t start = 0;
        // Splits at each comma and keeps empty pieces and blanks as they are: "a,,b" gives "a", ""
        // and "b". An empty tag text gives one empty string, not an empty table.
        while (true)
        {
            const std::size_t comma = tags.find(',', start);
            const std::string_view piece =
                tags.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
            lua_pushlstring(state, piece.data(), piece.size());
            lua_rawseti(state, -2, ++index);
            if (comma == std::string_view::npos)
                break;
            start = comma + 1;
        }
    }
    lua_setfield(state, -2, "tags");
    lua_pushboolean(state, record->is_editable != 0 ? 1 : 0);
    lua_setfield(state, -2, "editable");
    lua_pushboolean(state, record->is_invulnerable != 0 ? 1 : 0);
    lua_setfield(state, -2, "invulnerable");
    lua_pushboolean(state, record->is_static != 0 ? 1 : 0);
    lua_setfield(state, -2, "static");
    return true;
}

// Switches the transponder that isn't tied to a body. If the record has one, only its flag
// changes; if not, one is added to the record and matched in the world's map layers, even when
// is_active is false.
void c_script_operators::set_vehicle_transponder(std::uint32_t vehicle_id, bool is_active)
{
    vehicle_registry_record* record = find_vehicle_record(world, vehicle_id);
    if (record == nullptr)
        return;
    for (vehicle_transponder& entry : record->transponders)
    {
        if (entry.body_id == unbound_body)
        {
            entry.is_transmitting = is_active;
            return;
        }
    }
    vehicle_transponder& entry = record->transponders.emplace_back();
    entry.vehicle_global_id = vehicle_id;
    entry.body_id = unbound_body;
    entry.voxel_position = vx_vec3i();
    entry.is_transmitting = is_active;
    entry.position = record->transform.translation();

    // The size is noted so that the test below can tell whether find_or_add_transponder added an
    // entry. A newly added one takes the flag; one that was already listed keeps its own, and just
    // its position is brought up to date.
    const std::uint32_t listed = world->layers.transponders.size();
    const vx_shared_ptr<transponder_record> shared =
        world->layers.find_or_add_transponder(vehicle_id, unbound_body, vx_vec3i());
    if (world->layers.transponders.size() != listed)
        shared->is_transmitting = is_active;
    shared->position = entry.position;
}

void c_script_operators::clean_vehicles()
{
    if (world == nullptr)
        return;
    c_addon_notifications* addons = links.addons ? links.addons() : nullptr;
    for (const vx_owned_ptr<vehicle_registry_record>& record : world->vehicle_registry.records)
    {
        // Vehicles placed by add-on locations or scripts carry 0 here and stay; only those created
        // by players are removed, each announced to the playlists first.
        if (record->player_created == 0)
            continue;
        if (addons != nullptr)
            addons->playlists_on_vehicle_despawn(record->id, -1);
        record->mark_despawn();
    }
}

// Queues damage for later handling and changes no body here. An unknown vehicle, one without a
// live object, a value that isn't finite or a voxel without a component leaves the queue as it
// was.
void c_script_operators::add_vehicle_damage(std::uint32_t vehicle_id, float damage, float radius,
                                            std::int32_t voxel_x, std::int32_t voxel_y, std::int32_t voxel_z)
{
    if (find_vehicle_record(world, vehicle_id) == nullptr || !std::isfinite(damage) || !std::isfinite(radius))
        return;
    const vehicle_local_entry* entry = find_local_entry(*world, vehicle_id);
    if (entry == nullptr || !entry->vehicle)
        return;
    const vx_vec3i voxel{voxel_x, voxel_y, voxel_z};
    const vx_ring_array<vx_owned_ptr<c_scene_vehicle_body>>& bodies = entry->vehicle->bodies;
    for (std::uint32_t i = 0; i < bodies.size(); ++i)
    {
        const c_scene_vehicle_body& body = *bodies.at(i);
        // The first body with a component at the voxel takes the damage, and the return after the
        // entry is filled keeps a second body from receiving it too.
        if (body.find_component_at_voxel(voxel) == nullptr)
            continue;
        // The hit point is stored in the body's frame, measured from its centre of mass, so it
        // stays right if the vehicle moves before the queue is worked off.
        const vx_vec3d point = voxel_point_in_body(body, voxel);
        scene_vehicle_damage_entry& added = world->damage_queues.vehicle_damage.emplace_back();
        added.kind = 0;
        added.vehicle_id = vehicle_id;
        added.body_index = i;
        added.radius = radius;
        added.amount = damage;
        added.local_point = {static_cast<float>(point.x), static_cast<float>(point.y),
                             static_cast<float>(point.z)};
        return;
    }
}

// Joins two hooks with a rope. With local entries for both vehicles the rope is made at once;
// otherwise a deferred record is left with the rope manager, holding the ids and voxels from which
// the ends can be found later.
bool c_script_operators::spawn_vehicle_rope(vx_network_api* /*peers*/, std::uint32_t vehicle_id,
                                            const vx_vec3i& voxel, std::uint32_t second_vehicle_id,
                                            const vx_vec3i& second_voxel, float rope_length,
                                            std::int32_t rope_kind)
{
    if (find_vehicle_record(world, vehicle_id) == nullptr ||
        find_vehicle_record(world, second_vehicle_id) == nullptr || !std::isfinite(rope_length) ||
        rope_kind < 0 || rope_kind > rope_type_last || !take_object_spawn())
        return false;
    // An out-of-range length is brought to the nearest limit instead of being refused. The finite
    // test above is needed first, because clamping NaN would give NaN.
    const float length = std::clamp(rope_length, rope_length_shortest, rope_length_limit);
    const auto kind = static_cast<std::uint32_t>(rope_kind);
    const vehicle_local_entry* entry_a = find_local_entry(*world, vehicle_id);
    const vehicle_local_entry* entry_b = find_local_entry(*world, second_vehicle_id);
    if (entry_a != nullptr && entry_b != nullptr)
    {
        // Finds the hook by its voxel. The result is null when the vehicle has no live object,
        // nothing is registered at that voxel, or what is there isn't a rope hook.
        const auto hook_at = [](const vehicle_local_entry& entry, const vx_vec3i& at)
        {
            c_scene_vehicle_component_rope_hook* hook = nullptr;
            if (!entry.vehicle)
                return hook;
            for (const c_vehicle_registry_entry& registered : entry.vehicle->rope_hooks)
            {
                if (registered.component != nullptr && registered.component->voxel_position == at)
                    return registered.component->as_rope_hook();
            }
            return hook;
        };
        if (entry_a->vehicle)
            (void)world->ropes.create_rope(resource_manager, &world->physics, entry_a->vehicle.get(),
                                           hook_at(*entry_a, voxel), entry_b->vehicle.get(),
                                           hook_at(*entry_b, second_voxel), kind, length, true);
        return false;
    }
    // Made by the rope manager once both vehicles are loaded; a full manager takes no more.
    if (world->ropes.active.size() + world->ropes.inactive.size() >= c_scene_ropes::max_ropes)
        return false;
    rope_record& rope = *world->ropes.inactive.push_back(vx_make_owned<rope_record>());
    rope.is_deferred_spawn = true;
    rope.anchor_a.vehicle_id = vehicle_id;
    rope.anchor_a.body_id = 0;
    rope.anchor_a.voxel_pos = voxel;
    rope.anchor_b.vehicle_id = second_vehicle_id;
    rope.anchor_b.body_id = 0;
    rope.anchor_b.voxel_pos = second_voxel;
    rope.rope_type = kind;
    rope.auto_spool = false;
    rope.is_winch = false;
    rope.rope_length = length;
    // The ends aren't resolved yet, so no real extent can be computed. The box reaches 50000 to
    // each side in x and z and 1000 up and down, which covers the rope wherever its vehicles turn
    // up in that range.
    rope.bounds = vx_aabbd({-50000.0, -1000.0, -50000.0}, {50000.0, 1000.0, 50000.0});
    return false;
}

// Passes the request on through an optional link. Without the link or a live vehicle it does
// nothing, since there are then no seats to empty.
void c_script_operators::eject_vehicle_characters(std::uint32_t vehicle_id)
{
    if (world == nullptr || !links.eject_characters)
        return;
    const vehicle_local_entry* entry = find_local_entry(*world, vehicle_id);
    if (entry != nullptr && entry->vehicle)
        links.eject_characters(vehicle_id);
}

std::uint32_t c_script_operators::get_vehicle_fire_count(std::uint32_t vehicle_id)
{
    if (find_vehicle_record(world, vehicle_id) == nullptr)
        return 0;
    const vehicle_local_entry* entry = find_local_entry(*world, vehicle_id);
    if (entry == nullptr || !entry->vehicle)
        return 0;
    std::uint32_t count = 0;
    for (const vx_owned_ptr<c_scene_vehicle_body>& body : entry->vehicle->bodies)
        count += static_cast<std::uint32_t>(std::max(body->fires.count_cells(), 0));
    return count;
}

// The text is kept twice, in the record and in the local entry. Both are written here so that a
// loaded vehicle shows the new text without being loaded again.
void c_script_operators::set_vehicle_tooltip(std::uint32_t vehicle_id, const vx_string& text)
{
    vehicle_registry_record* record = find_vehicle_record(world, vehicle_id);
    if (record == nullptr)
        return;
    record->custom_tooltip = text;
    if (vehicle_local_entry* entry = find_local_entry(*world, vehicle_id))
        entry->custom_tooltip = text;
}

// Asks for the registry record only, so a vehicle that isn't loaded here exists as well.
bool c_script_operators::vehicle_exists(std::uint32_t vehicle_id)
{
    return find_vehicle_record(world, vehicle_id) != nullptr;
}

std::uint32_t c_script_operators::vehicle_record_id(const vehicle_registry_record& record)
{
    return record.id;
}
