#pragma once
// scene_world_layer_services: the scene's side of what the world layers' tick and the projectile
// tick reach: the vehicles' compartment water (first ready body that answers, from the bodies'
// water-level snapshots), the sea surface, the world layers' particles (fire nodes feed their
// effects through their holders; the points are counted), the weather's wind, the peers'
// characters and the drill-rod announcements.

#include "world/environment/world_layers_tick_context.h"
#include "world/projectiles/c_projectile_list.h"

#include <cstdint>

class c_scene_ocean;
class c_scene_peer_session;
class c_vehicle_local_container;
class vehicle_wind_source;

class scene_world_layer_services final : public world_vehicle_water_query,
                                         public world_sea_surface,
                                         public world_layers_effects,
                                         public world_layers_peers,
                                         public projectile_wind,
                                         public projectile_peer_characters
{
public:
    scene_world_layer_services(const c_vehicle_local_container& vehicles, const c_scene_ocean& ocean,
                               const vehicle_wind_source& wind)
        : m_vehicles(vehicles), m_ocean(ocean), m_wind(wind)
    {
    }

    bool water_level_at(const vx_vec3d& point, const void*& compartment, float& level) const override;
    [[nodiscard]] double surface_height_at(const vx_vec3d& position) const override;
    void emit_fire(world_fire_node& node) override;
    void show_flare(world_fire_node& node) override;
    void emit_point(const vx_vec3d& position) override;
    // Event 173 to every joined peer, peer 0 included; nothing without a session.
    void announce_remove_drill_rod_data(std::uint32_t pseudo_id) override;
    [[nodiscard]] vx_vec3 wind_at(const vx_vec3d& position) const override;
    [[nodiscard]] bool is_peer_character(std::uint16_t peer_id,
                                         const vx_physics_scene_object& object) const override;

    // The tick's session (null: no peers).
    c_scene_peer_session* session = nullptr;
    std::uint64_t points_emitted = 0;

private:
    const c_vehicle_local_container& m_vehicles;
    const c_scene_ocean& m_ocean;
    const vehicle_wind_source& m_wind;
};
