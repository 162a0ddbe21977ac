// mv_mesh_generator: writes the project's own environment meshes and sky images.
//
//     mv_mesh_generator <rom folder>      (the checkout's rom/)
//
// Into <rom>/data/meshes/:
// - "trees/fir_tree.mesh", "_lod_1", "_lod_2" and the "_burnt" and "_snow" sets: a fir 10 m tall
//   (a tapered trunk under stacked cones of needles), fewer sides and tiers at each level of detail;
//   the burnt fir keeps thin charred tiers, the snowy fir's tiers whiten towards their tips;
// - "sky_sphere.mesh": a latitude and longitude sphere that holds the unit sphere, wound to face
//   its centre (the sky is seen from inside; a light's sphere is drawn by the faces the camera sees);
// - "lightning_state_01.mesh" .. "_03": jagged bolts with branches, 25 units tall (the bolt is
//   drawn at scale 12, so 300 m), each a chain of thin three-sided prisms;
// - "cloud_02.mesh" .. "cloud_08.mesh": lumpy flattened blobs about 2 units across, pale grey
//   underneath and white on top.
// Into <rom>/graphics/effects/: "sun_0.txtr" .. "sun_4.txtr" and "moon_0.txtr" .. "moon_4.txtr",
// 64 x 64 RGBA8 discs with soft edges, from a clear sky (0) to thick fog (4): the edge widens,
// the disc dims and its halo spreads.
//
// Every figure comes from fixed seeds through an integer generator; angles are taken in double
// precision and rounded to float, so every machine writes the same bytes.

#include "engine/platform/gpu/texture_file.h"
#include "tools/mesh_generator/mesh_builder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

namespace
{

// Our own integer generator: a 32-bit state stepped by xorshift, read as [0, 1).
class generator
{
public:
    // Nearby seeds start far apart: the seed is spread by a multiply and a few steps are dropped.
    explicit generator(std::uint32_t seed) : m_state((seed * 0x9e3779b1u) | 1u)
    {
        for (int i = 0; i < 4; ++i)
        {
            next();
        }
    }

    float next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return static_cast<float>(m_state >> 8) / 16777216.0f;
    }
    // A value in [lo, hi).
    float between(float lo, float hi) { return lo + (hi - lo) * next(); }

private:
    std::uint32_t m_state;
};

// The point at angle a (radians) on a circle of radius r around the vertical axis at height y.
vx_vec3 on_circle(double a, float r, float y)
{
    return {static_cast<float>(std::cos(a)) * r, y, static_cast<float>(std::sin(a)) * r};
}

std::uint32_t mix_colour(std::uint32_t a, std::uint32_t b, float t)
{
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const float ca = static_cast<float>((a >> shift) & 0xFFu);
        const float cb = static_cast<float>((b >> shift) & 0xFFu);
        out |= static_cast<std::uint32_t>(std::lround(ca + (cb - ca) * t)) << shift;
    }
    return out;
}

constexpr double two_pi = 2.0 * std::numbers::pi;

// ---- Trees ----

enum class fir_kind
{
    plain,
    burnt,
    snowy,
};

struct fir_detail
{
    int trunk_sides;
    int tier_sides;
    int tiers;
};

constexpr std::array<fir_detail, 3> fir_details{{{8, 12, 4}, {6, 8, 3}, {4, 6, 2}}};
constexpr float fir_height = 10.0f;

// A tapered trunk from below the ground to most of the tree's height.
void add_trunk(mesh_builder& mesh, int sides, std::uint32_t colour)
{
    constexpr float foot = -0.3f;
    constexpr float head = 8.5f;
    for (int s = 0; s < sides; ++s)
    {
        const double a0 = two_pi * s / sides;
        const double a1 = two_pi * (s + 1) / sides;
        // Counter-clockwise seen from outside: the angle runs from +x towards +z.
        mesh.flat_quad(on_circle(a0, 0.35f, foot), on_circle(a0, 0.1f, head), on_circle(a1, 0.1f, head),
                       on_circle(a1, 0.35f, foot), colour);
    }
}

// One tier of needles: a cone from its base ring up to its tip, closed underneath. A jagged ring
// (every other corner drawn in) reads as branch tips.
void add_tier(mesh_builder& mesh, int sides, float base, float tip, float radius, bool jagged,
              std::uint32_t colour, std::uint32_t tip_colour)
{
    const vx_vec3 apex{0.0f, tip, 0.0f};
    const vx_vec3 under{0.0f, base + 0.25f * (tip - base), 0.0f};
    for (int s = 0; s < sides; ++s)
    {
        const double a0 = two_pi * s / sides;
        const double a1 = two_pi * (s + 1) / sides;
        const float r0 = jagged && s % 2 == 1 ? 0.7f * radius : radius;
        const float r1 = jagged && (s + 1) % 2 == 1 ? 0.7f * radius : radius;
        const vx_vec3 p0 = on_circle(a0, r0, base);
        const vx_vec3 p1 = on_circle(a1, r1, base);
        const vx_vec3 normal = mesh_face_normal(p0, apex, p1);
        const std::uint16_t i = mesh.vertex(p0, colour, normal);
        mesh.vertex(apex, tip_colour, normal);
        mesh.vertex(p1, colour, normal);
        mesh.triangle(i, static_cast<std::uint16_t>(i + 1), static_cast<std::uint16_t>(i + 2));
        mesh.flat_triangle(p0, p1, under, colour);
    }
}

mesh_builder fir_tree(fir_kind kind, const fir_detail& detail)
{
    constexpr std::uint32_t bark = mesh_colour(96, 66, 42);
    constexpr std::uint32_t charred = mesh_colour(40, 34, 30);
    constexpr std::uint32_t snow = mesh_colour(236, 240, 246);
    const std::array<std::uint32_t, 2> needles{mesh_colour(46, 94, 50), mesh_colour(38, 82, 44)};
    mesh_builder mesh;
    mesh.begin_part();
    add_trunk(mesh, detail.trunk_sides, kind == fir_kind::burnt ? charred : bark);
    // Tiers from 2 m up to the tip at 10 m, each overlapping the next, narrower towards the top.
    const float span = (fir_height - 2.0f) / (static_cast<float>(detail.tiers) + 0.9f);
    for (int t = 0; t < detail.tiers; ++t)
    {
        const float base = 2.0f + span * static_cast<float>(t);
        const float tip = t + 1 == detail.tiers ? fir_height : base + 1.9f * span;
        const float radius = 2.6f * (1.0f - 0.62f * static_cast<float>(t) / static_cast<float>(detail.tiers));
        const std::uint32_t green = needles[static_cast<std::size_t>(t) % 2];
        switch (kind)
        {
        case fir_kind::plain:
            add_tier(mesh, detail.tier_sides, base, tip, radius, detail.tier_sides >= 8, green, green);
            break;
        case fir_kind::burnt:
            add_tier(mesh, detail.tier_sides, base, tip, 0.45f * radius, true, mesh_colour(52, 46, 40),
                     charred);
            break;
        case fir_kind::snowy:
            add_tier(mesh, detail.tier_sides, base, tip, radius, detail.tier_sides >= 8,
                     mix_colour(green, snow, 0.45f), snow);
            break;
        }
    }
    return mesh;
}

// ---- Sky sphere ----

mesh_builder sky_sphere()
{
    constexpr int rings = 12;
    constexpr int segments = 24;
    // Every face lies outside the unit sphere: the corners sit at the radius whose chord across a
    // cell's diagonal still clears it.
    const double cell = std::numbers::pi / rings;
    const double half_diagonal = 0.5 * std::sqrt(cell * cell + (two_pi / segments) * (two_pi / segments));
    const auto radius = static_cast<float>(1.0 / std::cos(half_diagonal));
    mesh_builder mesh;
    mesh.begin_part();
    for (int r = 0; r <= rings; ++r)
    {
        const double polar = std::numbers::pi * r / rings;
        const auto y = static_cast<float>(std::cos(polar));
        const auto ring = static_cast<float>(std::sin(polar));
        for (int s = 0; s <= segments; ++s)
        {
            const vx_vec3 unit = on_circle(two_pi * s / segments, ring, y);
            mesh.vertex({unit.x * radius, unit.y * radius, unit.z * radius}, mesh_colour(255, 255, 255),
                        {-unit.x, -unit.y, -unit.z});
        }
    }
    const auto at = [](int r, int s) { return static_cast<std::uint16_t>(r * (segments + 1) + s); };
    for (int r = 0; r < rings; ++r)
    {
        for (int s = 0; s < segments; ++s)
        {
            // Counter-clockwise seen from the centre.
            if (r != 0)
            {
                mesh.triangle(at(r, s), at(r + 1, s), at(r, s + 1));
            }
            if (r + 1 != rings)
            {
                mesh.triangle(at(r, s + 1), at(r + 1, s), at(r + 1, s + 1));
            }
        }
    }
    return mesh;
}

// ---- Lightning ----

// A thin three-sided prism from a to b, its faces outward.
void add_prism(mesh_builder& mesh, const vx_vec3& a, const vx_vec3& b, float width, std::uint32_t colour)
{
    std::array<vx_vec3, 3> lo;
    std::array<vx_vec3, 3> hi;
    for (int k = 0; k < 3; ++k)
    {
        const double angle = two_pi * k / 3.0;
        const vx_vec3 offset = on_circle(angle, width, 0.0f);
        lo[static_cast<std::size_t>(k)] = {a.x + offset.x, a.y, a.z + offset.z};
        hi[static_cast<std::size_t>(k)] = {b.x + offset.x, b.y, b.z + offset.z};
    }
    for (std::size_t k = 0; k < 3; ++k)
    {
        const std::size_t n = (k + 1) % 3;
        // Seen from outside the angle runs from +x towards +z: wound as the trunk's sides.
        if (b.y >= a.y)
        {
            mesh.flat_quad(lo[k], hi[k], hi[n], lo[n], colour);
        }
        else
        {
            mesh.flat_quad(lo[k], lo[n], hi[n], hi[k], colour);
        }
    }
}

// A jagged path of `steps` segments from `from`, each `rise` up (negative: down) and wandering
// sideways by up to `wander`; returns the points.
std::vector<vx_vec3> jagged_path(generator& random, vx_vec3 from, int steps, float rise, float wander,
                                 const vx_vec3& drift)
{
    std::vector<vx_vec3> points{from};
    for (int i = 0; i < steps; ++i)
    {
        from = {from.x + drift.x + random.between(-wander, wander),
                from.y + rise * random.between(0.6f, 1.4f),
                from.z + drift.z + random.between(-wander, wander)};
        points.push_back(from);
    }
    return points;
}

mesh_builder lightning_bolt(std::uint32_t seed)
{
    constexpr float height = 25.0f;
    constexpr int steps = 16;
    constexpr std::uint32_t glow = mesh_colour(210, 225, 255);
    generator random(seed);
    mesh_builder mesh;
    mesh.begin_part();
    std::vector<vx_vec3> trunk = jagged_path(random, {0.0f, 0.0f, 0.0f}, steps, height / steps, 0.9f, {});
    // The strike point stays at the origin; the path is stretched to end at the cloud base.
    const float stretch = height / trunk.back().y;
    for (vx_vec3& point : trunk)
    {
        point.y *= stretch;
    }
    for (std::size_t i = 0; i + 1 < trunk.size(); ++i)
    {
        add_prism(mesh, trunk[i], trunk[i + 1], 0.05f, glow);
    }
    // Branches leave the upper two thirds and fall away from the trunk.
    for (int b = 0; b < 3; ++b)
    {
        const auto start = static_cast<std::size_t>(random.between(0.35f, 0.95f) * (steps - 1)) + 1;
        const double angle = two_pi * random.next();
        const vx_vec3 drift = on_circle(angle, 0.45f, 0.0f);
        const auto length = static_cast<int>(random.between(3.0f, 7.0f));
        const std::vector<vx_vec3> branch =
            jagged_path(random, trunk[start], length, -0.9f * height / steps, 0.5f, drift);
        for (std::size_t i = 0; i + 1 < branch.size(); ++i)
        {
            add_prism(mesh, branch[i], branch[i + 1], 0.03f, glow);
        }
    }
    return mesh;
}

// ---- Clouds ----

// A flattened ball of `rings` x `segments` cells, shaded white on top and grey underneath.
void add_lump(mesh_builder& mesh, const vx_vec3& centre, const vx_vec3& radii, int rings, int segments)
{
    constexpr std::uint32_t top = mesh_colour(250, 251, 253);
    constexpr std::uint32_t bottom = mesh_colour(186, 192, 202);
    std::vector<std::uint16_t> index;
    for (int r = 0; r <= rings; ++r)
    {
        const double polar = std::numbers::pi * r / rings;
        const auto y = static_cast<float>(std::cos(polar));
        const auto ring = static_cast<float>(std::sin(polar));
        for (int s = 0; s <= segments; ++s)
        {
            const vx_vec3 unit = on_circle(two_pi * s / segments, ring, y);
            const vx_vec3 position{centre.x + unit.x * radii.x, centre.y + unit.y * radii.y,
                                   centre.z + unit.z * radii.z};
            vx_vec3 normal{unit.x / radii.x, unit.y / radii.y, unit.z / radii.z};
            const float length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
            normal = {normal.x / length, normal.y / length, normal.z / length};
            index.push_back(mesh.vertex(position, mix_colour(bottom, top, 0.5f + 0.5f * y), normal));
        }
    }
    const auto at = [&](int r, int s) { return index[static_cast<std::size_t>(r * (segments + 1) + s)]; };
    for (int r = 0; r < rings; ++r)
    {
        for (int s = 0; s < segments; ++s)
        {
            // Counter-clockwise seen from outside.
            if (r != 0)
            {
                mesh.triangle(at(r, s), at(r, s + 1), at(r + 1, s));
            }
            if (r + 1 != rings)
            {
                mesh.triangle(at(r, s + 1), at(r + 1, s + 1), at(r + 1, s));
            }
        }
    }
}

mesh_builder cloud(std::uint32_t seed)
{
    generator random(seed);
    mesh_builder mesh;
    mesh.begin_part();
    const auto lumps = static_cast<int>(random.between(4.0f, 8.0f));
    for (int i = 0; i < lumps; ++i)
    {
        const float r = random.between(0.35f, 0.7f);
        const vx_vec3 centre{random.between(-0.9f + r, 0.9f - r) * 1.2f, random.between(0.0f, 0.25f),
                             random.between(-0.55f, 0.55f)};
        add_lump(mesh, centre, {r, 0.55f * r, r * random.between(0.8f, 1.1f)}, 5, 9);
    }
    return mesh;
}

// ---- Sun and moon ----

constexpr std::uint16_t disc_size = 64;

float smoothstep(float lo, float hi, float x)
{
    const float t = std::clamp((x - lo) / (hi - lo), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Dark patches of the moon's face: centre (in disc radii) and radius.
constexpr std::array<std::array<float, 3>, 5> moon_patches{{{-0.3f, -0.25f, 0.32f},
                                                            {0.25f, -0.3f, 0.22f},
                                                            {0.1f, 0.2f, 0.28f},
                                                            {-0.35f, 0.35f, 0.15f},
                                                            {0.45f, 0.25f, 0.12f}}};

// The brightness (0 to 1) of a disc of radius `core` (in half-widths of the image) at distance d,
// in fog phase p (0 to 4): the edge widens with the fog, the disc dims, the halo spreads.
float disc_value(float d, float core, float halo_strength, int phase)
{
    const auto p = static_cast<float>(phase);
    const float edge = 0.015f + 0.03f * p;
    const float disc = 1.0f - smoothstep(core - edge, core + edge, d);
    const float halo_width = core * (0.8f + 0.45f * p);
    const float halo = halo_strength * (1.0f + 0.4f * p) * std::exp(-(d * d) / (halo_width * halo_width));
    const float fade = 1.0f - smoothstep(0.8f, 1.0f, d);
    return std::clamp((disc * (1.0f - 0.12f * p) + halo) * fade, 0.0f, 1.0f);
}

bool write_disc(const std::string& path, bool moon, int phase)
{
    const std::array<float, 3> tint =
        moon ? std::array<float, 3>{222.0f, 226.0f, 236.0f} : std::array<float, 3>{255.0f, 244.0f, 220.0f};
    const float core = moon ? 0.32f : 0.26f;
    vx_texture_image image;
    image.format = texture_format_rgba8;
    image.width = disc_size;
    image.height = disc_size;
    auto block = vx_make_owned<vx_array<std::uint8_t>>();
    block->set_count(std::uint32_t{disc_size} * disc_size * 4);
    for (std::uint32_t y = 0; y < disc_size; ++y)
    {
        for (std::uint32_t x = 0; x < disc_size; ++x)
        {
            const float u = (static_cast<float>(x) + 0.5f) / (disc_size / 2.0f) - 1.0f;
            const float v = (static_cast<float>(y) + 0.5f) / (disc_size / 2.0f) - 1.0f;
            const float d = std::sqrt(u * u + v * v);
            float shade = 1.0f;
            if (moon)
            {
                for (const auto& patch : moon_patches)
                {
                    const float du = u / core - patch[0];
                    const float dv = v / core - patch[1];
                    shade -=
                        0.22f * (1.0f - smoothstep(0.6f * patch[2], patch[2], std::sqrt(du * du + dv * dv)));
                }
            }
            const float value = disc_value(d, core, moon ? 0.08f : 0.3f, phase);
            std::uint8_t* pixel = block->data() + (std::size_t{y} * disc_size + x) * 4;
            for (std::size_t c = 0; c < 3; ++c)
            {
                pixel[c] = static_cast<std::uint8_t>(std::lround(tint[c] * std::max(shade, 0.0f) * value));
            }
            pixel[3] = static_cast<std::uint8_t>(std::lround(255.0f * value));
        }
    }
    image.blocks.push_back(std::move(block));
    std::vector<std::uint8_t> bytes;
    return !texture_file_write(image, bytes) && mesh_builder_write_bytes(path, bytes);
}

bool write_meshes(const std::string& meshes)
{
    std::error_code made;
    std::filesystem::create_directories(meshes + "/trees", made);
    const std::array<std::pair<fir_kind, const char*>, 3> kinds{{{fir_kind::plain, "fir_tree"},
                                                                 {fir_kind::burnt, "fir_tree_burnt"},
                                                                 {fir_kind::snowy, "fir_tree_snow"}}};
    for (const auto& [kind, name] : kinds)
    {
        for (std::size_t lod = 0; lod < fir_details.size(); ++lod)
        {
            const std::string suffix = lod == 0 ? "" : "_lod_" + std::to_string(lod);
            if (!fir_tree(kind, fir_details[lod]).write(meshes + "/trees/" + name + suffix + ".mesh"))
            {
                return false;
            }
        }
    }
    if (!sky_sphere().write(meshes + "/sky_sphere.mesh"))
    {
        return false;
    }
    for (std::uint32_t i = 1; i <= 3; ++i)
    {
        if (!lightning_bolt(0xb017u + 977u * i)
                 .write(meshes + "/lightning_state_0" + std::to_string(i) + ".mesh"))
        {
            return false;
        }
    }
    for (std::uint32_t i = 2; i <= 8; ++i)
    {
        if (!cloud(0xc10du + 7919u * i).write(meshes + "/cloud_0" + std::to_string(i) + ".mesh"))
        {
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: mv_mesh_generator <rom folder>\n");
        return 2;
    }
    const std::string rom = argv[1];
    const std::string effects = rom + "/graphics/effects";
    std::error_code made;
    std::filesystem::create_directories(effects, made);
    bool ok = write_meshes(rom + "/data/meshes");
    for (int phase = 0; phase < 5 && ok; ++phase)
    {
        const std::string n = std::to_string(phase);
        ok = write_disc(effects + "/sun_" + n + ".txtr", false, phase) &&
             write_disc(effects + "/moon_" + n + ".txtr", true, phase);
    }
    if (!ok)
    {
        std::fprintf(stderr, "mv_mesh_generator: cannot write into %s\n", rom.c_str());
        return 1;
    }
    return 0;
}
