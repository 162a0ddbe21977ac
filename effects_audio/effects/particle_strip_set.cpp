/*
 * Keeps a set of particle strips that share one point lifetime of 300 ticks, shared between the
 * set and the handles of their owners. Owners append or move the newest point through extend. The
 * update then removes spent points, steps the rest and rebuilds the boxes; dousing tests those
 * strip boxes first, so it relies on extend and update keeping them current. The vertex build
 * reads the same points and turns each pair of neighbours into four billboards, writing each
 * point's fade as it goes. Points leave a strip from the front only, so one that dies in the
 * middle stays there with life 0, and the build has to skip it.
 */
#include "effects_audio/effects/particle_strip_set.h"

#include "engine/core/math/scalar.h"
#include "engine/core/math/vx_vec.h"
#include "engine/core/rate_limited_log.h"
#include "engine/core/vx_log_output.h"
#include "engine/physics/vx_physics_scene.h"

#include <cfloat>
#include <cmath>
#include <string>

namespace
{

constexpr std::int32_t point_life = 300;
// Ray casts of strip points: group and mask.
constexpr std::int32_t strip_ray_group = 127;
constexpr std::int32_t strip_ray_mask = 255;

rate_limited_log& strip_log()
{
    rate_limited_log& log = console_rate_limited_log();
    return log;
}

void grow_box(vx_vec3d& lo, vx_vec3d& hi, const vx_vec3d& p, double margin)
{
    const vx_vec3d m{margin, margin, margin};
    lo = vx_vec3_ops::min(lo, p - m);
    hi = vx_vec3_ops::max(hi, p + m);
}

// Inverted on purpose: the first grow_box makes the box fit exactly that point, and a box that was
// never grown fails the range test in the douse, so a strip without points is skipped there.
void empty_box(vx_vec3d& lo, vx_vec3d& hi)
{
    lo = {DBL_MAX, DBL_MAX, DBL_MAX};
    hi = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
}

// The set's bounds before any strip: +FLT_MAX and -FLT_MAX.
void start_bounds(particle_strip_set& set)
{
    const double f = FLT_MAX;
    set.bounds_min = {f, f, f};
    set.bounds_max = {-f, -f, -f};
}

void set_point(particle_strip_point& p, const vx_vec3d& position, const vx_vec3& velocity, float size,
               std::uint8_t own_colour, std::uint32_t colour)
{
    p.position = position;
    // Half the caller's velocity is stored. With 2 passed in, a flying point moves 1 per tick and
    // its ray reaches 4 ahead.
    p.velocity = velocity * 0.5f;
    p.life = point_life;
    p.doused = 0;
    p.size = size;
    p.own_colour = own_colour;
    p.colour = colour;
}

// A flying point's step: its ray, a hit (reported on a vehicle body) or its flight.
void fly(particle_strip_point& p, bool collides, vx_physics_scene* physics,
         vx_ring_array<particle_strip_hit>& hits)
{
    if (p.life > 0)
    {
        --p.life;
    }
    // The ray looks four steps ahead of the point, so a surface is found before the point gets
    // there.
    const vx_vec3d end = p.position + vx_vec3d_from_vec3(p.velocity * 4.0f);
    vx_vec3d hit_point;
    vx_physics_scene_object* object = nullptr;
    if (collides && physics != nullptr &&
        physics->ray_cast_closest({p.position, end}, hit_point, object, strip_ray_group, strip_ray_mask))
    {
        // Leaving the flying state here means fly is not called for this point again, so one point
        // reports at most one hit. The point jumps to the end of the ray, while the report carries
        // the place where the ray struck.
        p.state = particle_strip_point_hit;
        p.position = end;
        const void* owner = object != nullptr ? object->user_data.load() : nullptr;
        if (owner != nullptr && static_cast<const particle_strip_body_record*>(owner)->kind ==
                                    particle_strip_body_record::kind_vehicle_body)
        {
            const auto& record = *static_cast<const particle_strip_body_record*>(owner);
            hits.push_back({static_cast<std::int32_t>(record.vehicle_id),
                            static_cast<std::int32_t>(record.body_index), hit_point});
        }
        return;
    }
    p.position += vx_vec3d_from_vec3(p.velocity);
    // Gravity acts only above height 0; at or below it the point keeps its last velocity.
    if (p.position.y > 0.0)
    {
        p.velocity.y -= 0.01f;
    }
}

} // namespace

particle_strip_set::particle_strip_set()
{
    start_bounds(*this);
}

void particle_strip_handle::reset()
{
    if (m_strip.get() != nullptr)
    {
        // The set holds its own reference, so the strip outlives the handle. This flag is what
        // lets the update release the last point and later erase the strip.
        m_strip->finished = 1;
    }
    m_strip.reset();
}

particle_strip_handle particle_strip_set_add_strip(particle_strip_set& set, std::uint8_t collides)
{
    // Finished strips count towards the limit until an update erases them.
    if (set.strips.size() >= particle_strip_set::strip_limit)
    {
        ++set.dropped;
        strip_log().write("particle_strips", "Particle strips: the set is full (" +
                                                 std::to_string(particle_strip_set::strip_limit) +
                                                 "); a new strip was refused");
        return {};
    }
    vx_shared_ptr<particle_strip> strip;
    strip.reset_new(new particle_strip());
    strip->collides = collides;
    empty_box(strip->bounds_min, strip->bounds_max);
    set.strips.push_back(strip);
    return particle_strip_handle(std::move(strip));
}

void particle_strip_extend(particle_strip& strip, const vx_vec3d& position, const vx_vec3& velocity,
                           float size, std::uint8_t own_colour, std::uint32_t colour)
{
    if (strip.finished != 0 || !vx_vec3_is_finite(position) || !vx_vec3_is_finite(velocity) ||
        !std::isfinite(size))
    {
        return;
    }
    vx_ring_array<particle_strip_point>& points = strip.points;
    // While the newest point is attached, each call rewrites it in place. That also restores its
    // life to 300 and clears its doused mark, so a point does not age before it is released.
    if (!points.empty() && points.back().state == particle_strip_point_attached)
    {
        particle_strip_point& newest = points.back();
        set_point(newest, position, velocity, size, own_colour, colour);
        grow_box(strip.bounds_min, strip.bounds_max, position, 0.0);
        // The limit is squared: 9.0 stands for 3 m. A strip's first point has no predecessor, so
        // the second call releases it and the third appends the next.
        const bool close =
            points.size() > 1 &&
            vx_vec3_ops::distance_squared(newest.position, points.at(points.size() - 2).position) <= 9.0;
        if (!close)
        {
            newest.state = particle_strip_point_flying;
        }
        return;
    }
    // A full strip ignores the step; room comes back when the update pops points from the front.
    if (points.size() >= particle_strip::point_limit)
    {
        return;
    }
    particle_strip_point& p = points.emplace_back();
    set_point(p, position, velocity, size, own_colour, colour);
    p.state = particle_strip_point_attached;
    // Drawn once per point and left alone by set_point, so the texture offset does not jump while
    // the point follows the nozzle.
    p.attribute_b = effect_random_unit() - 0.5f;
    p.attribute_a = effect_random_unit() - 0.5f;
    p.fade = 0.0f;
    grow_box(strip.bounds_min, strip.bounds_max, position, 0.0);
}

void particle_strip_set_update(particle_strip_set& set, vx_physics_scene* physics,
                               vx_ring_array<particle_strip_hit>& hits)
{
    start_bounds(set);
    for (const vx_shared_ptr<particle_strip>& strip : set.strips)
    {
        if (!strip->points.empty())
        {
            const vx_vec3d m{set.margin, set.margin, set.margin};
            set.bounds_min = strip->points.at(0).position - m;
            set.bounds_max = strip->points.at(0).position + m;
            break;
        }
    }
    // Finished strips without points go. A strip without points whose owner still holds it
    // stays for the owner's next extend.
    for (std::uint32_t i = 0; i < set.strips.size();)
    {
        // The index stays put after an erase, because the next strip has moved into that slot.
        particle_strip& strip = *set.strips.at(i);
        if (strip.points.empty() && strip.finished != 0)
        {
            set.strips.erase_at(i);
            continue;
        }
        ++i;
    }
    for (const vx_shared_ptr<particle_strip>& held : set.strips)
    {
        particle_strip& strip = *held;
        // Runs before the points move, so a point that reached 0 in the last update is removed in
        // this one.
        while (!strip.points.empty() && strip.points.at(0).life == 0)
        {
            strip.points.pop_front();
        }
        empty_box(strip.bounds_min, strip.bounds_max);
        for (particle_strip_point& p : strip.points)
        {
            // The set's box takes the position before this tick's move, widened by the margin; the
            // strip's box below takes the one after it.
            grow_box(set.bounds_min, set.bounds_max, p.position, set.margin);
            // Nothing moves a finished strip's points any more: they fly and age out.
            if (strip.finished != 0 && p.state == particle_strip_point_attached)
            {
                p.state = particle_strip_point_flying;
            }
            switch (p.state)
            {
            case particle_strip_point_flying:
                fly(p, strip.collides != 0, physics, hits);
                break;
            case particle_strip_point_hit:
                // Hit points age eight times as fast: from 300, 37 ticks leave 4 and the 38th
                // gives 0. Stopping at exactly 0 matters, since the removal and the build both
                // test for life == 0.
                p.life = p.life <= 8 ? 0 : p.life - 8;
                break;
            default:
                break;
            }
            grow_box(strip.bounds_min, strip.bounds_max, p.position, 0.0);
        }
    }
}

void particle_strip_set_douse_fire(particle_strip_set& set, const vx_vec3d& position, float& magnitude,
                                   float& heat, float size, vx_ring_array<vx_vec3d>& doused)
{
    if (!vx_vec3_is_finite(position))
    {
        return;
    }
    if (!(size > 0.0f) || !std::isfinite(size))
    {
        size = 1.0f;
    }
    // Fixed for the whole call, even as the magnitude falls. Size 4 at magnitude 1 reaches 8 m;
    // size 1 gives 2, raised to 3.
    const float reach = float_max(3.0f, size * magnitude * 2.0f);
    const float reach_sq = reach * reach;
    const vx_vec3d r{reach, reach, reach};
    for (const vx_shared_ptr<particle_strip>& held : set.strips)
    {
        particle_strip& strip = *held;
        const vx_vec3d lo = strip.bounds_min - r;
        const vx_vec3d hi = strip.bounds_max + r;
        if (position.x < lo.x || position.y < lo.y || position.z < lo.z || position.x > hi.x ||
            position.y > hi.y || position.z > hi.z)
        {
            continue;
        }
        for (particle_strip_point& p : strip.points)
        {
            // A point is spent on the first fire it reaches and is skipped for others, until
            // extend rewrites it.
            if (p.doused != 0 ||
                !(static_cast<float>(vx_vec3_ops::distance_squared(p.position, position)) < reach_sq))
            {
                continue;
            }
            // Only the step from burning to out is reported, so further points on a dead fire add
            // no second entry.
            const bool was_out = magnitude == 0.0f;
            // At size 1 a full fire takes 17 points, at size 2 it takes 34. The clamp below yields
            // an exact 0, which the comparison after it needs.
            magnitude -= 0.06f / size;
            float_clamp_in_place(magnitude, 0.0f, 1.0f);
            if (magnitude == 0.0f && !was_out)
            {
                doused.push_back(position);
            }
            heat = 0.0f;
            p.doused = 1;
        }
    }
}

std::uint32_t particle_strip_set_point_count(const particle_strip_set& set)
{
    std::uint32_t count = 0;
    for (const vx_shared_ptr<particle_strip>& strip : set.strips)
    {
        count += strip->points.size();
    }
    return count;
}

void particle_strip_set_build_vertices(particle_strip_set& set, c_resource_manager_deferred* manager,
                                       const vx_vec3& up, const vx_vec3& right, std::uint32_t colour,
                                       float size_factor)
{
    set.geometry.built = 0;
    constexpr std::uint32_t vertex_count = 4 * particle_strip_set::quad_limit;
    vx_array<std::uint8_t> bytes;
    effect_billboard_vertex* out = effect_vertex_block<effect_billboard_vertex>(bytes, vertex_count);
    const effect_corner_offsets corners(up, right, 0.5f);
    const float f_size = size_factor * 8.0f;
    bool full = false;
    for (const vx_shared_ptr<particle_strip>& held : set.strips)
    {
        particle_strip& strip = *held;
        for (std::uint32_t j = 0; j + 1 < strip.points.size(); ++j)
        {
            // A segment that would pass the geometry's quads is not drawn.
            if (set.geometry.built + 4 > particle_strip_set::quad_limit)
            {
                full = true;
                break;
            }
            particle_strip_point& p = strip.points.at(j);
            if (p.life == 0)
                continue;
            const particle_strip_point& next = strip.points.at(j + 1);
            // At life 150 the ratio is 0.5, the fade 0.25 and the growth 0.75 of f_size. A fresh
            // point has fade 1 and so size 0: the jet starts thin and widens as it ages.
            const float life = static_cast<float>(p.life) / static_cast<float>(point_life);
            p.fade = life * life;
            const float grow = f_size * (1.0f - p.fade);
            const std::uint32_t c = p.own_colour != 0 ? p.colour : colour;
            for (int k = 0; k < 4; ++k)
            {
                // Steps 0, 0.25, 0.5 and 0.75 leave out the end, which the next segment's first
                // billboard covers. The newest point therefore gets no billboard of its own, and a
                // strip with one point draws nothing.
                const double t = k / 4.0;
                const vx_vec3d centre = p.position + (next.position - p.position) * t;
                const float kf = static_cast<float>(k) / 4.0f;
                effect_write_billboard(out + 4 * set.geometry.built, vx_vec3_from_vec3d(centre), corners,
                                       p.size * grow, c,
                                       vx_vec3{kf + p.attribute_a, kf + p.attribute_b, p.fade});
                ++set.geometry.built;
            }
        }
        if (full)
            break;
    }
    effect_quad_geometry_post(set.geometry, manager, bytes, vertex_count, sizeof(effect_billboard_vertex),
                              set.geometry.built > 0);
}
