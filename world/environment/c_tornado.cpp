/*
 * Moves a wind column through the world and turns its shape into wind, damage rays and debris.
 * Each tick first settles strength and both end points; axis_at, which bends the line between
 * them, and profile, which gives the width at a height, then serve the rays and wind_at. Debris is
 * pushed by the same wind_at and later drawn as camera-facing quads. The wind close to the column
 * depends on top_radius_squared, so tick or sanitise_loaded must have run before it is felt.
 * Damage rays draw from the tornado's own generator, debris from the process's.
 */
#include "world/environment/c_tornado.h"

#include "engine/core/math/repeatable_maths.h"
#include "engine/core/math/vx_vec.h"
#include "engine/core/random.h"
#include "engine/physics/vx_physics_scene.h"
#include "net/messages/client_to_server_requests.h"
#include "vehicle/geometry/vehicle_ocean.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace
{

constexpr float column_pi = std::numbers::pi_v<float>;
// Per tick: a full fade in or out takes about 2000 ticks.
constexpr float factor_step = 0.0005f;
constexpr float lifespan_step = 0.016f;
constexpr std::int32_t ground_ray_group = 127;
constexpr std::int32_t ground_ray_mask = 255;
constexpr std::int32_t kind_vehicle_body = 1;
constexpr std::int32_t kind_component_body = 5;

float unit_clamp(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

// The slope is 0 at both ends: 0.25 gives 2.5 * 0.0625 = 0.156, while 0.5 stays 0.5.
float smoothstep(float g)
{
    return (3.0f - 2.0f * g) * g * g;
}

// The process's generator scaled to 0..1.
float process_draw()
{
    return static_cast<float>(random_next() & 0x7fff) / 32767.0f;
}

// The owner record's kind: the first 32 bits of every physics tag; 0 without one (terrain).
std::int32_t hit_kind(const vx_physics_scene_object* object)
{
    const void* owner = object != nullptr ? object->user_data.load() : nullptr;
    if (owner == nullptr)
        return 0;
    std::int32_t kind = 0;
    // The copy avoids reading the owner through a pointer of the wrong type. It relies on each
    // tagged owner starting with its 32-bit kind.
    std::memcpy(&kind, owner, sizeof(kind));
    return kind;
}

// sin and cos of t radians, t reduced in double first so that long runs keep their bits.
float reduced(double t)
{
    return static_cast<float>(std::fmod(t, 2.0 * std::numbers::pi));
}

} // namespace

float c_tornado::profile(float g)
{
    // The second term falls quickly from 1 while the cubic grows slowly, so the column narrows
    // above the base and then flares: g = 0.2 gives 0.096 + 0.333 = 0.43.
    return 12.0f * g * g * g + 10.0f / (100.0f * g + 10.0f);
}

vx_vec3d c_tornado::axis_at(float g) const
{
    // Only x and z are smoothed; y stays linear. The axis therefore leaves the base and meets the
    // top upright, with its sideways bend in between.
    const double s = smoothstep(g);
    return {base_pos.x + (top_pos.x - base_pos.x) * s, base_pos.y + (top_pos.y - base_pos.y) * g,
            base_pos.z + (top_pos.z - base_pos.z) * s};
}

float c_tornado::draw()
{
    random_state = random_state * 214013u + 2531011u;
    return static_cast<float>((random_state >> 16) & 0x7fff) / 32767.0f;
}

void c_tornado::tick(const tornado_tick_context& context)
{
    // 1-3: the fade, the lifespan at full strength.
    if (is_active && active_factor < 1.0f)
        active_factor += factor_step;
    else if (!is_active && active_factor > 0.0f)
        active_factor -= factor_step;
    // Repeated steps don't land exactly on 0 or 1. The clamp removes the overshoot, so the
    // full-strength test below is met and a faded tornado rests at exactly 0.
    active_factor = unit_clamp(active_factor);
    if (is_active && active_factor >= 1.0f)
    {
        // Counts down at full strength only, so the fade-in costs no lifespan: 180 / 0.016 is
        // about 11250 ticks. Once it drops below 0, the fade-out starts on the next tick.
        lifespan -= lifespan_step;
        if (lifespan < 0.0f)
            is_active = false;
    }

    // 4: the top drifts with the weather's wind and sinks back towards 750 m.
    top_pos.x += context.wind_x;
    top_pos.z += context.wind_z;
    if (top_pos.y - base_pos.y > 750.0)
        top_pos.y -= (top_pos.y - 750.0) * 0.01;

    // 5: the base follows with a wander.
    const float t = reduced(static_cast<double>(context.network_tick) * 0.005);
    // The base closes 0.25% of its horizontal gap to the top each tick. The added sine and cosine
    // steps alone would trace a circle of about 50 m radius at full strength, once every 1257
    // ticks or so.
    base_pos.x += (top_pos.x - base_pos.x) * 0.0025 + repeatable_sin(t) * active_factor * 0.25f;
    base_pos.z += (top_pos.z - base_pos.z) * 0.0025 + repeatable_cos(t) * active_factor * 0.25f;

    // 6: per-tick reset.
    intensity = 1.0f;
    // Radii and intensity are set afresh here, so values from a load or another caller last until
    // the next tick at most.
    base_radius_inner = 10.0f;
    base_radius_outer = 30.0f;
    const float top_radius = profile(1.0f) * 30.0f;
    top_radius_squared = top_radius * top_radius;

    // 7: the ground under the base.
    const double h = ocean_get_surface(context.ocean, base_pos).wave_height;
    bool hit = false;
    bool over_land = false;
    // The base aims 10 m below the surface. Without a physics world or a hit, the water height
    // alone decides.
    double target = h - 10.0;
    if (context.physics != nullptr)
    {
        vx_vec3d point;
        vx_physics_scene_object* object = nullptr;
        // The ray starts 100 m above the base so that rising ground is still found, and ends 5 m
        // below it; lower ground counts as no hit.
        const vx_vec3d from(base_pos.x, base_pos.y + 100.0, base_pos.z);
        const vx_vec3d to(base_pos.x, base_pos.y - 5.0, base_pos.z);
        hit = context.physics->ray_cast_closest({from, to}, point, object, ground_ray_group, ground_ray_mask);
        if (hit)
        {
            const std::int32_t kind = hit_kind(object);
            // A vehicle or component body under the base does not count as land, nor does ground
            // below the water. The hit height still enters the target on the next line.
            over_land = kind != kind_vehicle_body && kind != kind_component_body && point.y > h;
            target = std::max(point.y, h) - 10.0;
        }
    }
    const bool near_water = h > base_pos.y - 5.0;
    const double gap = target - base_pos.y;
    // Moves 5% of the gap, at most 0.5 m per tick: a 4 m gap gives 0.2 m, and gaps over 10 m reach
    // the cap. The base cannot overshoot its target.
    const double move = std::min(0.5, std::abs(gap) * 0.05);
    base_pos.y += gap < 0.0 ? -move : move;

    // 8: the damage ray.
    if (context.authority && context.vehicle_damage && context.requests != nullptr)
        push_damage_ray(*context.requests);

    // 9: debris, one every 6 ticks.
    if (over_land || near_water)
    {
        ++debris_spawn_counter;
        // Fires on the sixth counted tick. Ticks away from land and water leave the counter as it
        // is.
        if (debris_spawn_counter > 5)
        {
            debris_spawn_counter = 0;
            spawn_debris(over_land);
        }
    }

    // 10-11.
    swirl_phase += 0.01f;
    for (std::uint32_t i = 0; i < debris.size();)
    {
        tornado_debris& particle = debris.at(i);
        // The count drops before the move, so a particle on its last tick is erased without
        // moving. The index then stays put, because the next particle has taken that slot.
        if (--particle.remaining > 0)
        {
            // Velocity is replaced, not accumulated, so debris has no inertia. The division by 60
            // turns m/s into metres per tick.
            particle.velocity = wind_at(particle.position);
            particle.position.x += particle.velocity.x / 60.0;
            particle.position.y += particle.velocity.y / 60.0;
            particle.position.z += particle.velocity.z / 60.0;
            ++i;
        }
        else
        {
            debris.erase_at(i);
        }
    }
}

// Builds a slanted segment through the lower column: both ends share one angle but have their own
// height and radius. The five draws come in a fixed order, and changing it changes every later ray
// for the same state.
void c_tornado::push_damage_ray(c_client_to_server_request_queue& requests)
{
    const float a = draw() * 2.0f * column_pi - column_pi;
    const float spread = base_radius_outer - base_radius_inner;
    const float g1 = draw() * 0.2f;
    const float r1 = profile(g1) * (base_radius_inner + spread * draw());
    // The second end sits 0.15 higher, so the ray spans heights between 0 and 0.35 of the column.
    const float g2 = g1 + 0.15f;
    const float r2 = profile(g2) * (base_radius_inner + spread * draw());
    const double sin_a = repeatable_sin(a);
    const double cos_a = repeatable_cos(a);
    vx_vec3d point_a = axis_at(g1);
    point_a.x += sin_a * r1;
    point_a.z += cos_a * r1;
    vx_vec3d point_b = axis_at(g2);
    point_b.x += sin_a * r2;
    point_b.z += cos_a * r2;
    // The value is dropped; the call advances the state, whose bit 16 then picks which end the ray
    // starts from.
    draw();
    auto request = vx_make_owned<c_client_to_server_request_damage_raycast>();
    const bool forward = (random_state & 0x10000u) == 0;
    request->start = forward ? point_a : point_b;
    request->end = forward ? point_b : point_a;
    request->amount = intensity * 2500.0f;
    requests.push(std::move(request));
    ++damage_rays;
}

void c_tornado::spawn_debris(bool over_land)
{
    // At the limit the spawn is skipped before any random number is taken.
    if (debris.size() >= max_debris)
        return;
    tornado_debris& particle = debris.emplace_back();
    // 40 to 50 at full strength, and smaller while the tornado fades in or out.
    particle.size = (process_draw() * 10.0f + 40.0f) * active_factor;
    // 180 to 299 ticks, about 3 to 5 seconds at 60 ticks per second.
    particle.life = 180 + static_cast<std::int32_t>(random_next() % 120);
    particle.remaining = particle.life;
    // Dark grey (24 to 36) over land, pale (200 to 220) over water; the top value needs a draw of
    // exactly 1.
    const std::uint8_t grey = over_land ? static_cast<std::uint8_t>(24 + std::floor(process_draw() * 12.0f))
                                        : static_cast<std::uint8_t>(200 + std::floor(process_draw() * 20.0f));
    particle.colour[0] = particle.colour[1] = particle.colour[2] = grey;
    particle.colour[3] = 255;
    const float radius = base_radius_inner + (base_radius_outer - base_radius_inner) * process_draw();
    const float b = process_draw() * 2.0f * column_pi - column_pi;
    particle.position = {base_pos.x - repeatable_sin(b) * radius, base_pos.y,
                         base_pos.z + repeatable_cos(b) * radius};
}

vx_vec3 c_tornado::wind_at(const vx_vec3d& p) const
{
    const double dx_top = p.x - top_pos.x;
    const double dz_top = p.z - top_pos.z;
    // Range is measured horizontally from the top, not the base, so a leaning column's wide wind
    // field is centred under its top.
    const float reach = static_cast<float>(std::sqrt(dx_top * dx_top + dz_top * dz_top));
    const float d = 1.0f - unit_clamp(reach / influence_radius);
    // Written as a negated test so that a NaN also gives no wind.
    if (!(d > 0.0f))
        return {};
    // A column under 1 m tall is taken as 1 m: a loaded top at its base gives no division by 0.
    const double height = std::max(top_pos.y - base_pos.y, 1.0);
    const float g = unit_clamp(static_cast<float>((p.y - base_pos.y) / height));
    const vx_vec3d c = axis_at(g);
    float u = static_cast<float>(p.x - c.x);
    float v = static_cast<float>(p.z - c.z);
    const float across = std::sqrt(u * u + v * v);
    // On the axis there is no outward direction; a fixed one avoids 0 / 0.
    if (across > 0.0f)
    {
        u /= across;
        v /= across;
    }
    else
    {
        u = 1.0f;
        v = 0.0f;
    }
    const float ai = active_factor * intensity;
    const float k = 1.0f - g;
    const float d2 = d * d;
    const float d8 = d2 * d2 * d2 * d2;
    // Wide field: an inward pull that fades with height and a swirl at right angles to it. The
    // eighth power keeps the pull near the centre: at d = 0.5 and full strength the swirl is 12.5
    // m/s, the pull at most 0.4.
    vx_vec3 wind(-u * ai * d8 * 100.0f * k * k - v * ai * d2 * 50.0f, 0.0f,
                 -v * ai * d8 * 100.0f * k * k + u * ai * d2 * 50.0f);

    const double bx = p.x - base_pos.x;
    const double bz = p.z - base_pos.z;
    // The near field reaches about 513 m from the base (363 m top radius times the root of 2),
    // with 10 m of margin above and below.
    if (p.y > base_pos.y - 10.0 && p.y < top_pos.y + 10.0 && bx * bx + bz * bz < 2.0 * top_radius_squared)
    {
        const float distance = static_cast<float>(p.distance(c));
        const float ri = profile(g) * base_radius_inner;
        const float ro = profile(g) * base_radius_outer;
        const bool inside = distance < ri;
        float w = 0.0f;
        // w is 0 on the axis, 1 at the inner radius and 0 again at the outer one. It drives the
        // strong swirl and the updraft, so both peak at the inner wall.
        if (inside)
            w = ri > 0.0f ? unit_clamp(distance / ri) : 0.0f;
        else if (ro > ri)
            w = 1.0f - unit_clamp((distance - ri) / (ro - ri));
        const float q = (1.0f - (ro > 0.0f ? unit_clamp(distance / ro) : 1.0f)) * 10.0f;
        // Air is pushed outwards inside the inner radius and inwards outside it. The factor 1 - w
        // * w is 0 at that radius, so the sign change makes no jump. With radii 10 and 30 and
        // distance 20: w = 0.5, q = 3.33, y = -0.41.
        const float y = 2.0f * q / (q * q + 1.0f) * (1.0f - w * w) * (inside ? 1.0f : -1.0f);
        wind.x += u * ai * y * k * 200.0f - v * ai * w * 200.0f;
        wind.z += v * ai * y * k * 200.0f + u * ai * w * 200.0f;
        wind.y += ai * w * k * 100.0f;
    }
    const float length = std::sqrt(wind.x * wind.x + wind.y * wind.y + wind.z * wind.z);
    // Scales the whole vector, so the direction survives the cap.
    if (length > wind_limit)
        wind = wind * (wind_limit / length);
    return wind;
}

std::uint32_t c_tornado::build_debris_geometry(const vx_vec3& camera_right, const vx_vec3& camera_up,
                                               std::span<tornado_debris_vertex> out) const
{
    static constexpr float corner_uv[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    static constexpr float corner_side[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    // Whole quads only: room for 10 vertices gives 2 quads.
    const std::uint32_t quads =
        std::min({debris.size(), max_debris_quads, static_cast<std::uint32_t>(out.size() / 4)});
    const float shimmer = std::sin(swirl_phase) * 0.1f;
    std::uint32_t written = 0;
    for (std::uint32_t i = 0; i < quads; ++i)
    {
        const tornado_debris& particle = debris.at(i);
        // Runs from 1 at birth towards 0, so a quad grows from its size to nearly twice that while
        // its shade falls.
        const float age = particle.life > 0 ? static_cast<float>(particle.remaining) / particle.life : 0.0f;
        const float scale = particle.size * (2.0f - age);
        std::uint32_t colour = 0;
        std::memcpy(&colour, particle.colour, sizeof(colour));
        for (int corner = 0; corner < 4; ++corner)
        {
            const vx_vec3 offset =
                (camera_right * corner_side[corner][0] + camera_up * corner_side[corner][1]) * scale;
            tornado_debris_vertex& vertex = out[written++];
            vertex.position[0] = static_cast<float>(particle.position.x) + offset.x;
            vertex.position[1] = static_cast<float>(particle.position.y) + offset.y;
            vertex.position[2] = static_cast<float>(particle.position.z) + offset.z;
            vertex.colour = colour;
            vertex.uv[0] = corner_uv[corner][0];
            vertex.uv[1] = corner_uv[corner][1];
            vertex.unused[0] = 0.0f;
            vertex.unused[1] = 0.0f;
            vertex.shade = shimmer + 0.5f * age;
        }
    }
    return written;
}

// Debris, the generator state, swirl_phase and top_radius_squared are not stored. After a load,
// sanitise_loaded rebuilds the last of these.
void c_tornado::serialise(vx_archive& archive, vx_xml_node* node)
{
    archive.serialise_vec3d(node, "base_pos", base_pos, {});
    archive.serialise_vec3d(node, "top_pos", top_pos, {});
    archive.serialise_float(node, "base_radius_inner", base_radius_inner, 0.0f);
    archive.serialise_float(node, "base_radius_outer", base_radius_outer, 0.0f);
    archive.serialise_bool(node, "is_active", is_active, false);
    archive.serialise_float(node, "active_factor", active_factor, 0.0f);
    archive.serialise_float(node, "lifespan", lifespan, 0.0f);
    archive.serialise_float(node, "intensity", intensity, 0.0f);
}

bool c_tornado::sanitise_loaded()
{
    // Without finite end points there is no column to repair. The caller gets false and the other
    // fields stay unchecked.
    if (!vx_vec3_is_finite(base_pos) || !vx_vec3_is_finite(top_pos))
        return false;
    active_factor = std::isfinite(active_factor) ? unit_clamp(active_factor) : 0.0f;
    // A lifespan of 0 makes an active tornado begin to fade on its first tick at full strength.
    if (!std::isfinite(lifespan))
        lifespan = 0.0f;
    if (!std::isfinite(intensity))
        intensity = 1.0f;
    if (!std::isfinite(base_radius_inner) || !std::isfinite(base_radius_outer))
    {
        base_radius_inner = 10.0f;
        base_radius_outer = 30.0f;
    }
    // Lowers the base instead of raising the top, which also turns an upside-down column the right
    // way up.
    if (top_pos.y - base_pos.y < 1.0)
        base_pos.y = top_pos.y - 1.0;
    // Derived again so that wind_at has its near field before the first tick; 30 matches the outer
    // radius tick sets.
    const float top_radius = profile(1.0f) * 30.0f;
    top_radius_squared = top_radius * top_radius;
    debris.destroy();
    return true;
}
