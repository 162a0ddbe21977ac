#pragma once
// wake_trail: a fixed array of flat foam patches lying on the sea behind a hull or an animal.
// A patch respawns at a random contact point when it ends and spreads slowly while it lives.
// Sizing (segment count and width) happens on every process; the geometry only where a deferred
// manager exists.

#include "effects_audio/effects/effect_quad_geometry.h"
#include "effects_audio/effects/wake_particles.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_array.h"

#include <cstdint>
#include <span>

class c_resource_manager_deferred;

struct wake_trail_segment
{
    std::uint16_t age = 0;
    std::uint16_t lifetime = 0;
    std::uint8_t active = 0;
    vx_vec3d centre;
    // Radians about the vertical, with its cosine and sine (set together at respawn, so the
    // corners need no trigonometry).
    float angle = 0.0f;
    double angle_cos = 1.0;
    double angle_sin = 0.0;
    float base_a = 0.0f;
    float base_b = 0.0f;
    float current_a = 0.0f;
    float current_b = 0.0f;
    // Metres per tick.
    vx_vec3 velocity;
    float spare = 0.0f;
};

struct wake_trail
{
    // The most segments a trail is sized to.
    static constexpr std::uint32_t segment_limit = 512;

    float low_speed_min_size = 0.375f;
    float low_speed_max_size = 0.625f;
    float high_speed_min_size = 0.5f;
    float high_speed_max_size = 0.875f;
    float max_owner_size = 25.0f;
    float min_owner_size = 15.0f;
    std::uint32_t min_segment_count = 50;
    effect_quad_geometry geometry;
    std::uint32_t segment_count = 0;
    vx_array<wake_trail_segment> segments;
    float width_factor = 0.0f;
};

// N = max(50, capacity x size / 25) (capacity at most 512) zeroed segments and the width
// factor; an owner size that is not finite counts as 0.
void wake_trail_size(wake_trail& trail, std::uint32_t capacity, float owner_size);
// Sizing, then (with a manager) the geometry of 4N trail vertices with their uv and the quad
// indices.
void wake_trail_create_geometry(wake_trail& trail, c_resource_manager_deferred* manager,
                                std::uint32_t capacity, float owner_size);
// A vehicle body's step with its contact points and velocity (m/s; not finite: 0).
void wake_trail_tick_vehicle(wake_trail& trail, std::span<const wake_source_point> contact,
                             const vx_vec3& body_velocity);
// An animal's step with its sample points; patches do not move.
void wake_trail_tick_animal(wake_trail& trail, std::span<const vx_vec3d> points);
// The four corners of a segment (world, single precision) from its centre, angle and current
// half-sizes, computed in double; only the drawing reads them, so the ticks leave them out.
void wake_trail_segment_corners(const wake_trail_segment& s, vx_vec3 (&corners)[4]);
// The frame's foam quads, posted whenever the geometry exists.
void quad_list_build_vertices(wake_trail& trail, c_resource_manager_deferred* manager);
