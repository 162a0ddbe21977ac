#pragma once
// world_map_vehicles: the world map's vehicle entries by id; each points at the id's loaded
// vehicle while the container holds one, and at none otherwise.

#include "engine/core/vx_ring_array.h"

#include <cstdint>

class c_scene_vehicle;
class c_vehicle_local_container;

struct world_map_vehicle
{
    std::uint32_t vehicle_id = 0;
    // Not owned; null while the vehicle is not loaded.
    const c_scene_vehicle* vehicle = nullptr;
};

class world_map_vehicles
{
public:
    // Points the id's entry (appended when missing) at the container's vehicle of the id.
    void bind(std::uint32_t vehicle_id, const c_vehicle_local_container& container);
    // Clears the vehicle of the id's entry; the entry stays.
    void unbind(std::uint32_t vehicle_id);
    // Drops the id's entry.
    void remove(std::uint32_t vehicle_id);
    [[nodiscard]] const world_map_vehicle* find(std::uint32_t vehicle_id) const;

    vx_ring_array<world_map_vehicle> entries;
};
