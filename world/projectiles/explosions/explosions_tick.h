#pragma once
// explosions_tick: once per scene tick, the bomb fuses count down and every queued explosion
// record is resolved: on the authority it pushes and damages what it struck and what lies within
// its blast radius, chains into bombs and scares wildlife; on every side it throws debris,
// requests its sound, marks the oil rigs' sphere and shows its particles and lights. Damage goes
// to every peer as events; nothing is damaged here directly.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "world/projectiles/explosions/bomb_fuse.h"
#include "world/projectiles/explosions/explosion_record.h"
#include "world/projectiles/explosions/explosion_world.h"

#include <cstdint>

class c_projectile_list;
class c_world_layers;
class rate_limited_log;

// Magnitudes above this are clamped: a blast wave's record carries at most 3 x 10.
inline constexpr float explosion_magnitude_max = 30.0f;

// Working lists kept between ticks, and what this tick removed.
struct explosions_scratch
{
    vx_ring_array<vx_physics_scene_object*> overlaps;
    vx_ring_array<std::uint32_t> characters_seen;
    // The vehicles this tick's explosions removed, each once; emptied at the start of the tick.
    vx_ring_array<std::uint32_t> removed_vehicles;
    // Records dropped for a kind outside 0..14, a magnitude or position not usable.
    std::uint64_t dropped_records = 0;
};

struct explosions_context
{
    c_projectile_list* store = nullptr;
    vx_ring_array<bomb_fuse>* fuses = nullptr;
    explosion_world* world = nullptr;
    // Null: no oil-rig or explosion spheres.
    c_world_layers* layers = nullptr;
    explosions_scratch* scratch = nullptr;
    explosion_damage_switches switches;
    bool authority = false;
    // Dropped records; null: the console, rate-limited.
    rate_limited_log* log = nullptr;
};

// The fuse pass (authority only), then every queued record in order; the queue is emptied.
void explosions_tick(explosions_context& context);
// The fuse pass: a fuse above 0 counts down; one at 0 detonates a live bomb (event 150 to every
// peer) and leaves the list.
void bomb_fuses_tick(vx_ring_array<bomb_fuse>& fuses, explosion_world& world);
// The bomb's fuse shortened to at most 5 ticks with the chain value, or a new one of 5 ticks.
void bomb_fuse_chain(vx_ring_array<bomb_fuse>& fuses, std::uint32_t object_id);
void explosion_apply_direct_hit(const explosion_record& record, explosions_context& context);
void explosion_apply_radial(const explosion_record& record, explosions_context& context);

// The debris generator's state: process-wide, 1 at start, tick thread only.
std::uint32_t& explosion_debris_state();
// A debris direction: three draws (z, y, x) of 2u - 1 plus half the spray direction, normalised;
// a zero vector gives (1, 0, 0).
vx_vec3 explosion_debris_direction(const vx_vec3& spray_direction);
