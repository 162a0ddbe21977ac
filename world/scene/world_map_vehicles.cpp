/*
 * Keeps the map's entries in a plain list searched by id, with binding, unbinding and removal as
 * separate steps.
 */
#include "world/scene/world_map_vehicles.h"

#include "world/scene/c_vehicle_local_container.h"

void world_map_vehicles::bind(std::uint32_t vehicle_id, const c_vehicle_local_container& container)
{
    // An id the container lacks still gets an entry, with a null vehicle.
    const vehicle_local_entry* entry = container.get_entry(vehicle_id);
    const c_scene_vehicle* vehicle = entry != nullptr ? entry->vehicle.get() : nullptr;
    for (world_map_vehicle& existing : entries)
    {
        if (existing.vehicle_id == vehicle_id)
        {
            existing.vehicle = vehicle;
            return;
        }
    }
    entries.push_back({vehicle_id, vehicle});
}

void world_map_vehicles::unbind(std::uint32_t vehicle_id)
{
    for (world_map_vehicle& existing : entries)
    {
        if (existing.vehicle_id == vehicle_id)
            existing.vehicle = nullptr;
    }
}

void world_map_vehicles::remove(std::uint32_t vehicle_id)
{
    for (std::uint32_t i = 0; i < entries.size();)
    {
        // After an erase the next entry sits at i, so the index advances only when nothing was
        // dropped.
        if (entries.at(i).vehicle_id == vehicle_id)
            (void)entries.erase_at(i);
        else
            ++i;
    }
}

const world_map_vehicle* world_map_vehicles::find(std::uint32_t vehicle_id) const
{
    for (const world_map_vehicle& existing : entries)
    {
        // The pointer leads into the list itself, so it should not be kept across changes to the
        // entries.
        if (existing.vehicle_id == vehicle_id)
            return &existing;
    }
    return nullptr;
}
