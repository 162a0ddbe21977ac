/*
 * Keeps a fixed set of flat quads alive behind a moving body and turns them into vertices. Sizing
 * fixes how many segments there are and how wide they grow. Each tick then ages the active ones
 * and refills ended slots from random source points, and the build step writes four vertices per
 * segment from that state. Sizing has to come first: with an empty segment array the ticks loop
 * over nothing and the build returns without posting. The ticks draw from shared random functions,
 * so the order of the draws is part of the result.
 */
#include "effects_audio/effects/wake_trail.h"

#include "engine/core/math/scalar.h"
#include "engine/core/math/vx_vec.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace
{

// Same order as the corners from wake_trail_segment_corners: entry c is the uv of corner c, so
// reordering one without the other turns or mirrors the texture.
constexpr vx_vec2 trail_uv[4] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};

// One tick of age for an active segment: at its lifetime it ends, else it drifts and spreads.
inline void age_segment(wake_trail_segment& s)
{
    ++s.age;
    // Age is raised before the test, so a lifetime of 35 gives 34 drifting ticks and ends on the
    // 35th. The slot is then inactive within the same pass, and the caller can refill it at once.
    if (s.age >= s.lifetime)
    {
        s.active = 0;
        return;
    }
    s.centre += vx_vec3d_from_vec3(s.velocity);
    s.velocity = s.velocity * 0.95f;
    // Growth is quadratic in age: at age 50 of 100, f is 0.5 and g is 0.5 + 0.5 * 0.25 = 0.625,
    // and g nears 1 towards the end.
    const float f = static_cast<float>(s.age) / static_cast<float>(s.lifetime);
    const float g = 0.5f + 0.5f * f * f;
    s.current_a = g * s.base_a;
    s.current_b = g * s.base_b;
}

// A fresh patch of half-size d at the point (offset sideways), moving at `velocity`.
void respawn(wake_trail_segment& s, const vx_vec3d& point, float d, const vx_vec3& velocity)
{
    // A remainder of 0 to 64 gives 35 to 99 ticks. It is never 0, which the divisions by lifetime
    // rely on.
    s.lifetime = static_cast<std::uint16_t>(random_next() % 65 + 35);
    s.age = 0;
    s.active = 1;
    s.centre = point;
    s.spare = 0.0f;
    s.angle = effect_random_unit() * std::numbers::pi_v<float>;
    s.angle_cos = std::cos(static_cast<double>(s.angle));
    s.angle_sin = std::sin(static_cast<double>(s.angle));
    s.base_a = d;
    s.base_b = d;
    // This size lasts until the first ageing, which lifts it to about half of d.
    s.current_a = 0.2f * d;
    s.current_b = 0.2f * d;
    s.velocity = velocity;
}

// The two sideways offsets (z first, then x) of a respawn.
vx_vec3d respawn_offset(const wake_trail& trail, const vx_vec3d& p)
{
    const float w = trail.width_factor * 0.2f;
    // Separate statements keep the z draw ahead of the x draw; written inside the braces below, x
    // would be drawn first.
    const float oz = (effect_random_unit() * 2.0f * w - w) * 0.25f;
    const float ox = (effect_random_unit() * 2.0f * w - w) * 0.25f;
    return {p.x + ox, p.y, p.z + oz};
}

} // namespace

void wake_trail_size(wake_trail& trail, std::uint32_t capacity, float owner_size)
{
    const float size = std::isfinite(owner_size) ? owner_size : 0.0f;
    capacity = std::min(capacity, wake_trail::segment_limit);
    float f = size / trail.max_owner_size;
    float_clamp_in_place(f, 0.0f, 1.0f);
    const std::int32_t scaled = checked_int32(static_cast<double>(capacity) * static_cast<double>(f));
    // The limit is applied again here because min_segment_count is a plain field and could be set
    // above it.
    trail.segment_count =
        std::min(std::max(trail.min_segment_count, static_cast<std::uint32_t>(std::max(scaled, 0))),
                 wake_trail::segment_limit);
    trail.width_factor =
        1.7f * float_min(float_max(size, trail.min_owner_size), trail.max_owner_size) / trail.max_owner_size;
    // Dropping the old array first means no patch survives a resize; all slots start inactive and
    // fill on the next tick that has usable points.
    trail.segments.destroy();
    trail.segments.set_count(trail.segment_count);
}

void wake_trail_create_geometry(wake_trail& trail, c_resource_manager_deferred* manager,
                                std::uint32_t capacity, float owner_size)
{
    wake_trail_size(trail, capacity, owner_size);
    // Without a manager the trail is still sized, so it can tick without geometry.
    if (manager == nullptr)
    {
        return;
    }
    const std::uint32_t n = trail.segment_count;
    vx_array<std::uint8_t> bytes;
    trail_vertex* vertices = effect_vertex_block<trail_vertex>(bytes, 4 * n);
    std::memset(bytes.data(), 0, bytes.size());
    for (std::uint32_t v = 0; v < 4 * n; ++v)
    {
        vertices[v].uv = trail_uv[v % 4];
    }
    effect_quad_geometry_create(trail.geometry, manager, n, sizeof(trail_vertex), std::move(bytes));
}

// u and w are perpendicular unit vectors in the horizontal plane, so the quad stays flat at the
// centre's height. At angle 0, with centre (10, 0, 20) and half-sizes 0.5, the corners are (9.5,
// 0, 19.5), (9.5, 0, 20.5), (10.5, 0, 20.5) and (10.5, 0, 19.5).
void wake_trail_segment_corners(const wake_trail_segment& s, vx_vec3 (&corners)[4])
{
    const vx_vec3d u{s.angle_cos, 0.0, -s.angle_sin};
    const vx_vec3d w{s.angle_sin, 0.0, s.angle_cos};
    const double a = s.current_a;
    const double b = s.current_b;
    const vx_vec3d& c = s.centre;
    corners[0] = vx_vec3_from_vec3d(c - u * a - w * b);
    corners[1] = vx_vec3_from_vec3d(c - u * a + w * b);
    corners[2] = vx_vec3_from_vec3d(c + u * a + w * b);
    corners[3] = vx_vec3_from_vec3d(c + u * a - w * b);
}

void wake_trail_tick_vehicle(wake_trail& trail, std::span<const wake_source_point> contact,
                             const vx_vec3& body_velocity)
{
    const vx_vec3 v = vx_vec3_is_finite(body_velocity) ? body_velocity : vx_vec3{};
    const float f = float_min(std::sqrt(v.x * v.x + v.z * v.z) / 25.0f, 25.0f);
    // At 12.5 m/s horizontally f is 0.5, so with the default sizes hi is 0.75 and lo is 0.4375.
    const float hi = trail.low_speed_max_size + (trail.high_speed_max_size - trail.low_speed_max_size) * f;
    const float lo = trail.low_speed_min_size + (trail.high_speed_min_size - trail.low_speed_min_size) * f;
    // Ageing draws nothing at random, so each segment is aged and respawned in one pass with the
    // draws in the same order as two passes.
    for (wake_trail_segment& s : trail.segments)
    {
        if (s.active != 0)
            age_segment(s);
        if (s.active == 0 && !contact.empty())
        {
            const vx_vec3d offset_point = respawn_offset(trail, {});
            const wake_source_point& p = contact[random_next() % contact.size()];
            // A point that is not finite leaves the slot inactive, and the next tick tries again
            // with new draws.
            if (vx_vec3_is_finite(p.position))
            {
                const float d = (lo + effect_random_unit() * (hi - lo)) * trail.width_factor;
                // Converts metres per second to metres per tick at 60 ticks a second: 12 m/s
                // becomes 0.2.
                respawn(s, p.position + offset_point, d, v / 60.0f);
            }
        }
    }
}

// Same pass as for a vehicle, but with no speed to blend by, so the size comes from the low-speed
// bounds alone.
void wake_trail_tick_animal(wake_trail& trail, std::span<const vx_vec3d> points)
{
    for (wake_trail_segment& s : trail.segments)
    {
        if (s.active != 0)
            age_segment(s);
        if (s.active == 0 && !points.empty())
        {
            const vx_vec3d offset_point = respawn_offset(trail, {});
            const vx_vec3d& p = points[random_next() % points.size()];
            if (vx_vec3_is_finite(p))
            {
                const float d =
                    (trail.low_speed_min_size +
                     effect_random_unit() * (trail.low_speed_max_size - trail.low_speed_min_size)) *
                    trail.width_factor;
                respawn(s, p + offset_point, d, vx_vec3{});
            }
        }
    }
}

void quad_list_build_vertices(wake_trail& trail, c_resource_manager_deferred* manager)
{
    if (trail.segments.size() == 0)
    {
        return;
    }
    const std::uint32_t n = trail.segment_count;
    vx_array<std::uint8_t> bytes;
    trail_vertex* out = effect_vertex_block<trail_vertex>(bytes, 4 * n);
    const std::uint32_t count = std::min(trail.segments.size(), n);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const wake_trail_segment& s = trail.segments.at(i);
        trail_vertex* quad = out + 4 * i;
        bool drawn = false;
        if (s.active != 0)
        {
            vx_vec3 corners[4];
            wake_trail_segment_corners(s, corners);
            // The edges are crossed in this order so that the normal points up: at angle 0 with
            // half-sizes 0.5 the result is (0, 1, 0).
            const vx_vec3 n0 = vx_vec3_ops::cross(corners[3] - corners[0], corners[0] - corners[1]);
            const float length_sq = n0.length_squared();
            // Corners that coincide after rounding to single precision give length 0, and dividing
            // by it would yield NaN. Such a quad is blanked below instead.
            if (length_sq > 0.0f)
            {
                const vx_vec3 normal = n0 / std::sqrt(length_sq);
                // Runs from 0.1 for a new patch to at most 1; age 50 of 100 gives 0.55.
                const float age =
                    0.1f + 0.9f * float_min(static_cast<float>(s.age) / static_cast<float>(s.lifetime), 1.0f);
                for (int c = 0; c < 4; ++c)
                {
                    quad[c].position = corners[c];
                    quad[c].normal = normal;
                    quad[c].age_fraction = age;
                    quad[c].spare[0] = 0.0f;
                    quad[c].spare[1] = 0.0f;
                }
                drawn = true;
            }
        }
        for (int c = 0; c < 4; ++c)
        {
            if (!drawn)
            {
                // An undrawn segment keeps its four vertices but collapses them to one point, so
                // segment i stays at vertex 4 * i and the posted count does not change.
                quad[c] = trail_vertex{};
            }
            quad[c].uv = trail_uv[c];
        }
    }
    effect_quad_geometry_post(trail.geometry, manager, bytes, 4 * n, sizeof(trail_vertex), true);
}
