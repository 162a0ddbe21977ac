#pragma once
// What the wildlife tick reaches outside the environment: the sea, the vehicles (main bodies,
// bounds and compartment water), the characters, the peers, the tiles and the water effects.
// The scene implements each over its own members; tests give fixtures. Also the scare sources
// through which characters, vehicles, explosions and blast waves frighten animals.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "vehicle/geometry/vehicle_ocean.h"

#include <cstdint>

class c_fish;
class c_simulating_tile;
class vx_physics_scene;

// One source of fright for a wildlife tick.
struct wildlife_scare_source
{
    // 0 a character; 1 a vehicle, an explosion or a blast wave.
    static constexpr std::uint8_t kind_character = 0;
    static constexpr std::uint8_t kind_body = 1;

    std::uint8_t kind = kind_body;
    vx_vec3d position;
    // Kind 1: the source's radius; kind 0: 5, not consulted.
    float radius = 5.0f;
    // Kind 0: the squared distance the character moved since its previous transform; kind 1: 0.
    float step_squared = 0.0f;
};

// Whether the source frightens a fish, or a bird, at p (squared distances in double precision).
[[nodiscard]] bool wildlife_scares_fish(const wildlife_scare_source& source, const vx_vec3d& p);
[[nodiscard]] bool wildlife_scares_bird(const wildlife_scare_source& source, const vx_vec3d& p);

// The sea surface under a position: wave height and water velocity.
class wildlife_sea
{
public:
    [[nodiscard]] virtual ocean_surface_sample surface_at(const vx_vec3d& position) const = 0;

protected:
    ~wildlife_sea() = default;
};

// The vehicles as the wildlife sees them.
class wildlife_vehicles
{
public:
    // One kind-1 source per vehicle with a main body: its position, radius the diagonal of the
    // vehicle's world bounds.
    virtual void add_scare_sources(vx_ring_array<wildlife_scare_source>& out) const = 0;
    // Whether the point lies in water held by a vehicle body; only the bodies whose bounds, grown
    // by `reach`, hold the point are asked. Gives the water height and the body's velocity at the
    // point (linear plus angular about its position).
    virtual bool water_at(const vx_vec3d& point, double reach, double& level, vx_vec3& velocity) const = 0;

protected:
    ~wildlife_vehicles() = default;
};

// The live characters of the object registry, each as a kind-0 source.
class wildlife_characters
{
public:
    virtual void add_scare_sources(vx_ring_array<wildlife_scare_source>& out) const = 0;

protected:
    ~wildlife_characters() = default;
};

// One peer of the session as the fish population sees it.
struct wildlife_peer
{
    // The host's own local peer.
    bool local = false;
    bool has_character = false;
    vx_vec3d character_position;
    // The position the peer reported, the one the motion broadcasts measure from.
    vx_vec3d reported_position;
};

// The session's joined peers with an update this tick, and the fish events to them.
class wildlife_peers
{
public:
    [[nodiscard]] virtual std::uint32_t peer_count() const = 0;
    [[nodiscard]] virtual wildlife_peer peer_at(std::uint32_t index) const = 0;
    // Event 101 to every peer, the host's own local peer included.
    virtual void spawn_fish(std::int32_t species, const vx_vec3d& position, const vx_vec3& heading,
                            float scale) = 0;
    // Event 102 to every peer but the host's own.
    virtual void despawn_fish(std::uint32_t uid) = 0;
    // Event 103 for the fish to the peer of the index.
    virtual void sync_fish(std::uint32_t index, const c_fish& fish) = 0;

protected:
    ~wildlife_peers() = default;
};

// The tile record under a position: whether one exists, whether it is open sea (no tile file)
// and its sea floor height; and its loaded content, where birds find perches.
class wildlife_tiles
{
public:
    virtual bool tile_at(const vx_vec3d& position, bool& open_sea, float& floor_height) const = 0;
    // The loaded content of the tile whose cell holds the position (its perches), or null.
    [[nodiscard]] virtual c_simulating_tile* content_at(const vx_vec3d&) const { return nullptr; }

protected:
    ~wildlife_tiles() = default;
};

// Splashes and blood. Nothing is shown on the server: the sink may count.
class wildlife_effects
{
public:
    // A water effect of the size with its flag byte set.
    virtual void splash(const vx_vec3d& position, float size) = 0;

protected:
    ~wildlife_effects() = default;
};

// The arguments of c_wildlife_manager::tick; a null member is a world without it (a flat calm
// sea, no vehicles, no characters, nobody told, no tiles: no anchors, nothing shown).
struct wildlife_tick_context
{
    // 0..3; the population holds at most 32 fish per step.
    std::uint32_t fish_spawn_rate = 0;
    bool authority = false;
    vx_vec3d viewer;
    vx_physics_scene* physics = nullptr;
    const wildlife_sea* sea = nullptr;
    const wildlife_vehicles* vehicles = nullptr;
    const wildlife_characters* characters = nullptr;
    wildlife_peers* peers = nullptr;
    const wildlife_tiles* tiles = nullptr;
    wildlife_effects* effects = nullptr;
};
