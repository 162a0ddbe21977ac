#include "world/scene/c_scene_streaming.h"

#include "world/scene/c_scene_peer_session.h"

#include "engine/core/bin_file.h"
#include "engine/core/data_file.h"
#include "engine/core/rate_limited_log.h"
#include "net/messages/byte_array_compression.h"
#include "world/objects/c_object_registry.h"
#include "world/scene/c_vehicle_local_container.h"
#include "world/scene/vehicle_registry.h"
#include "world/scene/vehicle_registry_index.h"
#include "world/scene/vehicle_source_path.h"
#include "world/scene/world_map_vehicles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace
{

bool is_finite(const vx_vec3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool is_finite(const vx_aabbd& box)
{
    return is_finite(box.min) && is_finite(box.max);
}

bool inside(const vx_aabbd& box, const vx_vec3d& point)
{
    return point.x >= box.min.x && point.x <= box.max.x && point.y >= box.min.y && point.y <= box.max.y &&
           point.z >= box.min.z && point.z <= box.max.z;
}

vx_aabbd grown(const vx_aabbd& box, double by)
{
    return {{box.min.x - by, box.min.y - by, box.min.z - by},
            {box.max.x + by, box.max.y + by, box.max.z + by}};
}

vx_aabbd record_world_bounds(const vehicle_registry_record& record)
{
    return vx_aabbd_transform(record.transform, record.bounds);
}

vx_aabbd object_world_bounds(const c_object_record& record)
{
    return vx_aabbd_transform(record.transform, record.bounds);
}

void merge_into(vx_aabbd& bounds, const vx_aabbd& box, double margin)
{
    bounds.min = {std::min(bounds.min.x, box.min.x - margin), std::min(bounds.min.y, box.min.y - margin),
                  std::min(bounds.min.z, box.min.z - margin)};
    bounds.max = {std::max(bounds.max.x, box.max.x + margin), std::max(bounds.max.y, box.max.y + margin),
                  std::max(bounds.max.z, box.max.z + margin)};
}

// Character records of players (char_type 0) never unload and are never synced.
bool streams_while_live(const c_object_record& record)
{
    return !(record.type == dynamic_object_type_character && record.char_type == 0);
}

// An observer of kind (b): a ready no-sleep vehicle with bodies.
bool is_vehicle_observer(const vehicle_local_entry& entry)
{
    return entry.no_sleep != 0 && entry.is_ready_with_bodies();
}

// An observer of kind (a): a peer other than 0 with a character.
bool is_peer_observer(const streaming_peer& peer)
{
    return peer.peer_id != 0 && peer.has_character && is_finite(peer.position);
}

} // namespace

tile_peer_fields c_scene_peer::tile_fields() const
{
    tile_peer_fields fields;
    const vx_vec3d position = streaming_position();
    if (is_finite(position) && std::fabs(position.x) <= 1e12 && std::fabs(position.z) <= 1e12)
    {
        fields.cell = {static_cast<std::int32_t>(std::lround(position.x / 1000.0)),
                       static_cast<std::int32_t>(std::lround(position.z / 1000.0))};
    }
    return fields;
}

std::vector<streaming_peer> streaming_peers_of(c_scene_peer_session& session)
{
    std::vector<streaming_peer> peers;
    for (std::uint32_t i = 0; i < session.peer_count(); ++i)
    {
        const c_scene_peer& peer = session.peer_at(i);
        if (!peer.is_joined())
            continue;
        const vx_vec2i tile = peer.tile_cell();
        peers.push_back(
            {peer.peer_id(), peer.character() != nullptr, peer.streaming_position(), tile.x, tile.y});
    }
    return peers;
}

void streaming_group::add_object(c_object_record& record)
{
    objects.push_back(&record);
    const vx_aabbd box = object_world_bounds(record);
    if (is_finite(box))
        merge_into(bounds, box, margin);
}

bool streaming_group::remove_object(const c_object_record& record)
{
    for (std::uint32_t i = 0; i < objects.size(); ++i)
    {
        if (objects.at(i) == &record)
        {
            (void)objects.erase_at(i);
            return true;
        }
    }
    return false;
}

void streaming_group::add_vehicle_record(vehicle_registry_record& record, const streaming_rope_bounds& ropes)
{
    vehicles.push_back(&record);
    vx_aabbd box = record_world_bounds(record);
    if (!is_finite(box))
        return;
    vx_aabbd rope_box;
    if (ropes && ropes(record.id, rope_box) && is_finite(rope_box))
    {
        box.min = {std::min(box.min.x, rope_box.min.x), std::min(box.min.y, rope_box.min.y),
                   std::min(box.min.z, rope_box.min.z)};
        box.max = {std::max(box.max.x, rope_box.max.x), std::max(box.max.y, rope_box.max.y),
                   std::max(box.max.z, rope_box.max.z)};
    }
    merge_into(bounds, box, margin);
}

float streaming_distance_sq(const vx_vec3d& a, const vx_vec3d& b)
{
    const double x = a.x - b.x;
    const double y = a.y - b.y;
    const double z = a.z - b.z;
    return static_cast<float>(x * x + y * y + z * z);
}

float streaming_nearest_observer_distance_sq(std::span<const streaming_peer> peers,
                                             const c_vehicle_local_container& container,
                                             const vx_vec3d& position)
{
    float nearest = FLT_MAX;
    for (const streaming_peer& peer : peers)
    {
        if (is_peer_observer(peer))
            nearest = std::min(nearest, streaming_distance_sq(peer.position, position));
    }
    for (const vx_owned_ptr<vehicle_local_entry>& entry : container.entries)
    {
        if (is_vehicle_observer(*entry) && is_finite(entry->vehicle->transform.column3(3)))
            nearest =
                std::min(nearest, streaming_distance_sq(entry->vehicle->transform.column3(3), position));
    }
    return nearest;
}

bool streaming_bounds_overlap(const vx_aabbd& a, const vx_aabbd& b)
{
    if (!is_finite(a) || !is_finite(b))
        return false;
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
           a.min.z <= b.max.z && b.min.z <= a.max.z;
}

void streaming_groups_merge_overlapping(vx_ring_array<vx_owned_ptr<streaming_group>>& groups,
                                        const streaming_rope_bounds& ropes)
{
    for (std::uint32_t g = 0; g < groups.size(); ++g)
    {
        streaming_group& group = *groups.at(g);
        bool merged = true;
        while (merged)
        {
            merged = false;
            for (std::uint32_t h = g + 1; h < groups.size();)
            {
                streaming_group& other = *groups.at(h);
                if (!streaming_bounds_overlap(group.bounds, other.bounds))
                {
                    ++h;
                    continue;
                }
                for (std::uint32_t i = other.objects.size(); i > 0; --i)
                    group.add_object(*other.objects.at(i - 1));
                for (std::uint32_t i = other.vehicles.size(); i > 0; --i)
                    group.add_vehicle_record(*other.vehicles.at(i - 1), ropes);
                (void)groups.erase_at(h);
                merged = true;
            }
        }
    }
}

void c_scene_streaming::update(const streaming_context& context)
{
    process_requested_unloads(context);
    process_moved_vehicles(context);
    if (regroup_countdown == 0)
    {
        regroup_countdown = 60;
        regroup(context);
    }
    else
    {
        --regroup_countdown;
    }
    process_groups_and_map(context);
    if (context.dedicated)
        sync_one_state(context);
}

bool c_scene_streaming::start_load(const streaming_context& context, vehicle_registry_record& record)
{
    // A vehicle whose load failed stays unloaded; the load waits for its state file to be written.
    if (record.load_refused || state_files.is_pending(record.id))
        return false;
    // A file over the size limit is refused by its size, before anything is read; the file is
    // read and inflated by the load task on "vehicle_save".
    const vx_string path = make_vehicle_file_path(record.id);
    std::uint64_t size = 0;
    const bool found = vehicle_file_size(data_location_user, path, size);
    const bool too_large = found && size > byte_array_decompress_limit;
    if (!found || too_large)
    {
        // A missing or oversized file fails the load like a damaged vehicle: said once, the
        // record and its files kept, not tried again in this run.
        record.load_refused = true;
        if (context.log != nullptr)
            (void)context.log->write("vehicle load", "[ERROR] Vehicle " + std::to_string(record.id) +
                                                         " cannot be loaded: its file " +
                                                         (too_large ? "is too large" : "cannot be read"));
        return false;
    }
    vehicle_add_arguments arguments;
    arguments.vehicle_id = record.id;
    arguments.transform = record.transform;
    arguments.name = record.edit_grid_id;
    arguments.edit_grid_position = record.edit_grid_position;
    arguments.is_static = record.is_static;
    arguments.map_kind = record.on_map == 0 ? 0 : (record.is_mission != 0 ? 2 : 1);
    arguments.is_render_vehicle = record.is_render_vehicle;
    arguments.is_first_spawn = record.is_first_spawn;
    arguments.custom_tooltip = record.custom_tooltip;
    arguments.is_editable = record.is_editable;
    arguments.is_invulnerable = record.is_invulnerable;
    vehicle_local_entry* entry = context.container.add_vehicle(arguments);
    if (entry == nullptr)
        return false;
    record.entry = entry;
    if (context.map != nullptr)
        context.map->bind(record.id, context.container);
    record.stored_load_distance =
        streaming_nearest_observer_distance_sq(context.peers, context.container, record.transform.column3(3));
    // The state file is read and parsed on "vehicle_save" too: the tick only applies it.
    (void)context.container.post_load_file_task(
        record.id, context.file_lock, path, byte_array_decompress_limit, context.physics, context.game_data,
        context.definitions, record.is_first_spawn, record.player_created,
        make_vehicle_state_file_path(record.id));
    record.load_state = 2;
    // Every started load clears it, by seed or by growth: the state file is the vehicle's from now.
    record.is_first_spawn = 0;
    return true;
}

namespace
{

// Starts a vehicle record's load; false when it could not start (and will not be tried again in
// this pass).
using load_starter = std::function<bool(vehicle_registry_record&)>;

// Seeds: each unloaded vehicle record near an observer, or never asleep, whose load starts.
void seed_vehicle_loads(const streaming_context& context, const c_scene_streaming& streaming,
                        const load_starter& try_load, vx_ring_array<vx_owned_ptr<streaming_group>>& loads)
{
    for (const vx_owned_ptr<vehicle_registry_record>& record : context.registry.records)
    {
        if (record->entry != nullptr)
            continue;
        const float d = streaming_nearest_observer_distance_sq(context.peers, context.container,
                                                               record->transform.column3(3));
        if ((d < streaming.load_distance_sq || record->is_no_sleep != 0) && try_load(*record))
            loads.push_back(vx_make_owned<streaming_group>())->add_vehicle_record(*record, context.ropes);
    }
}

// Seeds: each ready vehicle that may sleep and is now far enough from every observer starts
// unloading.
void seed_vehicle_unloads(const streaming_context& context, const c_scene_streaming& streaming,
                          vx_ring_array<vx_owned_ptr<streaming_group>>& unloads)
{
    const vehicle_registry_index index(context.registry);
    for (const vx_owned_ptr<vehicle_local_entry>& entry : context.container.entries)
    {
        if (entry->state != vehicle_state_ready || entry->no_sleep != 0 || !entry->vehicle)
            continue;
        vehicle_registry_record* record = index.find(entry->vehicle_id);
        if (record == nullptr)
            continue;
        const float d = streaming_nearest_observer_distance_sq(context.peers, context.container,
                                                               entry->vehicle->transform.column3(3));
        if ((d > streaming.unload_distance_sq && d > 1.1f * record->stored_load_distance) ||
            d > streaming.force_unload_distance_sq)
        {
            entry->state = vehicle_state_unloading;
            unloads.push_back(vx_make_owned<streaming_group>())->add_vehicle_record(*record, context.ropes);
        }
    }
}

// Growth boxes around the players' tiles and the no-sleep vehicles' tiles.
std::vector<vx_aabbd> growth_boxes(const streaming_context& context, double reach)
{
    std::vector<vx_aabbd> boxes;
    const auto tile_box = [&](std::int32_t x, std::int32_t z)
    {
        const vx_vec3d origin(x * 1000.0, 0.0, z * 1000.0);
        boxes.push_back(grown({origin, origin}, reach));
    };
    for (const streaming_peer& peer : context.peers)
    {
        if (peer.peer_id != 0)
            tile_box(peer.tile_x, peer.tile_z);
    }
    for (const vx_owned_ptr<vehicle_local_entry>& entry : context.container.entries)
    {
        if (is_vehicle_observer(*entry))
            tile_box(entry->tile_x, entry->tile_z);
    }
    return boxes;
}

// A stored object growth may pull in, with its world box and its place in the index.
struct object_candidate
{
    vx_aabbd box;
    c_object_record* record;
    std::uint32_t order;
};

// What growth may pull in, found once for the pass: stored objects inside a growth box, sorted
// by the low x of their world boxes, so that a group looks only at those whose x range can meet
// its bounds; and the unloaded vehicle records inside a growth box, in list order.
struct growth_candidates
{
    std::vector<object_candidate> stored;
    // The widest x extent among them.
    double widest = 0.0;
    std::vector<vehicle_registry_record*> unloaded;
};

growth_candidates find_growth_candidates(const streaming_context& context, const std::vector<vx_aabbd>& boxes)
{
    const auto in_growth_box = [&](const vx_vec3d& position)
    {
        return std::any_of(boxes.begin(), boxes.end(),
                           [&](const vx_aabbd& box) { return inside(box, position); });
    };
    growth_candidates candidates;
    if (context.objects != nullptr)
    {
        const vx_ring_array<c_object_record*>& indexed = context.objects->indexed_records();
        for (std::uint32_t i = 0; i < indexed.size(); ++i)
        {
            c_object_record* record = indexed.at(i);
            const vx_aabbd box = object_world_bounds(*record);
            // Only what the tree holds: a record it refused (a kind with no body, a position that
            // is not a number) stays stored, as the seeding leaves it.
            if (record->is_removed || record->index_node == nullptr || !is_finite(box) ||
                !in_growth_box(record->position()))
                continue;
            candidates.stored.push_back({box, record, i});
            candidates.widest = std::max(candidates.widest, box.max.x - box.min.x);
        }
        std::sort(candidates.stored.begin(), candidates.stored.end(),
                  [](const object_candidate& a, const object_candidate& b)
                  { return a.box.min.x < b.box.min.x; });
    }
    for (const vx_owned_ptr<vehicle_registry_record>& record : context.registry.records)
    {
        if (record->entry == nullptr && in_growth_box(record->transform.column3(3)))
            candidates.unloaded.push_back(record.get());
    }
    return candidates;
}

// Growth of a load group: the stored objects and unloaded vehicles its bounds meet join it, until
// none does.
void grow_load_group(const streaming_context& context, streaming_group& group,
                     const growth_candidates& candidates, const load_starter& try_load)
{
    std::vector<const object_candidate*> matches;
    bool added = true;
    while (added)
    {
        added = false;
        matches.clear();
        const double low = group.bounds.min.x - candidates.widest;
        auto it = std::lower_bound(candidates.stored.begin(), candidates.stored.end(), low,
                                   [](const object_candidate& c, double x) { return c.box.min.x < x; });
        for (; it != candidates.stored.end() && it->box.min.x <= group.bounds.max.x; ++it)
        {
            if (it->record->state == 0 && streaming_bounds_overlap(it->box, group.bounds))
                matches.push_back(&*it);
        }
        // Joined in the index's order, as a scan of the index would.
        std::sort(matches.begin(), matches.end(),
                  [](const object_candidate* a, const object_candidate* b) { return a->order < b->order; });
        for (const object_candidate* match : matches)
        {
            c_object_record& record = *match->record;
            record.state = 1;
            record.stored_load_distance =
                streaming_nearest_observer_distance_sq(context.peers, context.container, record.position());
            context.objects->unindex_record(record);
            group.add_object(record);
            added = true;
        }
        for (vehicle_registry_record* record : candidates.unloaded)
        {
            if (record->entry == nullptr &&
                streaming_bounds_overlap(record_world_bounds(*record), group.bounds) && try_load(*record))
            {
                group.add_vehicle_record(*record, context.ropes);
                added = true;
            }
        }
    }
}

// Growth of an unload group: the live objects and the ready vehicles that may sleep whose bounds
// it meets join it, until none does.
void grow_unload_group(const streaming_context& context, streaming_group& group)
{
    bool added = true;
    while (added)
    {
        added = false;
        if (context.objects != nullptr)
        {
            for (std::uint32_t i = 0; i < context.objects->live_records().size();)
            {
                c_object_record& record = *context.objects->live_records().at(i);
                if (!streams_while_live(record) ||
                    !streaming_bounds_overlap(object_world_bounds(record), group.bounds))
                {
                    ++i;
                    continue;
                }
                record.state = 3;
                (void)context.objects->remove_live(record);
                group.add_object(record);
                added = true;
            }
        }
        for (const vx_owned_ptr<vehicle_local_entry>& entry : context.container.entries)
        {
            if (entry->state != vehicle_state_ready || entry->no_sleep != 0 || !entry->is_ready_with_bodies())
                continue;
            vx_aabbd box;
            if (!entry->vehicle->compute_world_bounds(box) || !streaming_bounds_overlap(box, group.bounds))
                continue;
            vehicle_registry_record* record = context.registry.find(entry->vehicle_id);
            if (record == nullptr)
                continue;
            entry->state = vehicle_state_unloading;
            group.add_vehicle_record(*record, context.ropes);
            added = true;
        }
    }
}

// Revival: a player or a no-sleep vehicle near the unload group takes back what is not too far;
// each member's stored load distance is renewed.
void revive_near_observers(const streaming_context& context, const c_scene_streaming& streaming,
                           streaming_group& group)
{
    const vx_aabbd near = grown(group.bounds, streaming.seed_radius);
    bool revive = false;
    for (const streaming_peer& peer : context.peers)
        revive = revive || (peer.peer_id != 0 && is_finite(peer.position) && inside(near, peer.position));
    for (const vx_owned_ptr<vehicle_local_entry>& entry : context.container.entries)
        revive =
            revive || (is_vehicle_observer(*entry) && inside(near, entry->vehicle->transform.column3(3)));
    if (!revive)
        return;
    const auto renewed_distance = [&](const vx_vec3d& position)
    {
        return std::min(
            streaming.force_unload_distance_sq,
            1.1f * streaming_nearest_observer_distance_sq(context.peers, context.container, position));
    };
    for (std::uint32_t i = 0; i < group.objects.size();)
    {
        c_object_record& record = *group.objects.at(i);
        const float d = renewed_distance(record.position());
        record.stored_load_distance = d;
        if (d < streaming.force_unload_distance_sq && context.objects != nullptr)
        {
            context.objects->add_live(record);
            (void)group.objects.erase_at(i);
        }
        else
        {
            ++i;
        }
    }
    for (std::uint32_t i = 0; i < group.vehicles.size();)
    {
        vehicle_registry_record& record = *group.vehicles.at(i);
        if (record.entry == nullptr || !record.entry->vehicle)
        {
            ++i;
            continue;
        }
        const float d = renewed_distance(record.transform.column3(3));
        record.stored_load_distance = d;
        if (d < streaming.force_unload_distance_sq)
        {
            record.entry->state = vehicle_state_ready;
            (void)group.vehicles.erase_at(i);
        }
        else
        {
            ++i;
        }
    }
}

} // namespace

void c_scene_streaming::regroup(const streaming_context& context)
{
    vx_ring_array<vx_owned_ptr<streaming_group>> loads;
    vx_ring_array<vx_owned_ptr<streaming_group>> unloads;
    // Records whose load could not start are not tried again in this pass.
    std::vector<const vehicle_registry_record*> failed;
    const load_starter try_load = [&](vehicle_registry_record& record)
    {
        if (std::find(failed.begin(), failed.end(), &record) != failed.end())
            return false;
        if (start_load(context, record))
            return true;
        failed.push_back(&record);
        return false;
    };

    // Seeding: objects near the observers, then vehicles to load, then vehicles to unload.
    collect_object_seeds(context, loads, unloads);
    seed_vehicle_loads(context, *this, try_load, loads);
    seed_vehicle_unloads(context, *this, unloads);
    if (loads.empty() && unloads.empty())
        return;

    // Growth of the load groups, then growth and revival of the unload groups.
    const growth_candidates candidates =
        find_growth_candidates(context, growth_boxes(context, force_unload_distance));
    for (const vx_owned_ptr<streaming_group>& group : loads)
        grow_load_group(context, *group, candidates, try_load);
    for (std::uint32_t g = 0; g < unloads.size();)
    {
        streaming_group& group = *unloads.at(g);
        grow_unload_group(context, group);
        revive_near_observers(context, *this, group);
        if (group.vehicles.empty() && group.objects.empty())
            (void)unloads.erase_at(g);
        else
            ++g;
    }

    // Merging: the new groups join the running ones, and overlapping groups become one.
    for (vx_owned_ptr<streaming_group>& group : loads)
        loading_groups.push_back(std::move(group));
    for (vx_owned_ptr<streaming_group>& group : unloads)
        unloading_groups.push_back(std::move(group));
    streaming_groups_merge_overlapping(loading_groups, context.ropes);
    streaming_groups_merge_overlapping(unloading_groups, context.ropes);
}

void c_scene_streaming::collect_object_seeds(const streaming_context& context,
                                             vx_ring_array<vx_owned_ptr<streaming_group>>& loads,
                                             vx_ring_array<vx_owned_ptr<streaming_group>>& unloads)
{
    if (context.objects == nullptr)
        return;
    c_object_registry& objects = *context.objects;
    // The spatial tree's query with the box around the observer, in id order so that the groups
    // do not depend on the tree's layout.
    std::vector<c_object_record*> stored;
    const auto seed_around = [&](const vx_vec3d& observer)
    {
        if (!is_finite(observer))
            return;
        const vx_aabbd box = grown({observer, observer}, seed_radius);
        stored.clear();
        // Records beyond the load distance are never seeded: the tree leaves them out (with a
        // margin over the narrowed distance below).
        objects.query_index_near(box, observer, std::sqrt(static_cast<double>(load_distance_sq)) + 1.0,
                                 stored);
        std::sort(stored.begin(), stored.end(),
                  [](const c_object_record* a, const c_object_record* b) { return a->id < b->id; });
        for (c_object_record* record : stored)
        {
            if (record->is_removed || !inside(box, record->position()))
                continue;
            const float d = streaming_distance_sq(observer, record->position());
            if (!(d < load_distance_sq))
                continue;
            record->state = 1;
            record->stored_load_distance = d;
            objects.unindex_record(*record);
            loads.push_back(vx_make_owned<streaming_group>())->add_object(*record);
        }
    };
    for (const streaming_peer& peer : context.peers)
    {
        if (is_peer_observer(peer))
            seed_around(peer.position);
    }
    for (const vx_owned_ptr<vehicle_local_entry>& entry : context.container.entries)
    {
        if (is_vehicle_observer(*entry))
            seed_around(entry->vehicle->transform.column3(3));
    }

    for (std::uint32_t i = 0; i < objects.live_records().size();)
    {
        c_object_record& record = *objects.live_records().at(i);
        const float d =
            streaming_nearest_observer_distance_sq(context.peers, context.container, record.position());
        if (streams_while_live(record) &&
            ((d > unload_distance_sq && d > 1.1f * record.stored_load_distance) ||
             d > force_unload_distance_sq))
        {
            record.state = 3;
            (void)objects.remove_live(record);
            unloads.push_back(vx_make_owned<streaming_group>())->add_object(record);
        }
        else
        {
            ++i;
        }
    }
}
