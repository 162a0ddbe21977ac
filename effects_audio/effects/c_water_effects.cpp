/*
 * Runs splash effects from spawn to reuse. A spawn fills an effect with a burst of droplets, lists
 * it and returns a handle through which its owner adds bubbles. Each tick ages the particles,
 * refits the effect's box and drops the effect once its finished flag is set and both particle
 * lists are empty. List and handle share ownership, so the reference count decides whether a
 * dropped effect may become a spare for a later spawn. Building vertices is a separate step that
 * turns the current particles into quads and posts them.
 */
#include "effects_audio/effects/c_water_effects.h"

#include "engine/core/math/scalar.h"
#include "engine/core/math/vx_vec.h"
#include "engine/core/rate_limited_log.h"
#include "engine/core/vx_log_output.h"
#include "engine/platform/gpu/vertex_formats.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace
{

rate_limited_log& water_effect_log()
{
    rate_limited_log& log = console_rate_limited_log();
    return log;
}

// The inner min keeps the unsigned subtraction from wrapping if the public list ever holds more
// than the limit. With 1000 bubbles the room is 24; at 1024 or more it is 0.
std::uint32_t bubble_room(const c_water_effect& effect)
{
    return c_water_effect::bubble_limit - std::min(effect.bubbles.size(), c_water_effect::bubble_limit);
}

// Does no limit check itself, so callers bound their loops with bubble_room first. Sideways speed
// falls within +-0.004 per axis, y speed within 0 to 0.008, and life is 120 to 239.
void add_bubble(c_water_effect& effect, const vx_vec3d& position)
{
    water_bubble& b = effect.bubbles.emplace_back();
    b.position = position;
    b.velocity.x = effect_random_unit() * 0.008f - 0.004f;
    b.velocity.y = effect_random_unit() * 0.008f;
    b.velocity.z = effect_random_unit() * 0.008f - 0.004f;
    b.life = static_cast<std::int32_t>(random_next() % 120 + 120);
}

// Draws each axis on its own, so offsets fill a cube, not a sphere. With a spread of 0.5, a draw
// of 0.75 gives 0.25.
vx_vec3d spread_offset(float spread)
{
    const double x = effect_random_unit() * 2.0f * spread - spread;
    const double y = effect_random_unit() * 2.0f * spread - spread;
    const double z = effect_random_unit() * 2.0f * spread - spread;
    return {x, y, z};
}

void grow(vx_vec3d& lo, vx_vec3d& hi, const vx_vec3d& p, bool first)
{
    if (first)
    {
        lo = p;
        hi = p;
        return;
    }
    lo = vx_vec3_ops::min(lo, p);
    hi = vx_vec3_ops::max(hi, p);
}

} // namespace

void c_water_effect::add_bubbles(const vx_vec3d& position, float amount, float spread)
{
    if (!vx_vec3_is_finite(position) || !std::isfinite(spread))
    {
        return;
    }
    // The cap on amount comes before the doubling, so one call adds at most 20 bubbles. A negative
    // amount ends as 0, which also keeps the unsigned cast below from turning it into a huge
    // count.
    const std::int32_t wanted =
        std::max(checked_int32(static_cast<double>(float_min(amount, 10.0f)) * 2.0), 0);
    const std::uint32_t n = std::min(static_cast<std::uint32_t>(wanted), bubble_room(*this));
    for (std::uint32_t i = 0; i < n; ++i)
    {
        add_bubble(*this, position + spread_offset(spread));
    }
}

void c_water_effect::add_bubble_trail(const vx_vec3d& from, const vx_vec3d& to, float rate, float spread)
{
    if (!vx_vec3_is_finite(from) || !vx_vec3_is_finite(to) || !std::isfinite(spread))
    {
        return;
    }
    // Subtracts in double and narrows only the difference, so a short segment far from the origin
    // keeps its length.
    const vx_vec3d d = to - from;
    const float length = vx_vec3_from_vec3d(d).length();
    // A rate below 1 does not thin the trail, because the plain 5 x length is the floor. A length
    // of 4 gives 40 bubbles at rate 0.5 and 120 at rate 3.
    const double wanted_f = static_cast<double>(float_max(5.0f * length, 5.0f * length * rate)) * 2.0;
    const std::int32_t wanted = std::max(checked_int32(wanted_f), 0);
    const std::uint32_t n = std::min(static_cast<std::uint32_t>(wanted), bubble_room(*this));
    for (std::uint32_t i = 0; i < n; ++i)
    {
        const double t = effect_random_unit();
        add_bubble(*this, from + d * t + spread_offset(spread));
    }
}

void c_water_effect::build_vertices(c_resource_manager_deferred* manager, const vx_vec3& up,
                                    const vx_vec3& right, std::uint32_t colour)
{
    // Cleared before the empty test, so a list without particles reports no quads even though
    // nothing is posted for it.
    droplet_geometry.built = 0;
    if (!droplets.empty())
    {
        // The block is sized for the limit, not the live count, to match the vertex count the
        // geometry was created with in spawn.
        constexpr std::uint32_t vertex_count = 4 * droplet_limit;
        vx_array<std::uint8_t> bytes;
        effect_billboard_vertex* out = effect_vertex_block<effect_billboard_vertex>(bytes, vertex_count);
        const effect_corner_offsets corners(up, right, 0.2f);
        for (wake_particle& d : droplets)
        {
            if (droplet_geometry.built >= droplet_limit)
                break;
            if (d.life == 0)
                continue;
            // Both fade and size follow the remaining life, so a droplet shrinks as it ages. At
            // life 20 alpha is 0.5 and size is 2, which puts the corners 0.4 from the centre when
            // up and right are unit vectors.
            d.alpha = static_cast<float>(d.life) / 40.0f;
            const float size = 2.0f * static_cast<float>(d.life) / 20.0f;
            // The write position comes from the built count, not the list index, so skipped
            // particles leave no gaps between quads.
            effect_write_billboard(out + 4 * droplet_geometry.built, vx_vec3_from_vec3d(d.position), corners,
                                   size, colour, vx_vec3{0.0f, 0.0f, d.alpha});
            ++droplet_geometry.built;
        }
        effect_quad_geometry_post(droplet_geometry, manager, bytes, vertex_count,
                                  sizeof(effect_billboard_vertex), droplet_geometry.built > 0);
    }
    bubble_geometry.built = 0;
    if (!bubbles.empty())
    {
        constexpr std::uint32_t vertex_count = 4 * bubble_limit;
        vx_array<std::uint8_t> bytes;
        vx_vec3* out = effect_vertex_block<vx_vec3>(bytes, vertex_count);
        const effect_corner_offsets corners(up, right, 0.001f);
        for (const water_bubble& b : bubbles)
        {
            if (bubble_geometry.built >= bubble_limit)
                break;
            if (b.life == 0)
                continue;
            const float size = 2.0f * static_cast<float>(b.life) / 20.0f;
            effect_write_position_quad(out + 4 * bubble_geometry.built, vx_vec3_from_vec3d(b.position),
                                       corners, size);
            ++bubble_geometry.built;
        }
        effect_quad_geometry_post(bubble_geometry, manager, bytes, vertex_count, sizeof(vx_vec3),
                                  bubble_geometry.built > 0);
    }
}

void water_effect_handle::reset()
{
    // A default-constructed handle holds no effect, so resetting it does nothing. The flag has to
    // be set before the pointer is let go, since this may be the last reference.
    if (m_effect.get() != nullptr)
    {
        m_effect->finished = 1;
    }
    m_effect.reset();
}

water_effect_handle c_water_effects::spawn(c_resource_manager_deferred* manager, const vx_vec3d& point,
                                           float size)
{
    if (!vx_vec3_is_finite(point))
    {
        return {};
    }
    if (effects.size() >= effect_limit)
    {
        // Counts each refusal, including those whose log line the rate limit holds back.
        ++dropped;
        water_effect_log().write("water_effects", "Water effects: the list is full (" +
                                                      std::to_string(effect_limit) +
                                                      "); a splash was dropped");
        return {};
    }
    vx_shared_ptr<c_water_effect> effect;
    if (!spare.empty())
    {
        effect = std::move(spare.at(spare.size() - 1));
        spare.pop_back_keeping_storage();
        // A spare still carries the finished flag from its last use. Left set, the next tick could
        // drop the effect as soon as it had no particles, while its owner still held it.
        effect->finished = 0;
    }
    else
    {
        effect.reset_new(new c_water_effect());
    }
    c_water_effect& e = *effect;
    const vx_vec3d half{half_extent, half_extent, half_extent};
    e.box_min = point - half;
    e.box_max = point + half;
    effect_quad_geometry_create(e.droplet_geometry, manager, c_water_effect::droplet_limit,
                                sizeof(effect_billboard_vertex));
    effect_quad_geometry_create(e.bubble_geometry, manager, c_water_effect::bubble_limit, sizeof(vx_vf_pos));
    // A size that is not finite becomes 0, giving an effect with no droplets that can still take
    // bubbles.
    const float s = std::isfinite(size) ? size : 0.0f;
    // A size of 3 gives 60 droplets. From 6.4 upwards the droplet limit decides, as 20 x 6.4 is
    // already 128.
    const std::int32_t wanted = std::max(checked_int32(static_cast<double>(float_min(s, 10.0f)) * 20.0), 0);
    const std::uint32_t n = std::min(static_cast<std::uint32_t>(wanted), c_water_effect::droplet_limit);
    for (std::uint32_t i = 0; i < n; ++i)
    {
        // A random heading around the y axis. The size widens the speed ranges without the cap of
        // 10 used for the count: size 3 gives 0.005 to 0.02 sideways and 0.02 to 0.08 along y.
        const float t = effect_random_unit() * 2.0f * std::numbers::pi_v<float>;
        const float c = 1.0f + effect_random_unit() * s;
        const float g = 1.0f + effect_random_unit() * s;
        wake_particle& d = e.droplets.emplace_back();
        d.velocity = {0.005f * c * std::cos(t), 0.02f * g, -0.005f * c * std::sin(t)};
        d.position = point;
        d.life = static_cast<std::int32_t>(random_next() % 15 + 15);
    }
    effects.push_back(effect);
    return water_effect_handle(std::move(effect));
}

void c_water_effects::tick()
{
    const vx_vec3d half{half_extent, half_extent, half_extent};
    // The index advances only when an effect stays; after a removal the next effect has moved into
    // the same slot.
    for (std::uint32_t i = 0; i < effects.size();)
    {
        c_water_effect& e = *effects.at(i);
        wake_particles_age(e.droplets, true);
        for (std::uint32_t j = 0; j < e.droplets.size(); ++j)
        {
            grow(e.box_min, e.box_max, e.droplets.at(j).position, j == 0);
        }
        water_bubbles_age(e.bubbles, true);
        for (std::uint32_t j = 0; j < e.bubbles.size(); ++j)
        {
            // Bubbles restart the box only when there are no droplets; otherwise they extend the
            // box the droplets began.
            grow(e.box_min, e.box_max, e.bubbles.at(j).position, j == 0 && e.droplets.empty());
        }
        if (!e.droplets.empty() || !e.bubbles.empty() || e.finished != 1)
        {
            e.box_min = e.box_min - half;
            e.box_max = e.box_max + half;
            ++i;
            continue;
        }
        e.droplet_geometry.release();
        e.bubble_geometry.release();
        // A count of 1 means only this list holds the effect. One that a handle still refers to
        // must not become a spare, or a later spawn would share it with the old owner.
        if (effects.at(i).count() == 1 && spare.size() < spare_limit)
        {
            e.droplets.clear_keeping_storage();
            e.bubbles.clear_keeping_storage();
            spare.push_back(std::move(effects.at(i)));
        }
        // Out of the list in order; the list keeps its block.
        for (std::uint32_t j = i; j + 1 < effects.size(); ++j)
        {
            effects.at(j) = std::move(effects.at(j + 1));
        }
        effects.pop_back_keeping_storage();
    }
}

void c_water_effects::keep_spares(std::uint32_t count)
{
    const std::uint32_t wanted = std::min(count, spare_limit);
    // Reserves the full spare limit even for a smaller count, because tick can push up to that
    // many finished effects.
    if (spare.capacity() < spare_limit)
    {
        spare.set_capacity(spare_limit);
    }
    if (effects.capacity() < wanted)
    {
        effects.set_capacity(wanted);
    }
    while (spare.size() < wanted)
    {
        // Room for the most droplets and bubbles an effect holds, so that reusing it never grows
        // its lists.
        vx_shared_ptr<c_water_effect> effect;
        effect.reset_new(new c_water_effect());
        effect->droplets.set_capacity(c_water_effect::droplet_limit);
        effect->bubbles.set_capacity(c_water_effect::bubble_limit);
        spare.push_back(std::move(effect));
    }
}

void c_water_effects::destroy()
{
    // Releases the geometry explicitly because a handle may keep an effect alive after both lists
    // are gone.
    for (vx_shared_ptr<c_water_effect>& effect : effects)
    {
        effect->droplet_geometry.release();
        effect->bubble_geometry.release();
    }
    effects.destroy();
    spare.destroy();
}
