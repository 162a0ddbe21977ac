/*
 * Answers surface queries by adding an event's shape to the repeating wave field. ocean_surface_at
 * works out the event first, because a whirlpool moves the place where the field is sampled, then
 * drops a vertical ray through the lookup grid and scales the height it finds by the wave map. A
 * rogue wave needs the table from ocean_build_profile_table in the view and has no effect without
 * it. The view is only read; the one thing written between queries is a per-thread copy of the
 * last grid walk. ocean_event_render_bounds widens drawing boxes to match the event shapes.
 */
#include "world/environment/ocean_surface.h"

#include "engine/core/math/repeatable_maths.h"
#include "engine/core/math/scalar.h"
#include "world/environment/ocean_event.h"
#include "world/environment/ocean_wave_field.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

constexpr float surface_pi = std::numbers::pi_v<float>;
constexpr float surface_two_pi = 2.0f * surface_pi;
// The profile solve: x <- x + (t - (x - 0.8 sin x)) * 0.2 until within this, at most this often.
constexpr float profile_tolerance = 0.00001f;
constexpr std::uint32_t profile_max_steps = 1000;
// A rogue wave acts while |t| stays below this (the profile's last whole entry).
constexpr float wave_range = 3.0415928f;
constexpr float ray_start_height = 100.0f;
constexpr float min_determinant = 0.0000001f;

struct surface_v3
{
    double x, y, z;
};

surface_v3 surface_sub(const vx_vec3d& a, const vx_vec3d& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
surface_v3 surface_cross(const surface_v3& a, const surface_v3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double surface_dot(const surface_v3& a, const surface_v3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// A positive angle turns x towards y, which is world x towards world z for the callers here.
vx_vec2 surface_rotate(vx_vec2 v, float angle)
{
    const float c = repeatable_cos(angle);
    const float s = repeatable_sin(angle);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// An index from a float already clamped into [0, limit).
std::uint32_t surface_index(float value, std::uint32_t limit)
{
    const std::int32_t i = checked_int32(static_cast<double>(value));
    return static_cast<std::uint32_t>(std::clamp<std::int32_t>(i, 0, static_cast<std::int32_t>(limit) - 1));
}

// Wraps a coordinate into the patch, -104..104.
float surface_patch_coordinate(float s)
{
    // Shifts by half a patch so that floor counts whole patches: with a patch of 208, s = 150
    // gives 254 - 208 - 104 = -58, and s = 104 wraps to -104.
    const float half = static_cast<float>(ocean_half_patch);
    const float p = s + half - std::floor((s + half) / ocean_patch_size) * ocean_patch_size - half;
    // A far position loses the wrap to rounding; it stays inside the patch all the same.
    return std::clamp(p, -half, half);
}

// What an event adds to a query; left at zero it changes nothing. The sampling offset moves the
// place where the field is looked up, the point offset moves the surface point handed back.
struct event_part
{
    double height = 0.0;
    vx_vec3 velocity{};
    vx_vec2 sampling_offset{};
    vx_vec2 point_offset{};
};

void rogue_wave_part(const ocean_surface_view& view, const ocean_event& event, float r, vx_vec2 n, double y,
                     event_part& part)
{
    // Unsigned subtraction stays right when the ocean time wraps past 2^32. A base time still
    // ahead gives a huge age, hence a t far below the range and no wave.
    const std::uint32_t age = view.ocean_time - event.base_time;
    // t is the distance from the crest in hundreds of metres, positive ahead of it. The crest lies
    // where r = age / 3, so it runs outward a third of a metre per tick: 600 m after 1800 ticks.
    const float t = r * 0.01f - (static_cast<float>(age) / 60.0f) * 0.2f;
    if (!(t > -wave_range && t < wave_range) || view.profile == nullptr)
        return;
    const ocean_profile_table& p = *view.profile;
    // Inverts the table's spacing of t. With |t| below pi - 0.1, u runs from about 8.1 to 503.9,
    // so the entry after i is a true neighbour and the interpolation never crosses the jump from
    // pi to -pi at the table's end.
    const float u = (t + surface_pi) * static_cast<float>(ocean_profile_size) / surface_two_pi;
    const std::uint32_t i =
        surface_index(std::clamp(u, 0.0f, static_cast<float>(ocean_profile_size) - 1.0f), ocean_profile_size);
    const float theta = p[i] + (u - static_cast<float>(i)) * (p[(i + 1) % ocean_profile_size] - p[i]);
    const float c = repeatable_cos(theta) + 1.0f;
    const double m = event.magnitude;
    const double td = t;
    // 90 m at the crest for magnitude 1, falling to 0 at |t| = 3. At the cut-off it is about -0.25
    // m, so the wave's edge makes only a small step.
    part.height = (1.0 / (td * td + 1.0) - 0.1) * 100.0 * m;
    // Water rises ahead of the crest and sinks behind it, with the change spread over 10 m on
    // either side.
    const float v = std::clamp(10.0f * t, -1.0f, 1.0f);
    // 1 at the wave's surface and above, 0 from 100 m below it. The magnitude shapes the height;
    // the speed depends on t and this depth fade.
    const auto q = static_cast<float>(std::clamp((y - (part.height - 100.0)) / 100.0, 0.0, 1.0));
    part.velocity = {n.x * c * 12.0f * q, c * v * 12.0f * q, n.y * c * 12.0f * q};
}

// n is the unit direction from the centre to the query, d the same offset in metres and r its
// length. wave_height is written here as well as part.height, because the depth fade at the end
// measures from the lowered surface.
void whirlpool_part(const ocean_event& event, float r, vx_vec2 n, vx_vec2 d, double y, double& wave_height,
                    event_part& part)
{
    const float t = r * 0.01f;
    const float h = t / 2.0f;
    // The swirl reaches to r = 200 pi, about 628 m; the funnel below ends at half of that. Written
    // as a negated test so that a NaN distance also leaves the sea unchanged.
    if (!(h > -surface_pi && h < surface_pi))
        return;
    const float m = event.magnitude;
    // The twist is strongest in the middle, 10 rad at magnitude 1, and falls smoothly to 0 at the
    // rim, so the swirled pattern joins the still one without a seam.
    const float w = (repeatable_cos(h) + 1.0f) * 0.5f * m * 500.0f / (r + 50.0f);
    // The field is sampled at the place turned back by w, and the point offset turns by the same
    // angle forwards. Subtracting d makes each an offset, which is 0 when w is 0.
    const vx_vec2 back = surface_rotate(n, -w);
    const vx_vec2 ahead = surface_rotate(n, w);
    part.sampling_offset = {back.x * r - d.x, back.y * r - d.y};
    part.point_offset = {ahead.x * r - d.x, ahead.y * r - d.y};
    const float g = 0.33f / (t * t + 0.33f) - 0.033f;
    // Peaks at 0.9 where h * h + 0.35 = 2 / pi, about 107 m from the centre, and is close to 0 at
    // the rim.
    const float pull = repeatable_sin(1.0f / (h * h + 0.35f)) - 0.1f;
    // Points inward and down the funnel. n has length 1, so the length is at least about 1 and the
    // division cannot meet 0.
    vx_vec3 down{-n.x, -g, -n.y};
    const float length = std::sqrt(down.x * down.x + down.y * down.y + down.z * down.z);
    down = {down.x / length, down.y / length, down.z / length};
    const vx_vec2 tangent{-n.y, n.x};
    const float k = pull * m * 50.0f;
    part.velocity = {tangent.x * k + down.x * k, down.y * k, tangent.y * k + down.z * k};
    if (t > -surface_pi && t < surface_pi)
    {
        // The middle sinks 96.7 m at magnitude 1. Under the depth cap of ocean_event_tick a floor
        // at -50 m allows 0.45, which makes 43.5 m and leaves the bottom above the floor.
        part.height = -static_cast<double>(g) * 100.0 * static_cast<double>(m);
        wave_height = part.height;
        // An extra downward pull close to the centre: about 500 at r = 0 for magnitude 1, and half
        // of that 10 m out.
        part.velocity.y -= (0.01f / (t * t + 0.01f) - 0.001f) * m * 500.0f;
    }
    const auto q = static_cast<float>(std::clamp((y - (wave_height - 100.0)) / 100.0, 0.0, 1.0));
    part.velocity = {part.velocity.x * q, part.velocity.y * q, part.velocity.z * q};
}

} // namespace

// Solves each entry by damped fixed-point steps starting from x = t. For a = 384, t is pi / 2: the
// first error is 0.8, x moves to 1.73 and settles near 2.21.
void ocean_build_profile_table(ocean_profile_table& table)
{
    for (std::uint32_t a = 0; a < ocean_profile_size; ++a)
    {
        const float t =
            static_cast<float>(a) / static_cast<float>(ocean_profile_size) * surface_two_pi - surface_pi;
        float x = t;
        for (std::uint32_t step = 0; step < profile_max_steps; ++step)
        {
            const float error = t - (x - 0.8f * repeatable_sin(x));
            if (std::fabs(error) <= profile_tolerance)
                break;
            // Each step shrinks the error by a factor between 0.64 and 0.96, slowest near x = 0. A
            // full step of 1 would overshoot near pi, where the slope of the equation is 1.8.
            x += error * 0.2f;
        }
        table[a] = x;
    }
}

// Writes the point and velocity on a hit alone; walk_field relies on a miss leaving them
// untouched.
bool ray_triangle_intersect_interp(const ocean_triangle& triangle, const vx_vec3d& origin,
                                   const vx_vec3d& direction, vx_vec3d& point, vx_vec3& velocity)
{
    // The lookup triangles wind clockwise seen from above, so the edges are taken to the third
    // corner first: the upper side is the one that counts.
    const ocean_triangle_vertex& a = triangle.vertices[0];
    const ocean_triangle_vertex& b = triangle.vertices[2];
    const ocean_triangle_vertex& c = triangle.vertices[1];
    const surface_v3 edge1 = surface_sub(b.position, a.position);
    const surface_v3 edge2 = surface_sub(c.position, a.position);
    const surface_v3 dir{direction.x, direction.y, direction.z};
    const surface_v3 p = surface_cross(dir, edge2);
    const auto determinant = static_cast<float>(surface_dot(edge1, p));
    // The negated comparison turns away a NaN determinant too, before the division.
    if (!(determinant >= min_determinant))
        return false;
    const double inverse = 1.0 / static_cast<double>(determinant);
    const surface_v3 s = surface_sub(origin, a.position);
    const double u = surface_dot(s, p) * inverse;
    if (u < 0.0)
        return false;
    const surface_v3 q = surface_cross(s, edge1);
    const double v = surface_dot(dir, q) * inverse;
    // With v not negative, u + v > 1 also covers u > 1, so u needs no upper test of its own.
    if (v < 0.0 || u + v > 1.0)
        return false;
    const double distance = surface_dot(edge2, q) * inverse;
    if (distance < 0.0)
        return false;
    point = {origin.x + direction.x * distance, origin.y + direction.y * distance,
             origin.z + direction.z * distance};
    // u weighs b and v weighs c, and these are corners 2 and 1 of the triangle. Changing the
    // corner order above without the weights would blend the wrong velocities.
    const auto wa = static_cast<float>(1.0 - u - v);
    const auto wb = static_cast<float>(u);
    const auto wc = static_cast<float>(v);
    velocity = {a.velocity.x * wa + b.velocity.x * wb + c.velocity.x * wc,
                a.velocity.y * wa + b.velocity.y * wb + c.velocity.y * wc,
                a.velocity.z * wa + b.velocity.z * wb + c.velocity.z * wc};
    return true;
}

namespace
{

// The field under a sampling point: the first triangle of its cell a vertical ray meets (the
// point and velocity left as they are without one). Each thread's last walk is answered again for
// the same point of the same grid at the same generation: a level and a temperature ask the same
// column of water at two heights.
struct field_walk
{
    // The grid's address and generation together form the key: the address alone would keep
    // answering from old contents after the same grid is rebuilt. Null matches no grid, so a
    // thread's first query walks.
    const ocean_lookup_grid* grid = nullptr;
    std::uint64_t generation = 0;
    float sx = 0.0f;
    float sz = 0.0f;
    vx_vec3d point;
    vx_vec3 velocity;
};

thread_local field_walk last_walk;

void walk_field(const ocean_lookup_grid& grid, float sx, float sz, vx_vec3d& field_point,
                vx_vec3& field_velocity)
{
    const std::uint64_t generation = grid.generation();
    if (last_walk.grid == &grid && last_walk.generation == generation && same_bit_pattern(last_walk.sx, sx) &&
        same_bit_pattern(last_walk.sz, sz))
    {
        // A walk that met no triangle is also repeated from here. That works because the starting
        // point and velocity follow from sx and sz alone; a caller that starts from other values
        // would get the earlier ones.
        field_point = last_walk.point;
        field_velocity = last_walk.velocity;
        return;
    }
    const float px = surface_patch_coordinate(sx);
    const float pz = surface_patch_coordinate(sz);
    const auto cells = static_cast<float>(ocean_grid_side);
    const auto cell_size = static_cast<float>(ocean_grid_cell_size);
    const float half = static_cast<float>(ocean_half_patch);
    // The clamp allows the patch's far edge, whose index is one past the last cell; the mask keeps
    // the result within 0..31, so 32 becomes 0.
    const std::uint32_t column =
        surface_index(std::clamp((px + half) / cell_size, 0.0f, cells), ocean_grid_side + 1) & 31u;
    const std::uint32_t row =
        surface_index(std::clamp((pz + half) / cell_size, 0.0f, cells), ocean_grid_side + 1) & 31u;
    const vx_vec3d origin{px, ray_start_height, pz};
    const vx_vec3d down{0.0, -1.0, 0.0};
    // In the cell's order, leaving out the triangles that cannot reach the ray's part.
    const ocean_grid_cell& cell = grid.cell(column, row);
    const std::uint64_t part = cell.part_of(origin.x, origin.z);
    for (std::uint32_t i = 0; i < cell.used; ++i)
    {
        // A part of 0 switches the filter off and tests each triangle in the cell.
        if (part != 0 && (cell.reach(i) & part) == 0)
            continue;
        if (ray_triangle_intersect_interp(cell.triangle(i), origin, down, field_point, field_velocity))
            break;
    }
    last_walk = {&grid, generation, sx, sz, field_point, field_velocity};
}

} // namespace

ocean_surface_sample ocean_surface_at(const ocean_surface_view& view, const vx_vec3d& position)
{
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
        return {{position.x, 0.0, position.z}, {}, 0.0f};
    double wave_height = 0.0;
    event_part part;
    const ocean_event* event = view.event;
    if (event != nullptr && event->magnitude > 0.0f)
    {
        const vx_vec2 d{static_cast<float>(position.x) - event->origin.x,
                        static_cast<float>(position.z) - event->origin.y};
        const float r = std::sqrt(d.x * d.x + d.y * d.y);
        // At the exact centre, or when r overflows, there is no usable direction, so a fixed one
        // stands in and no division by 0 spreads NaN into the result.
        const vx_vec2 n = r > 0.0f && std::isfinite(r) ? vx_vec2{d.x / r, d.y / r} : vx_vec2{1.0f, 0.0f};
        if (event->is_type(e_ocean_event_type::whirlpool))
            whirlpool_part(*event, r, n, d, position.y, wave_height, part);
        else
        {
            rogue_wave_part(view, *event, r, n, position.y, part);
            wave_height = part.height;
        }
    }

    const float sx = static_cast<float>(position.x) + part.sampling_offset.x;
    const float sz = static_cast<float>(position.z) + part.sampling_offset.y;
    vx_vec3d field_point{sx, 0.0, sz};
    vx_vec3 field_velocity{};
    // A finite double position can overflow to infinity as a float; the field then stays flat at
    // 0.
    if (view.grid != nullptr && std::isfinite(sx) && std::isfinite(sz))
        walk_field(*view.grid, sx, sz, field_point, field_velocity);

    const float scale = ocean_get_wave_scale(view, position);
    wave_height += static_cast<double>(scale * static_cast<float>(field_point.y));
    // The field's own motion fades out over the top 10 m: 4 m down it keeps 0.6. The event's
    // velocity has had its 100 m fade already and is added whole.
    const auto q = static_cast<float>(std::clamp((position.y - (wave_height - 10.0)) / 10.0, 0.0, 1.0));
    const vx_vec3 velocity{field_velocity.x * q + part.velocity.x, field_velocity.y * q + part.velocity.y,
                           field_velocity.z * q + part.velocity.z};
    // After a hit the field point's x and z are patch coordinates, not world ones; without a hit
    // they are the sampled position.
    const vx_vec3d point{field_point.x + part.point_offset.x, field_point.y + part.height,
                         field_point.z + part.point_offset.y};
    return {point, velocity, static_cast<float>(wave_height)};
}

float ocean_get_wave_scale(const ocean_surface_view& view, const vx_vec3d& position)
{
    const vx_array<std::uint8_t>* map = view.wave_map;
    if (map == nullptr || map->size() < ocean_wave_map_side * ocean_wave_map_side)
        return 1.0f;
    const auto side = static_cast<float>(ocean_wave_map_side);
    // The map is centred on the world origin, and the last - 0.5 puts whole numbers on cell
    // centres. x = 0 gives 127.5, an even mix of columns 127 and 128.
    const float fx = (static_cast<float>(position.x) * view.wave_map_scale + 0.5f) * side - 0.5f;
    const float fz = (static_cast<float>(position.z) * view.wave_map_scale + 0.5f) * side - 0.5f;
    if (!std::isfinite(fx) || !std::isfinite(fz))
        return 1.0f;
    const float last = side - 1.0f;
    const float ixf = std::clamp(std::floor(std::floor(fx) + 0.5f), 0.0f, last);
    const float izf = std::clamp(std::floor(std::floor(fz) + 0.5f), 0.0f, last);
    const std::uint32_t ix = surface_index(ixf, ocean_wave_map_side);
    const std::uint32_t iz = surface_index(izf, ocean_wave_map_side);
    const std::uint32_t c0 = ix;
    // At the last column both neighbours are the same cell, so the read stays inside the map and
    // places beyond the edge get the edge value.
    const std::uint32_t c1 = std::min(ix + 1, ocean_wave_map_side - 1);
    const std::uint32_t r0 = iz;
    const std::uint32_t r1 = std::min(iz + 1, ocean_wave_map_side - 1);
    // Beyond the map's last column the weight keeps the edge value.
    const float wx = std::clamp(fx - ixf, 0.0f, 1.0f);
    const float wz = std::clamp(fz - izf, 0.0f, 1.0f);
    const std::uint8_t* b = map->data();
    const auto at = [&](std::uint32_t r, std::uint32_t c)
    { return static_cast<float>(b[r * ocean_wave_map_side + c]) / 255.0f; };
    return (at(r0, c1) * wx + at(r0, c0) * (1.0f - wx)) * (1.0f - wz) +
           (at(r1, c1) * wx + at(r1, c0) * (1.0f - wx)) * wz;
}

vx_aabbd ocean_event_render_bounds(const ocean_event& event, const vx_aabbd& box)
{
    const float m = event.magnitude;
    if (!(m > 0.0f))
        return box;
    vx_aabbd out = box;
    if (!event.is_type(e_ocean_event_type::whirlpool))
    {
        out.min = {box.min.x - 80.0, box.min.y, box.min.z - 80.0};
        // 100 m per unit of magnitude clears the crest, which stands 90 m above the calm sea at
        // magnitude 1.
        out.max = {box.max.x + 80.0, box.max.y + static_cast<double>(m) * 100.0, box.max.z + 80.0};
        return out;
    }
    const double ex = box.max.x - box.min.x;
    const double ez = box.max.z - box.min.z;
    // The full diagonal of the box, twice the distance from its centre to a corner, so r - e errs
    // towards counting the box as near.
    const double e = std::sqrt(ex * ex + ez * ez);
    const double cx = (box.min.x + box.max.x) * 0.5;
    const double cz = (box.min.z + box.max.z) * 0.5;
    const double dx = cx - event.origin.x;
    const double dz = cz - event.origin.y;
    const double r = std::sqrt(dx * dx + dz * dz);
    const double t =
        std::clamp((r - e) * 0.005, -static_cast<double>(surface_pi), static_cast<double>(surface_pi));
    // The same falloff as the swirl, whose h is r / 200. At magnitude 1 a 100 m square box centred
    // 800 m away clamps to pi and is returned unchanged; at 500 m the weight is about 0.39 and it
    // is widened.
    if (!((std::cos(t) + 1.0) * 0.5 * m > 0.0001))
        return box;
    // The result is centred on the event, not on the box. A reach of at least e + r still covers
    // the box's whole ground area.
    const double reach = e + r + 113.144;
    out.min = {event.origin.x - reach, -static_cast<double>(m) * 100.0, event.origin.y - reach};
    out.max = {event.origin.x + reach, 0.0, event.origin.y + reach};
    return out;
}
