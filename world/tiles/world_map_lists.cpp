/*
 * Keeps the map's entry lists and the fog grid. Entries are found by a linear scan for their id,
 * and the removals share one backward sweep. The fog is one flat byte array with a running count
 * of its set cells, which reveal, reset and clear must change together.
 */
#include "world/tiles/world_map_lists.h"

namespace
{

// Runs from the end, so an erase shifts only entries already checked. The test comes before the
// decrement, so the unsigned index stops at 0 and an empty list does nothing.
template <typename T, typename Key>
void erase_all(vx_ring_array<T>& list, Key key)
{
    for (std::uint32_t i = list.size(); i-- > 0;)
    {
        if (key(list.at(i)))
        {
            list.erase_at(i);
        }
    }
}

} // namespace

world_map_lists::world_map_lists() : m_revealed(static_cast<std::size_t>(cells) * cells, 0) {}

bool world_map_lists::add_vehicle(const world_map_vehicle_entry& entry)
{
    if (find_vehicle(entry.vehicle_id) != nullptr)
    {
        return false;
    }
    vehicles.push_back(entry);
    return true;
}

void world_map_lists::remove_vehicle(std::uint32_t vehicle_id)
{
    erase_all(vehicles,
              [vehicle_id](const world_map_vehicle_entry& e) { return e.vehicle_id == vehicle_id; });
}

void world_map_lists::update_vehicle(std::uint32_t vehicle_id, const vx_vec3d& position,
                                     const vx_quat& rotation)
{
    for (world_map_vehicle_entry& entry : vehicles)
    {
        if (entry.vehicle_id == vehicle_id)
        {
            // Must come before the new target is stored, or both ends of the blend would be the
            // same place.
            entry.previous_position = entry.target_position;
            entry.previous_rotation = entry.target_rotation;
            entry.target_position = position;
            entry.target_rotation = rotation;
            entry.blend = 0.0f;
        }
    }
}

const world_map_vehicle_entry* world_map_lists::find_vehicle(std::uint32_t vehicle_id) const
{
    for (const world_map_vehicle_entry& entry : vehicles)
    {
        if (entry.vehicle_id == vehicle_id)
        {
            // Points into the list itself, so use it before the list changes.
            return &entry;
        }
    }
    return nullptr;
}

bool world_map_lists::add_object(world_map_object_entry entry)
{
    // Only the size is checked, not the id: entries may share one, and remove_object takes them
    // all.
    if (objects.size() >= object_limit)
        return false;
    objects.push_back(std::move(entry));
    return true;
}

void world_map_lists::remove_object(std::uint32_t object_id)
{
    erase_all(objects, [object_id](const world_map_object_entry& e) { return e.object_id == object_id; });
}

bool world_map_lists::add_line(const world_map_line_entry& entry)
{
    if (lines.size() >= line_limit)
        return false;
    lines.push_back(entry);
    return true;
}

void world_map_lists::remove_line(std::uint32_t line_id)
{
    erase_all(lines, [line_id](const world_map_line_entry& e) { return e.line_id == line_id; });
}

void world_map_lists::update_addon_zone(world_map_addon_zone_entry entry)
{
    for (world_map_addon_zone_entry& zone : addon_zones)
    {
        if (zone.zone_id == entry.zone_id)
        {
            // Replaced in place, so the zone keeps its position in the list.
            zone = std::move(entry);
            return;
        }
    }
    addon_zones.push_back(std::move(entry));
}

void world_map_lists::remove_addon_zone(std::uint32_t zone_id)
{
    erase_all(addon_zones, [zone_id](const world_map_addon_zone_entry& e) { return e.zone_id == zone_id; });
}

void world_map_lists::reset()
{
    std::fill(m_revealed.begin(), m_revealed.end(), std::uint8_t{0});
    m_revealed_count = 0;
}

bool world_map_lists::reveal(std::int32_t x, std::int32_t z)
{
    if (x < cell_min || x > cell_max || z < cell_min || z > cell_max)
    {
        return false;
    }
    // x picks the row of 256, z the cell in it: (-128, -128) gives 0, (0, 0) gives 128 * 256 + 128
    // = 32896, (127, 127) gives 65535.
    std::uint8_t& cell = m_revealed[static_cast<std::size_t>(x - cell_min) * cells + (z - cell_min)];
    // A cell already revealed still returns true but is not counted twice.
    if (cell == 0)
    {
        cell = 1;
        ++m_revealed_count;
    }
    return true;
}

void world_map_lists::clear()
{
    std::fill(m_revealed.begin(), m_revealed.end(), std::uint8_t{1});
    m_revealed_count = static_cast<std::uint32_t>(m_revealed.size());
}

bool world_map_lists::is_revealed(std::int32_t x, std::int32_t z) const
{
    if (x < cell_min || x > cell_max || z < cell_min || z > cell_max)
    {
        // Cells outside the grid stay hidden even after clear.
        return false;
    }
    return m_revealed[static_cast<std::size_t>(x - cell_min) * cells + (z - cell_min)] != 0;
}
