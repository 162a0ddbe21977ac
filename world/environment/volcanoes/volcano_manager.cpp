/*
 * Owns the world's volcanoes and holds them to one per tile and to record_limit, whether they come
 * from a tile's marker or from a save. Both ways in pass through volcano_record_sanitise;
 * add_volcano then loads the maps itself, while serialise leaves that to reload_maps. The pointers
 * handed out belong to the list and end with clear, which a load also calls.
 */
#include "world/environment/volcanoes/volcano_manager.h"

#include "engine/core/rate_limited_log.h"
#include "engine/serialise/vx_archive.h"
#include "world/tiles/tile_cell.h"

#include <cmath>
#include <limits>
#include <string>

namespace
{

// What an old save's "volcano" without "tile_pos" reads as: nothing of its own.
bool volcano_defaults_only(const volcano_record& record)
{
    // One differing field is enough to keep a record, so a real volcano on tile (0, 0) is not
    // taken for an empty one.
    return record.tile_pos.x == 0 && record.tile_pos.y == 0 && record.position == vx_vec3d{} &&
           record.eruption_radius == 0.0f && record.heightmap_filename.view().empty() &&
           !record.is_eruption_triggered && !record.is_erupting && record.volcanic_heat == 0.0f;
}

} // namespace

volcano_record* volcano_manager::find(std::uint64_t tile_key) const
{
    // Returns the first match in list order, which serialise relies on to tell a repeated tile.
    for (const vx_owned_ptr<volcano_record>& record : records)
    {
        if (record->tile_key() == tile_key)
            return record.get();
    }
    return nullptr;
}

volcano_record* volcano_manager::add_volcano(const volcano_map_source& source, std::uint64_t tile_key,
                                             const volcano_marker_settings& marker)
{
    // Tested before the limit, so a tile that has a volcano still gets it from a full list. The
    // marker's values are then ignored.
    if (volcano_record* existing = find(tile_key))
        return existing;
    if (records.size() >= record_limit)
    {
        (void)rate_limited_log_or_console(source.log)
            .write("volcano_limit", "[ERROR] The world holds " + std::to_string(record_limit) +
                                        " volcanoes: the volcano of tile (" +
                                        std::to_string(tile_key_x(tile_key)) + ", " +
                                        std::to_string(tile_key_z(tile_key)) + ") is not added");
        // Callers must expect null once the list is full.
        return nullptr;
    }
    volcano_record& record = *records.push_back(vx_make_owned<volcano_record>());
    record.tile_pos = {tile_key_x(tile_key), tile_key_z(tile_key)};
    // The marker's x and z are relative to the tile's centre, its y is absolute: x -120 on tile 2
    // becomes 1880.
    record.position = {1000.0 * record.tile_pos.x + marker.position_in_tile.x, marker.position_in_tile.y,
                       1000.0 * record.tile_pos.y + marker.position_in_tile.z};
    record.radius = marker.radius;
    record.heightmap_filename = marker.heightmap_filename;
    record.heightmap_size = marker.heightmap_size;
    record.eruption_radius = marker.eruption_radius;
    // A radius equal to the minimum still counts as capable.
    record.is_eruption_capable = !(marker.eruption_radius < volcano_eruption_radius_min);
    record.particle_effect = marker.particle_effect;
    record.particle_offset = marker.particle_offset;
    record.particle_radius = marker.particle_radius;
    // A marker's values pass the same checks as a save's.
    volcano_record_sanitise(record, "a tile file", source.log);
    // Comes after the checks, so the loader works from the corrected values.
    volcano_load_maps(record, source);
    return &record;
}

void volcano_manager::reload_maps(const volcano_map_source& source)
{
    for (vx_owned_ptr<volcano_record>& record : records)
        volcano_load_maps(*record, source);
}

void volcano_manager::serialise(vx_archive& archive, vx_xml_node* node, std::string_view source,
                                rate_limited_log* log)
{
    // A load replaces the list; without this, the old records would mix with those read.
    if (!archive.is_writing())
        clear();
    archive.serialise_list(node, "volcanos", "volcano", records);
    if (archive.is_writing())
        return;
    std::uint32_t kept = 0;
    std::uint32_t dropped = 0;
    for (std::uint32_t i = 0; i < records.size(); ++i)
    {
        volcano_record& record = *records.at(i);
        volcano_record_sanitise(record, source, log);
        // Left out without counting as dropped, so an old save's empty entries log no error.
        if (volcano_defaults_only(record))
            continue;
        // A second record of a tile finds the earlier one instead of itself and is dropped.
        if (kept >= record_limit || find(record.tile_key()) != &record)
        {
            ++dropped;
            continue;
        }
        // Moves kept records to the front in their order: with A, an empty record and B, B changes
        // places with the empty one, which is then popped off the end. Only the owning pointers
        // move.
        if (kept != i)
            std::swap(records.at(kept), records.at(i));
        ++kept;
    }
    while (records.size() > kept)
        records.pop_back();
    if (dropped != 0)
    {
        (void)rate_limited_log_or_console(log).write(
            "volcano_limit", "[ERROR] " + std::string(source) + ": " + std::to_string(dropped) +
                                 " volcanoes past the limit of " + std::to_string(record_limit) +
                                 " or of a tile that has one are dropped");
    }
}

float volcano_manager::volcanic_heat_at(const vx_vec3d& position) const
{
    for (const vx_owned_ptr<volcano_record>& record : records)
    {
        const float heat = record->heat_at(position);
        // The first volcano with heat at the point answers; the heat of overlapping ones is not
        // added up.
        if (heat > 0.0f)
            return heat;
    }
    return 0.0f;
}

// Compares squared distances, height included, which order the same as distances without the root.
// An empty list gives null, and of two equally near the earlier one wins.
volcano_record* volcano_manager::nearest(const vx_vec3d& position) const
{
    volcano_record* best = nullptr;
    double best_distance = std::numeric_limits<double>::max();
    for (const vx_owned_ptr<volcano_record>& record : records)
    {
        const vx_vec3d offset = record->position - position;
        const double distance = offset.x * offset.x + offset.y * offset.y + offset.z * offset.z;
        if (distance < best_distance)
        {
            best_distance = distance;
            best = record.get();
        }
    }
    return best;
}

void volcano_manager::clear()
{
    records.delete_all();
}
