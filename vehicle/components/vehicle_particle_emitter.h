#pragma once
// vehicle_particle_emitter: a counted emitter handle a component keeps across ticks (tyre smoke).
// Its owner feeds it one particle at a time and makes a new one once it has stopped. This build
// draws nothing: the emitter keeps its state only (kind, particles fed, the last emission).

#include "engine/core/math/vx_vec_types.h"

#include <cstdint>

class vehicle_particle_emitter
{
public:
    explicit vehicle_particle_emitter(std::int32_t kind) : m_kind(kind) {}
    virtual ~vehicle_particle_emitter() = default;
    vehicle_particle_emitter(const vehicle_particle_emitter&) = delete;
    vehicle_particle_emitter& operator=(const vehicle_particle_emitter&) = delete;

    // One particle at the position with its velocity, the two axes it is spread along, its two
    // sizes and three further values of the effect.
    virtual void emit(const vx_vec3d& position, const vx_vec3& velocity, const vx_vec3& axis_a,
                      const vx_vec3& axis_b, float size_a, float size_b, float value_a, float value_b,
                      float value_c)
    {
        last_position = position;
        last_velocity = velocity;
        last_axes[0] = axis_a;
        last_axes[1] = axis_b;
        last_sizes[0] = size_a;
        last_sizes[1] = size_b;
        last_values[0] = value_a;
        last_values[1] = value_b;
        last_values[2] = value_c;
        ++emitted;
    }
    // False once the emitter has stopped; its owner then makes a new one.
    [[nodiscard]] virtual bool alive() const { return !stopped; }
    [[nodiscard]] std::int32_t kind() const { return m_kind; }

    std::uint64_t emitted = 0;
    bool stopped = false;
    vx_vec3d last_position;
    vx_vec3 last_velocity;
    vx_vec3 last_axes[2];
    float last_sizes[2] = {0.0f, 0.0f};
    float last_values[3] = {0.0f, 0.0f, 0.0f};

private:
    std::int32_t m_kind = 0;
};
