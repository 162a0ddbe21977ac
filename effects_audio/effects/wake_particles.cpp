/*
 * Keeps a bounded ring of spray particles and turns it into billboards. Both ticks age the ring
 * first, which frees places at the front, and then append new particles within the room left. The
 * vehicle tick serves contact, drag and impact points in that order, so earlier steps reduce what
 * later ones may add. The builder runs on the state the ticks leave, skips dead particles and
 * writes only their alpha.
 */
#include "effects_audio/effects/wake_particles.h"

#include "engine/core/math/scalar.h"
#include "engine/core/math/vx_vec.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

// A NaN or infinity let in here would stay in the particle's position through all its later moves.
bool finite_source(const wake_source_point& p)
{
    return vx_vec3_is_finite(p.position) && vx_vec3_is_finite(p.velocity) && vx_vec3_is_finite(p.direction) &&
           std::isfinite(p.strength);
}

// The comparison comes first because the sizes are unsigned: a list over the limit would otherwise
// wrap to a huge room.
std::uint32_t room(const vx_ring_array<wake_particle>& particles)
{
    return particles.size() < wake_particle_set::particle_limit
               ? wake_particle_set::particle_limit - particles.size()
               : 0;
}

// The list must not be empty, as the index is taken modulo its size. Callers test that first.
const wake_source_point& random_point(std::span<const wake_source_point> list)
{
    return list[random_next() % list.size()];
}

wake_particle& append(wake_particle_set& set, const vx_vec3d& position, const vx_vec3& velocity,
                      std::int32_t life)
{
    wake_particle& p = set.particles.emplace_back();
    p.position = position;
    p.velocity = velocity;
    p.life = life;
    return p;
}

} // namespace

void wake_particles_age(vx_ring_array<wake_particle>& particles, bool keep_storage)
{
    // Lives differ, so a particle can die behind a longer-lived one; it then waits until it
    // reaches the front. One that reaches 0 in the loop below is removed by a later call at the
    // earliest.
    while (!particles.empty() && particles.at(0).life == 0)
    {
        if (keep_storage)
        {
            particles.pop_front_keeping_storage();
        }
        else
        {
            particles.pop_front();
        }
    }
    for (wake_particle& p : particles)
    {
        p.position += vx_vec3d_from_vec3(p.velocity);
        p.velocity = p.velocity * 0.995f;
        // A dead particle still waiting in the ring must stay at exactly 0. Below that it would
        // fail the test at the front and block all removal.
        if (p.life > 0)
        {
            --p.life;
        }
    }
}

void wake_particles_tick_vehicle(wake_particle_set& set, std::span<const wake_source_point> contact,
                                 std::span<const wake_source_point> drag,
                                 std::span<const wake_source_point> impact, const vx_vec3& body_velocity)
{
    wake_particles_age(set.particles);
    const vx_vec3 v = vx_vec3_is_finite(body_velocity) ? body_velocity : vx_vec3{};
    const float speed = v.length();
    // Taking the maximum with 0 keeps a slow body from giving a negative number, which would turn
    // huge as unsigned.
    const auto d =
        static_cast<std::uint64_t>(checked_int32(double_max(0.0, static_cast<double>(speed) - 5.0)));

    // Contact points: light spray thrown out along the hull.
    if (!contact.empty())
    {
        // Integer division drops small amounts: 10 points at d = 15 give 150 / 200 = 0 particles.
        const std::uint64_t wanted = contact.size() * d / 200;
        // A third of the room at most, so drag and impact spray still find places in a crowded
        // set.
        const std::uint64_t n = std::min<std::uint64_t>(wanted, room(set.particles) / 3);
        for (std::uint64_t i = 0; i < n; ++i)
        {
            const wake_source_point& p = random_point(contact);
            // A rejected point still uses up one of the n attempts, so bad points thin the spray.
            if (!finite_source(p))
                continue;
            const float a = effect_random_unit() * 0.16f + 0.04f;
            // Dividing by 60 turns the body's metres per second into metres per tick. The vertical
            // part is cut to a fifth, which keeps the spray low.
            const vx_vec3 velocity{a * p.direction.x + v.x / 60.0f, (a * p.direction.y + v.y / 60.0f) * 0.2f,
                                   a * p.direction.z + v.z / 60.0f};
            wake_particle& w =
                append(set, p.position, velocity, static_cast<std::int32_t>(random_next() % 10 + 10));
            w.attribute_a = effect_random_unit() - 0.5f;
            w.attribute_b = effect_random_unit() - 0.5f;
        }
    }
    // Drag points: slower spray, by each point's strength.
    if (!drag.empty())
    {
        const std::uint64_t wanted = drag.size() * d / 40;
        const std::uint64_t n = std::min<std::uint64_t>(wanted, room(set.particles) / 2);
        for (std::uint64_t i = 0; i < n; ++i)
        {
            const wake_source_point& p = random_point(drag);
            if (!finite_source(p))
                continue;
            const float b = effect_random_unit() * 0.015f + 0.005f;
            const float s = p.strength;
            const vx_vec3 velocity{b * p.direction.x * s + v.x / 60.0f,
                                   (b * p.direction.y * s + v.y / 60.0f) * 0.2f,
                                   b * p.direction.z * s + v.z / 60.0f};
            append(set, p.position, velocity, static_cast<std::int32_t>(random_next() % 10 + 10));
        }
    }
    // Impact points: a ring of spray per slam, at any speed.
    for (const wake_source_point& p : impact)
    {
        if (!finite_source(p))
            continue;
        const std::int32_t wanted = checked_int32(static_cast<double>(float_min(p.strength, 10.0f)) * 2.0);
        // A negative strength gives a negative count, so it is raised to 0 before the unsigned
        // cast.
        const std::uint32_t m =
            std::min(static_cast<std::uint32_t>(std::max(wanted, 0)), room(set.particles));
        // The cap of 10 limits only the count; the speed below uses the full strength.
        const float s = p.strength;
        for (std::uint32_t i = 0; i < m; ++i)
        {
            const float t = effect_random_unit() * 2.0f * std::numbers::pi_v<float>;
            // The cross product with a turning horizontal vector is perpendicular to the
            // direction, so particles spread in a ring around it. For direction (0, 1, 0) and t =
            // 0 it gives (0, 0, -1).
            vx_vec3 w = vx_vec3_ops::cross(p.direction, vx_vec3{std::cos(t), 0.0f, -std::sin(t)});
            const float length = w.length();
            // The product is zero when the direction is zero or parallel to the horizontal vector;
            // a fixed axis then avoids dividing by 0.
            w = length > 0.0f ? w / length : vx_vec3{1.0f, 0.0f, 0.0f};
            const float q = effect_random_unit() * 0.25f + 0.05f;
            const vx_vec3 velocity{q * w.x * s + 0.0166f * v.x + 0.1f * s * p.direction.x,
                                   q * w.y * s + 0.1f * s * p.direction.y,
                                   q * w.z * s + 0.0166f * v.z + 0.1f * s * p.direction.z};
            append(set, p.position, velocity, static_cast<std::int32_t>(random_next() % 20 + 20));
        }
    }
}

void wake_particles_tick_animal(wake_particle_set& set, std::span<const vx_vec3d> points, float strength)
{
    wake_particles_age(set.particles);
    if (points.empty())
    {
        return;
    }
    // For example 100 points at strength 6 give 600 / 200 = 3 particles.
    const std::int32_t wanted =
        checked_int32(static_cast<double>(points.size()) * static_cast<double>(strength) / 200.0);
    const std::uint32_t n =
        std::min(static_cast<std::uint32_t>(std::max(wanted, 0)), room(set.particles) / 3);
    for (std::uint32_t i = 0; i < n; ++i)
    {
        const vx_vec3d& p = points[random_next() % points.size()];
        if (!vx_vec3_is_finite(p))
            continue;
        const float d = effect_random_unit() * 0.16f + 0.04f;
        wake_particle& w =
            append(set, p, vx_vec3{0.0f, 2.0f * d, 0.0f}, static_cast<std::int32_t>(random_next() % 10 + 10));
        w.attribute_a = effect_random_unit() - 0.5f;
        w.attribute_b = effect_random_unit() - 0.5f;
    }
}

void billboard_particles_build_vertices(wake_particle_set& set, c_resource_manager_deferred* manager,
                                        const vx_vec3& up, const vx_vec3& right, std::uint32_t colour,
                                        std::uint32_t size_level)
{
    // Cleared before the early return, so an empty frame does not keep the last frame's count.
    set.geometry.built = 0;
    if (set.particles.empty())
    {
        return;
    }
    constexpr std::uint32_t vertex_count = 4 * wake_particle_set::particle_limit;
    vx_array<std::uint8_t> bytes;
    effect_billboard_vertex* out = effect_vertex_block<effect_billboard_vertex>(bytes, vertex_count);
    // Level 0 gives 512, and each level halves it down to 2. The cap at 8 also keeps the unsigned
    // shift count from wrapping.
    const float k = static_cast<float>(1u << (9 - std::min(size_level, 8u)));
    const effect_corner_offsets corners(up, right, 0.2f);
    for (wake_particle& p : set.particles)
    {
        if (set.geometry.built >= wake_particle_set::particle_limit)
            break;
        if (p.life == 0)
            continue;
        p.alpha = static_cast<float>(p.life) / 40.0f;
        // Size follows the remaining life, so a particle shrinks as it ages.
        const float size = static_cast<float>(p.life) * k / 20.0f;
        // The slot comes from the number built, not the ring index, so live quads are packed
        // without gaps.
        effect_write_billboard(out + 4 * set.geometry.built, vx_vec3_from_vec3d(p.position), corners, size,
                               colour, vx_vec3{p.attribute_a, p.attribute_b, p.alpha});
        ++set.geometry.built;
    }
    effect_quad_geometry_post(set.geometry, manager, bytes, vertex_count, sizeof(effect_billboard_vertex),
                              set.geometry.built > 0);
}
