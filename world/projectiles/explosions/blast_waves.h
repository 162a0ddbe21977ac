#pragma once
// blast_waves: a spawned explosion's wave. Its first tick queues one large explosion record and
// lights the flash; then its front runs out at the speed of sound for 270 ticks, pushing every
// registered object it passes, scaring wildlife, and while the front is still near, felling and
// lighting trees and feeding the fires it reaches. Every side runs the same waves.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "world/projectiles/explosions/explosion_world.h"

#include <cstdint>

class c_projectile_list;
class c_world_layers;
class rate_limited_log;
struct sound_table;

// Waves kept at once; a further spawned explosion is dropped and counted.
inline constexpr std::uint32_t blast_wave_limit = 64;
inline constexpr std::int32_t blast_wave_ticks = 270;
inline constexpr float blast_wave_magnitude_max = 10.0f;

struct blast_wave
{
    vx_vec3d position;
    float magnitude = 0.0f;
    std::int32_t ticks_left = blast_wave_ticks;
    // Seconds since the start.
    float time = 0.0f;
    float intensity = 1.0f;
    // The front's radius in metres.
    float radius = 0.0f;
    float peak_intensity = 0.0f;
    // Set by the game logic once the front has passed the local player.
    bool reached = false;
    vx_string close_sound;
    vx_string distant_sound;
};

struct blast_waves
{
    vx_ring_array<blast_wave> waves;
    std::uint64_t dropped = 0;
    // Reused each tick.
    vx_ring_array<vx_physics_scene_object*> objects;
};

// Appends a wave (magnitude clamped to at most 10, sound names from the table, one of three
// variants). False, with a rate-limited line, for a position or magnitude that is not finite or a
// full list (counted); a peak intensity that is not finite reads 0.
bool blast_wave_add(blast_waves& list, const vx_vec3d& position, float magnitude, float peak_intensity,
                    const sound_table* sounds, rate_limited_log* log = nullptr);

struct blast_waves_context
{
    c_projectile_list* store = nullptr;
    explosion_world* world = nullptr;
    // Null: no fire nodes.
    c_world_layers* layers = nullptr;
};

// One tick of every wave in list order; ended waves leave.
void blast_waves_tick(blast_waves& list, blast_waves_context& context);
// Pushes the object away from the wave's centre when it lies inside this tick's ring; whether it
// did lie inside.
bool blast_wave_push_object(explosion_world& world, vx_physics_scene_object* object, const blast_wave& wave,
                            float inner_squared, float outer_squared);
