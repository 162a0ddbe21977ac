#pragma once
// scene_wildlife_services: the scene's side of what the wildlife tick reaches: the sea surface,
// the vehicles (main bodies, bounds, compartment water), the live characters, the peers and the
// fish events to them, the tile records and the water effects.

#include "world/environment/wildlife/wildlife_world.h"

class c_object_registry;
class c_scene_ocean;
class c_scene_peer_session;
class c_vehicle_local_container;
class c_water_effects;
class c_world_tiles;

class scene_wildlife_services final : public wildlife_sea,
                                      public wildlife_vehicles,
                                      public wildlife_peers,
                                      public wildlife_tiles,
                                      public wildlife_effects
{
public:
    scene_wildlife_services(const c_scene_ocean& ocean, const c_vehicle_local_container& vehicles,
                            const c_object_registry& objects, const c_world_tiles& tiles,
                            c_water_effects& water)
        : m_ocean(ocean), m_vehicles(vehicles), m_objects(objects), m_tiles(tiles), m_water(water)
    {
    }

    [[nodiscard]] ocean_surface_sample surface_at(const vx_vec3d& position) const override;
    void add_scare_sources(vx_ring_array<wildlife_scare_source>& out) const override;
    bool water_at(const vx_vec3d& point, double reach, double& level, vx_vec3& velocity) const override;
    [[nodiscard]] std::uint32_t peer_count() const override;
    [[nodiscard]] wildlife_peer peer_at(std::uint32_t index) const override;
    void spawn_fish(std::int32_t species, const vx_vec3d& position, const vx_vec3& heading,
                    float scale) override;
    void despawn_fish(std::uint32_t uid) override;
    void sync_fish(std::uint32_t index, const c_fish& fish) override;
    bool tile_at(const vx_vec3d& position, bool& open_sea, float& floor_height) const override;
    [[nodiscard]] c_simulating_tile* content_at(const vx_vec3d& position) const override;
    void splash(const vx_vec3d& position, float size) override;

    // The live characters of the object registry.
    [[nodiscard]] const wildlife_characters& characters() const { return m_character_sources; }

    // The tick's session (null: no peers).
    c_scene_peer_session* session = nullptr;

private:
    class character_sources final : public wildlife_characters
    {
    public:
        explicit character_sources(const c_object_registry& objects) : m_objects(objects) {}
        void add_scare_sources(vx_ring_array<wildlife_scare_source>& out) const override;

    private:
        const c_object_registry& m_objects;
    };

    const c_scene_ocean& m_ocean;
    const c_vehicle_local_container& m_vehicles;
    const c_object_registry& m_objects;
    const c_world_tiles& m_tiles;
    c_water_effects& m_water;
    character_sources m_character_sources{m_objects};
};
