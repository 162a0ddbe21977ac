#pragma once
// Where components emit particles; the world's particle manager implements it.

#include "effects_audio/effects/particle_batch.h"
#include "effects_audio/effects/timed_light.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_shared_ptr.h"
#include "vehicle/components/vehicle_particle_emitter.h"

#include <cstdint>
#include <memory>

class vehicle_particle_sink
{
public:
    virtual ~vehicle_particle_sink() = default;
    // One particle of the effect kind at once (its emitter lives until the particle dies).
    virtual void emit_once(std::int32_t kind, const vx_vec3d& position, const vx_vec3& velocity, float spread,
                           float size) = 0;
    // When set, components skip their per-tick emission.
    [[nodiscard]] virtual bool reduced_effects() const = 0;
    // A counted emitter of the effect kind (0..36), or null for a kind outside the table. Here
    // one that keeps its state only.
    [[nodiscard]] virtual std::shared_ptr<vehicle_particle_emitter> create_emitter(std::int32_t kind)
    {
        if (kind < 0 || kind > 36)
        {
            return nullptr;
        }
        return std::make_shared<vehicle_particle_emitter>(kind);
    }
    // A point light the holder refreshes and moves; here one held by the caller only.
    virtual void add_timed_light(vx_shared_ptr<timed_light>& handle, const vx_vec3d& position,
                                 const vx_vec3& colour, float range, std::uint32_t ticks)
    {
        handle = vx_make_shared<timed_light>();
        handle->position = position;
        handle->previous_position = position;
        handle->colour = colour;
        handle->range = range;
        handle->ticks_left = ticks;
        handle->ticks_total = ticks;
    }
    // A free-particle batch (sparks) the holder fills; here one held by the caller only.
    virtual void add_particle_batch(vx_shared_ptr<particle_batch>& handle)
    {
        handle = vx_make_shared<particle_batch>();
    }
    // A flame record the holder writes every tick; here one held by the caller only.
    virtual void add_exhaust_flame(vx_shared_ptr<exhaust_flame_record>& handle)
    {
        handle = vx_make_shared<exhaust_flame_record>();
    }
};
