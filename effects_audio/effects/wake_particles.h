#pragma once
// wake_particles: the spray billboards thrown up where a hull or an animal meets the sea. The
// owner feeds the set each tick from its water contact points; particles move, slow down, age
// and leave the ring from the front. At most 1024 live.

#include "effects_audio/effects/effect_quad_geometry.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"

#include <cstdint>
#include <span>

class c_resource_manager_deferred;

struct wake_particle
{
    vx_vec3d position;
    // Metres per tick.
    vx_vec3 velocity;
    // Ticks left; 0 is dead.
    std::int32_t life = 0;
    float attribute_a = 0.0f;
    float attribute_b = 0.0f;
    // Written by the builder: life / 40.
    float alpha = 0.0f;
};

// A water contact point of a hull: position, velocity in metres per second, direction and
// strength (the hull's water step fills three lists of them).
struct wake_source_point
{
    vx_vec3d position;
    vx_vec3 velocity;
    vx_vec3 direction;
    float strength = 0.0f;
};

struct wake_particle_set
{
    static constexpr std::uint32_t particle_limit = 1024;

    vx_ring_array<wake_particle> particles;
    effect_quad_geometry geometry;
};

// Dead particles leave the front; every particle moves, slows by 0.995 and ages. With
// `keep_storage` the list keeps its block when it empties.
void wake_particles_age(vx_ring_array<wake_particle>& particles, bool keep_storage = false);
// A vehicle body's step: contact and drag points emit above 5 m/s, impact points always. The
// body velocity is in metres per second (not finite: taken as 0); source points that are not
// finite emit nothing.
void wake_particles_tick_vehicle(wake_particle_set& set, std::span<const wake_source_point> contact,
                                 std::span<const wake_source_point> drag,
                                 std::span<const wake_source_point> impact, const vx_vec3& body_velocity);
// An animal's step: particles rise from random points of the list, n x strength / 200 a tick.
void wake_particles_tick_animal(wake_particle_set& set, std::span<const vx_vec3d> points, float strength);
// The frame's billboards (at most 1024), sized by the owner's size level (2 at 8 or more).
void billboard_particles_build_vertices(wake_particle_set& set, c_resource_manager_deferred* manager,
                                        const vx_vec3& up, const vx_vec3& right, std::uint32_t colour,
                                        std::uint32_t size_level);
