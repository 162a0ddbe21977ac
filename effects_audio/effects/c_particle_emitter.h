#pragma once
// c_particle_emitter: the particles of one effect. Its owner feeds it every tick with a
// position, a velocity, a rate and a frame; each call releases particles that then move, age
// and die on their own. Particles live in a ring, oldest first, and leave only from the front.

#include "effects_audio/records/particle_definition.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_shared_ptr.h"

#include <cstdint>

// The most particles one emitter holds (one draw buffer) and all emitters hold together.
inline constexpr std::uint32_t particle_emitter_particle_limit = 4096;
inline constexpr std::uint32_t particle_total_limit = 65536;

// The live particles of every emitter of one manager, shared by its emitters so that an emitter
// an owner still holds after the manager let it go keeps counting.
struct particle_budget
{
    std::uint32_t live = 0;
    // Particles an emission could not release under the caps.
    std::uint64_t dropped = 0;
};

struct emitter_particle
{
    vx_vec3d position;
    // The caller's size argument; multiplies the definition's scale.
    float size_factor = 0.0f;
    // Metres per tick.
    vx_vec3 velocity;
    // Remaining share of the life: 1 at birth, 0 when dead.
    float life = 0.0f;
    // Seconds, fixed at birth.
    float lifetime = 0.0f;
    float random_a = 0.0f;
    float random_b = 0.0f;
    vx_color start_colour{255, 255, 255, 255};
    vx_color end_colour{255, 255, 255, 255};
    // Strips: the first point after a break, and the last point of a finished strip.
    std::uint8_t strip_start = 0;
    std::uint8_t strip_end = 0;
    // A process that draws nothing: the age() call that removes the particle; 0 before its first.
    std::uint32_t dies_at_age = 0;
};

// The caller's arguments of one emission. Velocity in metres per second, spawn box in metres;
// the three axes are the emitter's frame.
struct particle_emission
{
    vx_vec3d position;
    vx_vec3 velocity;
    vx_vec3 spawn_box;
    float rate = 0.0f;
    float velocity_scale = 1.0f;
    vx_vec3 axis_y{0.0f, 1.0f, 0.0f};
    vx_vec3 axis_x{1.0f, 0.0f, 0.0f};
    vx_vec3 axis_z{0.0f, 0.0f, 1.0f};
    float size_factor = 1.0f;
};

class c_particle_emitter
{
public:
    c_particle_emitter(const particle_definition* definition, vx_shared_ptr<particle_budget> budget);
    ~c_particle_emitter();
    c_particle_emitter(const c_particle_emitter&) = delete;
    c_particle_emitter& operator=(const c_particle_emitter&) = delete;

    // One emission step: billboards by the accumulated rate, strips one point at most. Nothing
    // when a rate, position, velocity, box, axis or scale is not finite; the release stops at
    // the caps and keeps the accumulator's fraction only.
    void emit(const vx_vec3d& position, const vx_vec3& velocity, const vx_vec3& spawn_box, const float& rate,
              const float& velocity_scale, const vx_vec3& axis_y, const vx_vec3& axis_x,
              const vx_vec3& axis_z, float size_factor);
    void emit(const particle_emission& e)
    {
        emit(e.position, e.velocity, e.spawn_box, e.rate, e.velocity_scale, e.axis_y, e.axis_x, e.axis_z,
             e.size_factor);
    }
    // Exactly one particle (under the caps), whatever the accumulator; strips are ignored.
    void emit_single(const vx_vec3d& position, const vx_vec3& velocity, const vx_vec3& spawn_box,
                     float velocity_scale, const vx_vec3& axis_y, const vx_vec3& axis_x,
                     const vx_vec3& axis_z, float size_factor);
    // The dead at the front leave; every particle moves, ages and feels the wind (metres per
    // tick) and the definition's acceleration and damping; the bounds follow.
    void tick(const vx_vec3& wind);
    // The tick of a process that draws nothing: the particles leave at the same calls as with
    // tick(), but each one's life is followed once, when it is first seen (its call of death
    // kept); lives, positions, velocities and bounds stay where they are (only drawing reads them).
    void age();

    [[nodiscard]] std::uint32_t definition_index() const { return definition->index; }

    const particle_definition* definition;
    // False in a process that draws nothing (set by its manager): a billboard is born with its
    // lifetime alone, the other draws of its birth made and left unused, since only its count
    // and its call of death are read there.
    bool drawn = true;
    vx_vec3d bounds_min;
    vx_vec3d bounds_max;
    vx_ring_array<emitter_particle> particles;
    float accumulator = 1.0f;
    std::uint32_t strip_moves = 0;

private:
    // Room for particles under both caps.
    [[nodiscard]] std::uint32_t room() const;
    emitter_particle& append();
    void drop_dead_front();
    [[nodiscard]] std::uint32_t death_age(const emitter_particle& p) const;

    // The age() calls so far.
    std::uint32_t m_age_calls = 0;
    void emit_billboards(const particle_emission& e);
    void emit_strip(const particle_emission& e);

    vx_shared_ptr<particle_budget> m_budget;
};

// The colour with the definition's spread: a shared offset from the a byte, then an own offset
// per channel r, g, b; each clamped to 0..255; alpha 255.
[[nodiscard]] vx_color particle_colour_vary(const vx_color& base, const vx_color& variation);

// Drops the owner's reference and empties the handle.
inline void particle_emitter_handle_reset(vx_shared_ptr<c_particle_emitter>& handle)
{
    handle.reset();
}
