#pragma once
// particle_batch: free sparks, each a streak flying straight along its direction until its life
// runs out.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_shared_ptr.h"

#include <cstdint>

// The most sparks one batch holds; a further one is refused and counted.
inline constexpr std::uint32_t particle_batch_spark_limit = 256;

struct spark_particle
{
    // Tail of the streak.
    vx_vec3d position;
    // As the caller gave it, not normalised.
    vx_vec3 direction;
    // normalise(direction x (0, 1, 0)); (1, 0, 0) when that is zero.
    vx_vec3 side;
    // direction x side.
    vx_vec3 up;
    // Metres per tick.
    float step = 0.0f;
    // The streak runs from position to position + length x direction.
    float length = 0.0f;
    // Seconds left.
    float life = 0.0f;
};

struct particle_batch
{
    vx_ring_array<spark_particle> sparks;
    vx_vec3d bounds_min;
    vx_vec3d bounds_max;
    // Sparks refused because the batch was full.
    std::uint64_t dropped = 0;
};

// Appends one spark (speed in metres per second, length in metres, life in seconds); nothing
// for an empty handle, a full batch or a value that is not finite.
void particle_batch_add(const vx_shared_ptr<particle_batch>& batch, const vx_vec3d& position,
                        const vx_vec3& direction, float speed, float length, float life);
// One step of every spark; true when the batch is empty afterwards.
bool particle_batch_tick(particle_batch& batch);
