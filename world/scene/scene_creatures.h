#pragma once
// What the creatures' tick reaches of the scene: the flooded vehicle bodies near a creature and the
// peers its events go to.

#include "world/characters/creatures/creature_events.h"
#include "world/characters/creatures/creature_tick_context.h"

class c_scene_peer_session;
class c_vehicle_local_container;
class vehicle_water_index;

// The bodies of ready vehicles whose world bounds, grown by creature_water_margin, hold the point,
// in container order; the first whose compartment there answers. With an index (rebuilt this tick)
// only the vehicles near the point are tried.
class scene_creature_water final : public creature_vehicle_water
{
public:
    static constexpr double creature_water_margin = 1.0;

    explicit scene_creature_water(const c_vehicle_local_container& vehicles,
                                  const vehicle_water_index* index = nullptr)
        : m_vehicles(vehicles), m_index(index)
    {
    }
    bool water_at(const vx_vec3d& point, creature_vehicle_water_hit& hit) const override;

private:
    const c_vehicle_local_container& m_vehicles;
    const vehicle_water_index* m_index;
};

// Every joined peer with an update this tick, the local peer 0 included.
class scene_creature_peers final : public creature_peer_events
{
public:
    explicit scene_creature_peers(c_scene_peer_session* session) : m_session(session) {}
    void to_every_peer(maker make, const void* values, std::size_t size) override;

private:
    c_scene_peer_session* m_session;
};
