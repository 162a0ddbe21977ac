#pragma once
// Where components emit particles; the world's particle manager implements it.

#include "engine/core/math/vx_vec_types.h"

#include <cstdint>

class vehicle_particle_sink
{
public:
    virtual ~vehicle_particle_sink() = default;
    // One particle of the effect kind at once (its emitter lives until the particle dies).
    virtual void emit_once(std::int32_t kind, const vx_vec3d& position, const vx_vec3& velocity, float spread,
                           float size) = 0;
    // When set, components skip their per-tick emission.
    [[nodiscard]] virtual bool reduced_effects() const = 0;
};
