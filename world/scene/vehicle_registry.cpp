/*
 * Keeps the list of vehicle records: creates them from vehicle files, saves and loads them,
 * repairs them after a load and refreshes them from the live vehicles. Ids come from one rising
 * counter, and a vehicle's working files are named by its id, so ids must stay unique. After
 * records are read, settle_loaded_records has to run before new ones are added, since it lifts the
 * counter past the loaded ids. A record's entry pointer refers to the vehicle's place in the local
 * container and is null while it has none.
 */
#include "world/scene/vehicle_registry.h"

#include "world/objects/ropes/c_scene_ropes.h"

#include "engine/core/bin_file.h"
#include "engine/core/data_file.h"
#include "engine/core/folders.h"
#include "engine/core/math/transform_orthonormal.h"
#include "engine/core/rate_limited_log.h"
#include "net/messages/byte_array_compression.h"
#include "world/scene/c_vehicle_local_container.h"
#include "world/scene/vehicle_placement.h"
#include "world/scene/vehicle_registry_index.h"
#include "world/scene/vehicle_source_path.h"
#include "world/scene/world_state_lists.h"

#include <cassert>
#include <string>
#include <string_view>
#include <unordered_set>

namespace
{

// A byte flag saved as "true"/"false" (1 byte in binary).
void serialise_flag(vx_archive& archive, vx_xml_node* node, const char* name, std::uint8_t& value,
                    bool absent)
{
    // The round trip through bool also normalises the byte: any value other than 0 comes back as
    // 1, when writing too.
    bool flag = value != 0;
    archive.serialise_bool(node, name, flag, absent);
    value = flag ? 1 : 0;
}

void log_refusal(rate_limited_log* log, std::uint32_t id, const char* reason)
{
    if (log == nullptr)
        return;
    log->write("vehicle_file", "[WARNING] Vehicle " + std::to_string(id) + " has no vehicle file: " + reason);
}

vx_mat4d finite_or(const vx_mat4d& transform, const vx_mat4d& other)
{
    if (transform_is_finite(transform))
        return transform;
    // The fallback is tested as well, so the result is finite whatever the two inputs hold.
    return transform_is_finite(other) ? other : vx_mat4d();
}

// Whether a vehicle file's text starts with a "vehicle" element, after an optional byte order
// mark, white space, declarations and comments.
bool text_holds_vehicle(std::string_view text)
{
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    for (;;)
    {
        const std::size_t start = text.find_first_not_of(" \t\r\n");
        if (start == std::string_view::npos)
            return false;
        text.remove_prefix(start);
        std::string_view end_mark;
        // Comments are tested before other "<!" declarations because a comment may contain '>' and
        // must be skipped up to its "-->".
        if (text.substr(0, 4) == "<!--")
            end_mark = "-->";
        else if (text.substr(0, 2) == "<?" || text.substr(0, 2) == "<!")
            end_mark = ">";
        else
            break;
        const std::size_t end = text.find(end_mark, 2);
        // An unclosed comment or declaration leaves no root element to find. Otherwise each round
        // removes at least the end mark, so the loop ends.
        if (end == std::string_view::npos)
            return false;
        text.remove_prefix(end + end_mark.size());
    }
    constexpr std::string_view root = "<vehicle";
    // The size test keeps the read of the next character in range when the text stops right after
    // "<vehicle".
    if (text.substr(0, root.size()) != root || text.size() == root.size())
        return false;
    // The name must end here: "<vehicle>" and "<vehicle id" pass, "<vehicles>" does not.
    const char after = text[root.size()];
    return after == '>' || after == '/' || after == ' ' || after == '\t' || after == '\r' || after == '\n';
}

} // namespace

void vehicle_registry_record::serialise(vx_archive& archive, vx_xml_node* node)
{
    // Writing goes through local copies, so saving a record with a broken transform does not
    // change the record in memory.
    if (archive.is_writing())
    {
        // Nothing that is not a number is written: such a transform goes out as the other one
        // when that is finite, else as the identity.
        vx_mat4d written = finite_or(transform, initial_transform);
        // `written` is already finite here, so this one is too. If only the initial transform is
        // finite, both go out as it; if neither is, both go out as the identity.
        vx_mat4d written_initial = finite_or(initial_transform, written);
        archive.serialise_mat4d(node, "transform", written, vx_mat4d{});
        archive.serialise_mat4d(node, "initial_transform", written_initial, vx_mat4d{});
    }
    else
    {
        // Values are read as they stand, finite or not; settle_loaded_records repairs them
        // afterwards.
        archive.serialise_mat4d(node, "transform", transform, vx_mat4d{});
        archive.serialise_mat4d(node, "initial_transform", initial_transform, vx_mat4d{});
    }
    archive.serialise_vec2i(node, "tile_offset", tile_offset, {});
    archive.serialise_u32(node, "id", id, 0);
    serialise_flag(archive, node, "player_created", player_created, false);
    serialise_flag(archive, node, "on_map", on_map, false);
    serialise_flag(archive, node, "is_discard", is_discard, false);
    archive.serialise_string(node, "edit_grid_id", edit_grid_id, "");
    archive.serialise_vec3d(node, "edit_grid_position", edit_grid_position, {});
    archive.serialise_bounds(node, "bounds", bounds, vx_aabbd{});
    serialise_flag(archive, node, "is_mission", is_mission, false);
    serialise_flag(archive, node, "is_static", is_static, false);
    serialise_flag(archive, node, "is_render_vehicle", is_render_vehicle, true);
    serialise_flag(archive, node, "is_first_spawn", is_first_spawn, true);
    serialise_flag(archive, node, "is_no_sleep", is_no_sleep, false);
    archive.serialise_string(node, "custom_tooltip", custom_tooltip, "");
    serialise_flag(archive, node, "is_editable", is_editable, false);
    serialise_flag(archive, node, "is_invulnerable", is_invulnerable, false);
    archive.serialise_string(node, "addon_tags", addon_tags, "");
    archive.serialise_string(node, "parent_mission_path", parent_mission_path, "");
    // Saved unsigned: -1 is written as 4294967295.
    auto component = static_cast<std::uint32_t>(parent_mission_component_id);
    archive.serialise_u32(node, "parent_mission_component_id", component, 0);
    // The cast back restores the sign after a read, 4294967295 becoming -1 again, and changes
    // nothing after a write.
    parent_mission_component_id = static_cast<std::int32_t>(component);
    // update_from_vehicles recomputes is_no_sleep from the vehicle's component and addon_no_sleep.
    // Without this copy, a loaded record with a mission path or add-on tags would lose its saved
    // flag at the first refresh.
    if (!archive.is_writing() && (!parent_mission_path.is_empty() || !addon_tags.is_empty()))
        addon_no_sleep = is_no_sleep;
    serialise_transponders(archive, node);
}

void vehicle_registry_record::serialise_transponders(vx_archive& archive, vx_xml_node* node)
{
    serialise_active_transponders(archive, node, transponders);
}

void vehicle_registry::serialise(vx_archive& archive, vx_xml_node* node)
{
    serialise_vehicle_data(archive, node, records);
}

// The caller must have checked has_free_id; the assert is no guard in builds without asserts. The
// counter holds the last id handed out, so with a counter of 7 the new record gets id 8.
vehicle_registry_record& vehicle_registry::add_record(const vx_mat4d& transform)
{
    assert(has_free_id());
    ++vehicle_counter;
    vehicle_registry_record& record = *records.push_back(vx_make_owned<vehicle_registry_record>());
    record.id = vehicle_counter;
    vx_mat4d placed = transform;
    // When the axes cannot be made orthonormal, the transform is stored as it was given, whatever
    // the call left in `placed`.
    if (!transform_orthonormalise(placed))
        placed = transform;
    record.transform = placed;
    record.initial_transform = placed;
    return record;
}

// There are three outcomes. Null means that no record was made and no id used: no free id, a
// refused placement, or a text that holds no vehicle. A source that is refused, too large or
// unreadable, or a working file that cannot be written, still returns a record, but one marked for
// despawn. Otherwise the record has its working file. Callers must therefore handle null and not
// take a record as proof of success.
vehicle_registry_record* vehicle_registry::add_vehicle_file(vx_fair_mutex& file_lock, vx_string path,
                                                            const vx_mat4d& transform, std::uint8_t kind,
                                                            rate_limited_log* log,
                                                            const vehicle_placement_caller& caller)
{
    if (!has_free_id())
    {
        if (log != nullptr)
            log->write("vehicle_ids", "[ERROR] Vehicle not spawned: every vehicle id up to " +
                                          std::to_string(last_vehicle_id) + " has been handed out");
        return nullptr;
    }
    if (!check_vehicle_placement(transform, caller, log))
        return nullptr;
    // Scaled or skewed axes keep only their rotation (add_record).
    if (log != nullptr && !transform_is_orthonormal(transform, 1e-3))
        log->write("vehicle_axes", "[WARNING] Vehicle spawned (" + std::string(caller.path) + ", " +
                                       caller.caller +
                                       "): its axes were scaled or skewed; it keeps only their rotation");
    // From here a failure is kept as a reason instead of returning at once, because its log line
    // names the record's id, which does not exist yet.
    const vehicle_source_path source = check_vehicle_source_path(kind, path.view());
    const char* failure = source.refusal;
    vx_string text;
    std::uint64_t size = 0;
    if (failure == nullptr && vehicle_file_size(source.kind, source.path, size) &&
        size > byte_array_decompress_limit)
        failure = "file too large";
    // A size that could not be had is no failure above; the length of the text actually read is
    // tested again below.
    if (failure == nullptr)
    {
        const bool read = source.kind == data_location_user
                              ? read_user_file_compressed(file_lock, source.path, text)
                              : !read_data_text(file_lock, source.kind, source.path, text);
        if (!read)
            failure = "file cannot be read";
        else if (text.length() > byte_array_decompress_limit)
            failure = "file too large";
        else if (!text_holds_vehicle(text.view()))
        {
            // Refused before a record is made: no id is used and nothing reaches the map.
            if (log != nullptr)
                log->write("vehicle_source", "[WARNING] Vehicle not spawned (" + std::string(caller.path) +
                                                 ", " + caller.caller + "): " + std::string(path.view()) +
                                                 " holds no vehicle");
            return nullptr;
        }
    }
    // The id is used up from here on, even if the source has already failed.
    vehicle_registry_record& record = add_record(transform);
    // The working file's name needs the new id, so the text can be written only after the record
    // is made.
    if (failure == nullptr && !write_user_file_compressed(file_lock, make_vehicle_file_path(record.id), text))
        failure = "working file cannot be written";
    if (failure != nullptr)
    {
        record.mark_despawn();
        log_refusal(log, record.id, failure);
    }
    // `path` is moved last because the checks and log lines above still read it.
    record.source_path = std::move(path);
    return &record;
}

// Run once the records have been read. With a counter of 5 and loaded ids 3, 9 and 9, the second 9
// is dropped and counted, the counter rises to 9 and the next new vehicle gets 10.
vehicle_registry_fixups vehicle_registry::settle_loaded_records()
{
    vehicle_registry_fixups fixups;
    std::unordered_set<std::uint32_t> ids;
    vx_ring_array<vx_owned_ptr<vehicle_registry_record>> kept;
    for (vx_owned_ptr<vehicle_registry_record>& record : records)
    {
        // The first record with an id wins. A repeated one stays behind in the old list, which is
        // freed when `kept` goes out of scope after the swap.
        if (!ids.insert(record->id).second)
        {
            ++fixups.repeated_ids;
            continue;
        }
        // A bad transform falls back to the initial one. If that is bad too, the record is kept at
        // a default transform, but marked load_refused and listed by id.
        if (!transform_is_usable(record->transform))
        {
            ++fixups.bad_transforms;
            const bool initial = transform_is_usable(record->initial_transform);
            record->transform = initial ? record->initial_transform : vx_mat4d();
            record->load_refused = !initial;
            if (!initial)
                fixups.refused_ids.push_back(record->id);
        }
        // This comes after the transform has been settled, so that what is copied is the repaired
        // value.
        if (!transform_is_usable(record->initial_transform))
            record->initial_transform = record->transform;
        // Without this, add_record would hand out ids that loaded records already hold.
        if (record->id > vehicle_counter)
        {
            vehicle_counter = record->id;
            fixups.counter_raised = true;
        }
        // The move empties this slot of `records`, so the old list must not be read between here
        // and the swap.
        kept.push_back(std::move(record));
    }
    records.swap(kept);
    load_fixups = fixups;
    return fixups;
}

// Walks the list from the front, so its cost grows with the number of records; a pass over many
// vehicles should build an index as update_from_vehicles does. Null when no record has the id.
vehicle_registry_record* vehicle_registry::find(std::uint32_t id) const
{
    for (const vx_owned_ptr<vehicle_registry_record>& record : records)
    {
        if (record->id == id)
            return record.get();
    }
    return nullptr;
}

// Removes what belongs to the vehicle, but leaves the record itself in the list.
void vehicle_registry::discard_vehicle(vx_fair_mutex& file_lock, vehicle_registry_record& record,
                                       c_vehicle_local_container& container, vx_physics_scene& physics,
                                       c_scene_ropes* ropes)
{
    // Before its files go, so that a save's copy that finds one gone knows why.
    discarded->add(record.id);
    // The ropes are told by id, with a null vehicle, while the container may still hold the
    // vehicle.
    if (ropes != nullptr)
        ropes->on_vehicle_removed(nullptr, &physics, record.id);
    const vx_string file = make_vehicle_file_path(record.id);
    delete_user_path(file_lock, file, false);
    delete_user_path(file_lock, vx_string_concat_text(file, ".bin"), false);
    delete_user_path(file_lock, make_vehicle_state_file_path(record.id), false);
    // The container's entry goes away with the vehicle, so the pointer to it is cleared at once
    // and must not be used after the removal.
    if (record.entry != nullptr)
    {
        container.remove_vehicle(record.id, physics);
        record.entry = nullptr;
        record.load_state = 0;
    }
}

// Works in two passes. The first may run on several threads and only gathers results, each slot
// writing its own element of m_refresh_reads. The second runs on the calling thread and does all
// the writing to records and entries.
void vehicle_registry::update_from_vehicles(c_vehicle_local_container& container)
{
    // One walk of the list for the pass rather than one for each vehicle.
    const vehicle_registry_index index(*this);
    const std::uint32_t count = container.entries.size();
    // Every element is reset, so a slot skipped below has a null record instead of a pointer from
    // an earlier pass.
    m_refresh_reads.assign(count, {});
    // Read only: each ready vehicle's record and own-space bounds.
    auto read = [&](std::uint32_t begin, std::uint32_t end)
    {
        for (std::uint32_t slot = begin; slot < end; ++slot)
        {
            const vehicle_local_entry& entry = *container.entries.at(slot);
            // A slot that fails this test keeps a null record, which is what lets the second pass
            // dereference entry.vehicle without testing it again.
            if (!entry.is_ready_with_bodies())
                continue;
            vehicle_read& found = m_refresh_reads[slot];
            found.record = index.find(entry.vehicle_id);
            if (found.record != nullptr)
                found.has_bounds = entry.vehicle->compute_local_bounds(found.bounds);
        }
    };
    constexpr std::uint32_t entries_a_range = 32;
    // The pool is used only when there is a tick worker and enough entries; otherwise the null
    // pointer is passed on.
    vx_worker_pool* pool =
        container.tick_worker && count >= refreshed_side_by_side_from ? &*container.tick_worker : nullptr;
    m_refresh_split.run(pool, count, entries_a_range, read);
    // Needs every range of the first pass to be finished.
    for (std::uint32_t slot = 0; slot < count; ++slot)
    {
        const vehicle_read& found = m_refresh_reads[slot];
        if (found.record == nullptr)
            continue;
        vehicle_local_entry& entry = *container.entries.at(slot);
        vehicle_registry_record& record = *found.record;
        const c_scene_vehicle& vehicle = *entry.vehicle;
        // The vehicle keeps no tile offset of its own yet: the record's stays. A moved vehicle's
        // record already holds where it goes.
        if (entry.moved == 0)
            record.transform = vehicle.transform;
        // If no bounds could be computed, the record keeps its earlier ones.
        if (found.has_bounds)
            record.bounds = found.bounds;
        // Goes one way: a static vehicle sets the flag, and nothing here clears it.
        if (vehicle.is_static)
            record.is_static = 1;
        // Computed afresh each pass, so the flag drops when the component is gone, unless
        // addon_no_sleep holds it.
        record.is_no_sleep = vehicle.has_no_sleep_component || record.addon_no_sleep != 0 ? 1 : 0;
        entry.no_sleep = record.is_no_sleep;
    }
}

std::vector<vehicle_debug_box> vehicle_registry::draw_debug_bounds(const vx_vec3d& camera_position,
                                                                   std::uint32_t view_flags) const
{
    std::vector<vehicle_debug_box> boxes;
    if ((view_flags & vehicle_debug_bounds_flag) == 0)
        return boxes;
    for (const vx_owned_ptr<vehicle_registry_record>& record : records)
    {
        const vx_vec3d offset = record->transform.column3(3) - camera_position;
        // Squared distance avoids a root: the limit of 1000000 is a distance of 1000, itself
        // excluded. It is measured to the record's position and not to its box, so a large box
        // reaching nearer is still left out.
        const double squared = offset.x * offset.x + offset.y * offset.y + offset.z * offset.z;
        // A NaN distance is not below the limit either.
        if (!(squared < 1000000.0))
            continue;
        // Red marks a record without an entry, yellow an entry that is not ready, green a ready
        // one.
        vx_color colour(255, 0, 0, 255);
        if (record->entry != nullptr)
            colour = record->entry->state == vehicle_state_ready ? vx_color(0, 255, 0, 255)
                                                                 : vx_color(255, 255, 0, 255);
        // The bounds are in the vehicle's own space and are carried through its transform; the
        // camera position serves only the distance test.
        boxes.push_back({vx_aabbd_transform(record->transform, record->bounds), colour});
    }
    return boxes;
}
