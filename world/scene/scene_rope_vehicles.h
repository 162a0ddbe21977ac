/*
 * Resolves a vehicle id by asking the container on each call; nothing is cached, and the container
 * is held by reference, so it must outlive the lookup.
 */
#pragma once
// scene_rope_vehicles: the ropes' view of the world's loaded vehicles.

#include "world/objects/ropes/c_scene_ropes.h"
#include "world/scene/c_vehicle_local_container.h"

class scene_rope_vehicles final : public rope_vehicle_lookup
{
public:
    explicit scene_rope_vehicles(const c_vehicle_local_container& container) : m_container(container) {}

    [[nodiscard]] c_scene_vehicle* find_loaded_vehicle(std::uint32_t vehicle_id) const override
    {
        return m_container.get_vehicle(vehicle_id);
    }

private:
    const c_vehicle_local_container& m_container;
};
