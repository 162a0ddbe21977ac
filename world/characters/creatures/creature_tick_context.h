#pragma once
// What a creature's tick reaches of the world: the physics scene, the role, the ocean, the
// scene's water effects, the flooded vehicle bodies near it and the peers its events go to.

#include "engine/core/math/vx_vec_types.h"

#include <cstdint>

class c_resource_manager_deferred;
class creature_apart_ticks;
class creature_tick_record;
class c_water_effects;
class creature_peer_events;
class vehicle_ocean;
class vx_physics_scene;

// The water of a flooded vehicle compartment at a point.
struct creature_vehicle_water_hit
{
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_id = 0;
    std::uint32_t compartment = 0;
    float level = 0.0f;
    // The body's velocity at the point.
    vx_vec3 velocity;
};

class creature_vehicle_water
{
public:
    // The first body (in registry order) whose grown world bounds hold the point and whose
    // compartment there answers; false when none does.
    virtual bool water_at(const vx_vec3d& point, creature_vehicle_water_hit& hit) const = 0;

protected:
    ~creature_vehicle_water() = default;
};

struct creature_tick_context
{
    vx_physics_scene* physics = nullptr;
    bool authority = true;
    const vehicle_ocean* ocean = nullptr;
    c_water_effects* water_effects = nullptr;
    c_resource_manager_deferred* resources = nullptr;
    const creature_vehicle_water* vehicles = nullptr;
    // Null: no peer hears anything.
    creature_peer_events* events = nullptr;
    // The pass whose sea samples the creatures may read (creature_sea_samples); 0: none.
    std::uint64_t sea_pass = 0;
    // A tick made ahead of the loop keeps its sounds and its splash here for its turn.
    creature_tick_record* deferred = nullptr;
    // The ticks made ahead of the loop, handed on at each creature's turn; null: none.
    creature_apart_ticks* apart = nullptr;
};
