#pragma once
// What the world layers' tick and the projectile tick reach outside the world layers: the
// vehicles' compartment water, the sea surface, the effects, the explosion queue and the peers.
// The scene implements each over its own members; tests record.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"

#include <cstdint>

struct world_fire_node;

// Whether a point lies in a compartment of a vehicle body: the first ready body that answers
// gives its compartment and water level. Reads the bodies' water-level snapshots only, so it is
// safe beside the body tasks.
class world_vehicle_water_query
{
public:
    virtual bool water_level_at(const vx_vec3d& point, const void*& compartment, float& level) const = 0;

protected:
    ~world_vehicle_water_query() = default;
};

// The sea surface height under a position.
class world_sea_surface
{
public:
    [[nodiscard]] virtual double surface_height_at(const vx_vec3d& position) const = 0;

protected:
    ~world_sea_surface() = default;
};

// Particles of the world layers. Nothing is drawn on the server: the sink may count.
class world_layers_effects
{
public:
    // A fire node's flames through its fire holder: its position, zero velocity, its radius and
    // intensity.
    virtual void emit_fire(world_fire_node& node) = 0;
    // An explosive node about to burst: its warning smoke through its flare holder.
    virtual void show_flare(world_fire_node& node) = 0;
    // One particle of the built-in point definition at the position.
    virtual void emit_point(const vx_vec3d& position) = 0;

protected:
    ~world_layers_effects() = default;
};

// An explosion the world layers ask for (an explosive fire node bursting).
struct world_explosion_request
{
    vx_vec3d position;
    float size = 0.0f;
    float magnitude = 0.0f;
    std::int32_t ticks = 0;
};

// Where the world layers' explosion requests go: the authority turns them into spawned
// explosions for every peer.
class world_explosion_requests
{
public:
    virtual void request_explosion(const world_explosion_request& request) = 0;

protected:
    ~world_explosion_requests() = default;
};

// The authority's announcements of the world layers to every joined peer.
class world_layers_peers
{
public:
    virtual void announce_remove_drill_rod_data(std::uint32_t pseudo_id) = 0;

protected:
    ~world_layers_peers() = default;
};

// The arguments of c_world_layers::tick; a null member is a world without it (no vehicles, no
// sea, nothing shown, explosions not queued, nobody told).
// A character near a point: where it stands and its kind (0 a player's, 1 and 2 others).
struct world_character_point
{
    vx_vec3d position;
    std::int32_t kind = 0;
};

// The characters whose physics objects lie within a sphere, each once (the scene's spatial query).
class world_character_query
{
public:
    virtual void characters_near(const vx_vec3d& centre, float radius,
                                 vx_ring_array<world_character_point>& out) = 0;

protected:
    ~world_character_query() = default;
};

struct world_layers_tick_context
{
    const world_vehicle_water_query* vehicles = nullptr;
    const world_sea_surface* sea = nullptr;
    world_layers_effects* effects = nullptr;
    world_explosion_requests* explosions = nullptr;
    world_layers_peers* peers = nullptr;
    bool authority = false;
    // Null: the player sensors count nobody.
    world_character_query* characters = nullptr;
};
