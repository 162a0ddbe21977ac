/*
 * Adds sparks to a batch and moves them on tick by tick. The add works out the side and up vectors
 * and the step per tick once, so a tick just moves, ages and compacts, rebuilding the bounds from
 * the survivors.
 */
#include "effects_audio/effects/particle_batch.h"
#include "engine/core/math/vx_vec.h"

#include <algorithm>
#include <cmath>

namespace
{

bool spark_finite3(const vx_vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool spark_finite3(const vx_vec3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

constexpr float tick_seconds = 1.0f / 60.0f;

} // namespace

void particle_batch_add(const vx_shared_ptr<particle_batch>& batch, const vx_vec3d& position,
                        const vx_vec3& direction, float speed, float length, float life)
{
    particle_batch* target = batch.get();
    if (target == nullptr)
        return;
    if (!spark_finite3(position) || !spark_finite3(direction) || !std::isfinite(speed) ||
        !std::isfinite(length) || !std::isfinite(life))
        return;
    if (target->sparks.size() >= particle_batch_spark_limit)
    {
        ++target->dropped;
        return;
    }
    spark_particle& spark = target->sparks.emplace_back();
    spark.position = position;
    spark.direction = direction;
    vx_vec3 side{-direction.z, 0.0f, direction.x};
    // A vertical direction has no horizontal part, and a zero vector cannot be normalised.
    if (side.length_squared() == 0.0f)
        side = {1.0f, 0.0f, 0.0f};
    else
        side.normalise();
    spark.side = side;
    // Side is a unit vector square to direction, so up has the length of direction: 2 for a
    // direction of length 2.
    spark.up = vx_vec3_cross(direction, side);
    spark.step = speed / 60.0f;
    spark.length = length;
    spark.life = life;
}

bool particle_batch_tick(particle_batch& batch)
{
    std::uint32_t kept = 0;
    const std::uint32_t count = batch.sparks.size();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        spark_particle& spark = batch.sparks.at(i);
        spark.position += vx_vec3d_from_vec3(spark.direction * spark.step);
        spark.life -= tick_seconds;
        if (spark.life <= 0.0f)
            continue;
        // The first survivor starts the bounds afresh. They enclose the tails, not the far ends of
        // the streaks, and keep their old values when no spark survives.
        if (kept == 0)
        {
            batch.bounds_min = spark.position;
            batch.bounds_max = spark.position;
        }
        else
        {
            batch.bounds_min = {std::min(batch.bounds_min.x, spark.position.x),
                                std::min(batch.bounds_min.y, spark.position.y),
                                std::min(batch.bounds_min.z, spark.position.z)};
            batch.bounds_max = {std::max(batch.bounds_max.x, spark.position.x),
                                std::max(batch.bounds_max.y, spark.position.y),
                                std::max(batch.bounds_max.z, spark.position.z)};
        }
        // Survivors move down in order; kept never passes i, so no spark is overwritten before it
        // was read.
        if (kept != i)
            batch.sparks.at(kept) = spark;
        ++kept;
    }
    while (batch.sparks.size() > kept)
        batch.sparks.pop_back();
    return batch.sparks.empty();
}
