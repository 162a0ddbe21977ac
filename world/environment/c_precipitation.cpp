/*
 * Moves three sets of particles and a list of splash groups, and builds the index and vertex data
 * for drawing them. The particles are a fixed stock: one that leaves the box round the camera
 * comes back in at the opposite side, so none is made or removed after init. Splash groups do come
 * and go: tick adds them at splash_rate, steps their droplets and packs the list.
 * create_geometries queues the indices, and fill_splash_vertices writes live droplets as quads in
 * the vertex order those indices expect.
 */
#include "world/environment/c_precipitation.h"

#include "engine/core/rate_limited_log.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "engine/platform/gpu/vx_geometry_data.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

float precipitation_rand()
{
    return static_cast<float>(std::rand() & 0x7fff) / 32767.0f;
}

// Carries its own state, so the values depend on the seed alone and not on other users of
// std::rand.
struct precipitation_seeded_draw
{
    std::uint32_t state;
    float operator()()
    {
        state = state * 214013u + 2531011u;
        return static_cast<float>((state >> 16) & 0x7fffu) / 32767.0f;
    }
};

// draw is taken by reference so that a seeded generator carries on from one set to the next; a
// copy would restart the sequence for each set.
template <typename D>
void fill_precipitation_set(vx_array<precipitation_particle>& set, std::uint32_t count,
                            const precipitation_velocity_range& range, float size, D&& draw)
{
    set.set_count(count);
    for (precipitation_particle& p : set)
    {
        // Braces evaluate left to right, which fixes which draw goes to which axis. The cube is
        // centred on zero, and the first moving tick wraps it round the camera.
        p.position = {(draw() - 0.5) * size, (draw() - 0.5) * size, (draw() - 0.5) * size};
        p.velocity = {range.minimum.x + (range.maximum.x - range.minimum.x) * draw(),
                      range.minimum.y + (range.maximum.y - range.minimum.y) * draw(),
                      range.minimum.z + (range.maximum.z - range.minimum.z) * draw()};
    }
}

// Two triangles over four vertices: quad 1 gives 4, 5, 6, 6, 7, 4. Indices are 16 bits wide, so
// 16384 quads fit; the next one would start again at vertex 0.
void precipitation_quad_indices(std::uint32_t count, std::vector<std::uint16_t>& out)
{
    out.resize(count * 6);
    const std::array<std::uint16_t, 6> quad{0, 1, 2, 2, 3, 0};
    for (std::uint32_t q = 0; q < count; ++q)
        for (std::uint32_t k = 0; k < 6; ++k)
            out[q * 6 + k] = static_cast<std::uint16_t>((q * 4 + quad[k]) & 0xffffu);
}

} // namespace

// Most particles stay inside from one tick to the next: only those outside take the division.
inline double c_precipitation::wrap_near(double value, double centre, float size)
{
    const double d = value - centre;
    const double half = 0.5 * size;
    // NaN fails both comparisons and so goes on to wrap_to_camera, which deals with it.
    if (d >= -half && d < half)
        return value;
    return wrap_to_camera(value, centre, size);
}

// Replaces a size that is zero, negative or not finite, so the callers can use the result as a
// divisor and a range.
float c_precipitation::box() const
{
    return std::isfinite(box_size) && box_size > 0.0f ? box_size : default_box_size;
}

double c_precipitation::wrap_to_camera(double value, double centre, float size)
{
    const double s = std::isfinite(size) && size > 0.0f ? size : default_box_size;
    // A particle whose position has gone bad is put back at the centre instead of staying lost.
    if (!std::isfinite(value) || !std::isfinite(centre))
        return centre;
    // With size 20 and centre 100, a value of 113 is off by 13, the floor gives 1, and the result
    // is 93. A value of 110 lands on 90, so the upper edge belongs to the lower side. One step is
    // enough however far the camera jumped.
    const double d = value - centre;
    // One floor division: the offset lands in [-s/2, s/2).
    const double wrapped = d - s * std::floor(d / s + 0.5);
    return centre + wrapped;
}

void c_precipitation::init(std::uint32_t seed)
{
    const float size = box();
    precipitation_seeded_draw draw{seed};
    // Both sets draw from the one generator, so the second depends on the size of the first.
    for (std::size_t i = 0; i < 2; ++i)
        fill_precipitation_set(sets[i], set_sizes[i], velocity_ranges[i], size, draw);
    // The third set uses std::rand, so the seed does not fix its layout.
    fill_precipitation_set(sets[2], set_sizes[2], velocity_ranges[2], size, precipitation_rand);
    splashes.clear();
    splashes.reserve(max_splash_groups);
    splash_accumulator = 0.0f;
}

void c_precipitation::create_geometries(c_resource_manager_deferred& resources)
{
    for (c_resource_handle& geometry : geometries)
        resources.create_geometry(geometry);
    std::vector<std::uint16_t> indices;
    build_streak_indices(set_sizes[0], indices);
    // A's streaks take 6 vertices each: 4000 of them fit 16-bit indices.
    vx_array<std::uint8_t> bytes;
    // Two bytes for each 16-bit index; the upload call takes the number of indices, not of bytes.
    bytes.set_count(indices.size() * 2);
    std::memcpy(bytes.data(), indices.data(), bytes.size());
    resources.queue_update_geometry_indices(geometries[0], bytes, indices.size());
    // B and C hold 16000 quads; the renderer draws them in runs of at most 16384 quads.
    build_quad_indices_b(quad_index_max_quads, indices);
    // Both geometries use the same quad pattern, so one index list serves for the two uploads.
    for (std::size_t g = 1; g < 3; ++g)
    {
        bytes.set_count(indices.size() * 2);
        std::memcpy(bytes.data(), indices.data(), bytes.size());
        resources.queue_update_geometry_indices(geometries[g], bytes, indices.size());
    }
    // The smaller of all droplets and the 16-bit limit, the same limit at which
    // fill_splash_vertices stops writing.
    build_splash_geometry(max_splash_groups * 16 > quad_index_max_quads ? quad_index_max_quads
                                                                        : max_splash_groups * 16,
                          indices);
    bytes.set_count(indices.size() * 2);
    std::memcpy(bytes.data(), indices.data(), bytes.size());
    resources.queue_update_geometry_indices(geometries[3], bytes, indices.size());
}

void c_precipitation::release(c_resource_manager_deferred& resources)
{
    for (c_resource_handle& geometry : geometries)
        resources.queue_destroy_object(geometry);
}

void c_precipitation::tick(const vx_vec3d& camera)
{
    const float size = box();
    // Where nothing is drawn the particles stand still, but the splashes below are still stepped.
    for (std::size_t i = 0; drawn && i < 3; ++i)
    {
        // The first two sets take half the wind and the third a quarter.
        const double share = i < 2 ? 0.5 : 0.25;
        const vx_vec3d push{wind.x * share, wind.y * share, wind.z * share};
        for (precipitation_particle& p : sets[i])
        {
            p.position.x = wrap_near(p.position.x + push.x + p.velocity.x, camera.x, size);
            p.position.y = wrap_near(p.position.y + push.y + p.velocity.y, camera.y, size);
            p.position.z = wrap_near(p.position.z + push.z + p.velocity.z, camera.z, size);
        }
    }
    // An infinite rate would keep the loop below running for ever, and NaN would stop splashes for
    // good, so neither is added.
    if (std::isfinite(splash_rate))
        splash_accumulator += splash_rate;
    // A group costs 60, so a rate of 30 makes one every second tick and 120 makes two a tick. The
    // test at 59 lets a group come slightly early: 59.5 leaves -0.5, which later ticks make up.
    while (splash_accumulator > 59.0f)
    {
        splash_accumulator -= 60.0f;
        // The cost is already taken off, so at the cap the splash is lost rather than saved up,
        // and the loop still ends.
        if (splashes.size() >= max_splash_groups)
        {
            ++splash_cap_hits;
            (void)console_rate_limited_log().write("precipitation",
                                                   "precipitation: 1024 splash groups, no more made");
            continue;
        }
        splash_group& group = splashes.emplace_back();
        const double a = (precipitation_rand() - 0.5) * size;
        const double b = (precipitation_rand() - 0.5) * size;
        // Elements 0 to 2 and 6 to 8 of the camera basis span the plane over which splashes
        // scatter, up to half a box from the camera each way.
        const vx_vec3 h1{camera_basis.m[0], camera_basis.m[1], camera_basis.m[2]};
        const vx_vec3 h2{camera_basis.m[6], camera_basis.m[7], camera_basis.m[8]};
        group.origin = {camera.x + h1.x * a + h2.x * b, camera.y + h1.y * a + h2.y * b,
                        camera.z + h1.z * a + h2.z * b};
        group.live = 16;
        for (splash_droplet& d : group.droplets)
        {
            d = splash_droplet{};
            d.velocity = {precipitation_rand() * 0.02f - 0.01f, 0.01f + precipitation_rand() * 0.01f,
                          precipitation_rand() * 0.02f - 0.01f};
        }
    }
    // Groups with live droplets slide down over the finished ones in order: if group 0 is done and
    // group 1 is not, group 1 is copied to slot 0 and the tail is cut off.
    std::uint32_t kept = 0;
    for (std::uint32_t g = 0; g < splashes.size(); ++g)
    {
        splash_group& group = splashes[g];
        group.live = 0;
        for (splash_droplet& d : group.droplets)
        {
            if (d.life == 0)
                continue;
            --d.life;
            d.offset = {d.offset.x + d.velocity.x, d.offset.y + d.velocity.y, d.offset.z + d.velocity.z};
            // Taken off after the move. A droplet that starts upward at 0.01 to 0.02 stops rising
            // after about 10 to 20 ticks, then falls.
            d.velocity.y -= 0.001f;
            if (d.life > 0)
                ++group.live;
        }
        if (group.live > 0)
        {
            if (kept != g)
                splashes[kept] = group;
            ++kept;
        }
    }
    splashes.resize(kept);
}

// Each particle is a double pyramid of eight triangles: vertices 0 to 3 form the ring, 4 and 5 the
// two tips. The ring runs the other way round for the second tip, so both halves face the same
// way, in or out.
void c_precipitation::build_streak_indices(std::uint32_t count, std::vector<std::uint16_t>& out)
{
    out.resize(count * 24);
    for (std::uint32_t p = 0; p < count; ++p)
    {
        const std::uint32_t b = p * 6;
        const std::array<std::uint32_t, 24> layout{b,     b + 1, b + 4, b + 1, b + 2, b + 4, b + 2, b + 3,
                                                   b + 4, b + 3, b,     b + 4, b + 1, b,     b + 5, b + 2,
                                                   b + 1, b + 5, b + 3, b + 2, b + 5, b,     b + 3, b + 5};
        for (std::uint32_t k = 0; k < 24; ++k)
            out[p * 24 + k] = static_cast<std::uint16_t>(layout[k] & 0xffffu);
    }
}

void c_precipitation::build_quad_indices_b(std::uint32_t count, std::vector<std::uint16_t>& out)
{
    precipitation_quad_indices(count, out);
}

void c_precipitation::build_quad_indices_c(std::uint32_t count, std::vector<std::uint16_t>& out)
{
    precipitation_quad_indices(count, out);
}

void c_precipitation::build_splash_geometry(std::uint32_t droplets, std::vector<std::uint16_t>& out)
{
    precipitation_quad_indices(droplets, out);
}

// Returns the number of quads written; out holds four vertices for each.
std::uint32_t c_precipitation::fill_splash_vertices(std::vector<splash_vertex>& out) const
{
    out.clear();
    std::uint32_t written = 0;
    for (const splash_group& group : splashes)
        for (const splash_droplet& d : group.droplets)
        {
            if (d.life == 0 || written >= quad_index_max_quads)
                continue;
            // Half the quad's side, shrinking with the life left: at half life it is 0.015, so the
            // quad is 0.03 wide.
            const float h = 0.03f * static_cast<float>(d.life) / static_cast<float>(d.total_life);
            const vx_vec3 o{static_cast<float>(d.offset.x), static_cast<float>(d.offset.y),
                            static_cast<float>(d.offset.z)};
            const vx_vec3 origin{static_cast<float>(group.origin.x), static_cast<float>(group.origin.y),
                                 static_cast<float>(group.origin.z)};
            // The corners go round the quad in the order the index pattern 0, 1, 2, 2, 3, 0
            // expects. They are relative to the group, whose origin travels with each vertex.
            const std::array<vx_vec3, 4> corners{{{o.x - h, o.y - h, o.z},
                                                  {o.x + h, o.y - h, o.z},
                                                  {o.x + h, o.y + h, o.z},
                                                  {o.x - h, o.y + h, o.z}}};
            for (const vx_vec3& c : corners)
                out.push_back({c, origin});
            ++written;
        }
    return written;
}
