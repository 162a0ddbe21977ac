#pragma once
// vehicle_projectile_sink: what a vehicle's weapons hand the world: rounds in flight, spent cases,
// gunshots, explosion entries and impacts. The world implements it over its projectile list and
// explosion queue; every append is bounded there and what a full list refuses is counted.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"

#include <cstdint>

class vehicle_projectile_sink
{
public:
    virtual ~vehicle_projectile_sink() = default;
    // A round or rocket in flight; false when the list refused it.
    virtual bool spawn_projectile(std::int32_t projectile_type, std::int32_t damage_type,
                                  const vx_vec3d& position, const vx_vec3& velocity, const vx_vec3& direction,
                                  std::uint16_t owner) = 0;
    virtual void add_spent_case(std::int32_t projectile_type, const vx_mat4d& transform,
                                const vx_vec3& velocity) = 0;
    // A shot heard within `range` metres.
    virtual void add_gunshot(const vx_vec3d& position, float range, float loudness,
                             std::int32_t sound_id) = 0;
    virtual void add_explosion(const vx_vec3d& position, float size, float magnitude, std::int32_t ticks) = 0;
    virtual void add_impact(std::int32_t kind, std::int32_t variant, const vx_vec3d& position,
                            const vx_vec3& normal, float size) = 0;
};
