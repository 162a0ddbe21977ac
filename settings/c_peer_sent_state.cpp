/*
 * Keeps the record of what one peer has been sent: vehicle states, map zones and the vehicles on
 * its map. The state and zone lists are searched from the front by id. The map vehicles live in a
 * list for order and a set for quick lookup, and add_map_vehicle and remove_map_vehicle change
 * both together.
 */
#include "settings/c_peer_sent_state.h"

#include <utility>

namespace
{

template <typename Entry, typename Matches>
[[nodiscard]] Entry* first_entry(vx_ring_array<Entry>& list, Matches matches)
{
    for (Entry& entry : list)
    {
        if (matches(entry))
        {
            return &entry;
        }
    }
    return nullptr;
}

} // namespace

// The pointer leads into the list itself, so the caller can update the entry in place.
c_sent_vehicle_state* c_peer_sent_state::find_sent_vehicle_state(std::int32_t vehicle_id)
{
    return first_entry(sent_vehicle_states, [vehicle_id](const c_sent_vehicle_state& entry)
                       { return entry.vehicle_id == vehicle_id; });
}

void c_peer_sent_state::forget_sent_vehicle_state(std::int32_t vehicle_id)
{
    for (std::uint32_t i = 0; i < sent_vehicle_states.size(); ++i)
    {
        if (sent_vehicle_states.at(i).vehicle_id == vehicle_id)
        {
            // The removed entry, with its bytes, goes at the end of this statement.
            sent_vehicle_states.erase_at(i);
            return;
        }
    }
}

void c_peer_sent_state::remember_map_zone(std::uint32_t zone_index, const vx_vec3d& position, vx_string name)
{
    c_sent_map_zone* entry = first_entry(sent_map_zones, [zone_index](const c_sent_map_zone& zone)
                                         { return zone.zone_index == zone_index; });
    // Updating in place keeps the zone's position in the list and its index unique.
    if (entry == nullptr)
    {
        sent_map_zones.push_back({zone_index, std::move(name), position});
        return;
    }
    entry->name = std::move(name);
    entry->position = position;
}

const c_sent_map_zone* c_peer_sent_state::find_sent_map_zone(std::uint32_t zone_index) const
{
    for (const c_sent_map_zone& zone : sent_map_zones)
    {
        if (zone.zone_index == zone_index)
        {
            return &zone;
        }
    }
    return nullptr;
}

bool c_peer_sent_state::is_map_zone_sent(std::uint32_t zone_index, const vx_string& name,
                                         const vx_vec3d& position) const
{
    const c_sent_map_zone* zone = find_sent_map_zone(zone_index);
    return zone != nullptr && zone->name.view() == name.view() && zone->position == position;
}

void c_peer_sent_state::forget_map_zone(std::uint32_t zone_index)
{
    // Runs backwards so that an erase moves only entries already looked at. With three entries it
    // visits 2, 1, 0; with none the loop is not entered.
    for (std::uint32_t i = sent_map_zones.size(); i-- > 0;)
    {
        if (sent_map_zones.at(i).zone_index == zone_index)
        {
            sent_map_zones.erase_at(i);
        }
    }
}

// Does not look for an existing entry. With two for one vehicle, find and forget both act on the
// older one.
void c_peer_sent_state::open_sent_vehicle_state(std::int32_t vehicle_id)
{
    c_sent_vehicle_state element;
    element.vehicle_id = vehicle_id;
    sent_vehicle_states.push_back(std::move(element));
}

void c_peer_sent_state::add_map_vehicle(std::uint32_t vehicle_id)
{
    // The set decides: insert reports false for an id it already holds, and the list stays free of
    // duplicates.
    if (m_map_vehicle_set.insert(vehicle_id).second)
        m_map_vehicles.push_back(vehicle_id);
}

bool c_peer_sent_state::remove_map_vehicle(std::uint32_t vehicle_id)
{
    // An id that is not shown is answered by the set alone, without a walk through the list.
    if (m_map_vehicle_set.erase(vehicle_id) == 0)
        return false;
    for (std::uint32_t i = 0; i < m_map_vehicles.size(); ++i)
    {
        if (m_map_vehicles.at(i) == vehicle_id)
        {
            (void)m_map_vehicles.erase_at(i);
            // One match is enough, since add_map_vehicle lets an id into the list only once.
            break;
        }
    }
    return true;
}
