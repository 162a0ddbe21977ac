/*
 * Gradient noise on a rectangular lattice, 2D segment tests, scalar clamps, matrix blending and
 * voxel and tile conversions. The noise entry points share one routine that finds the cell around
 * a sample, weighs its four corners and blends them with a smooth curve; they differ in the seed
 * and in whether corner offsets are normalised. The remaining functions stand apart from the
 * noise, and the voxel cube test hands its work to the box test in the geometry code. Everything
 * is computed from the arguments alone.
 */
#include "engine/core/math/noise.h"
#include "engine/core/math/vx_mat.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace
{

// Lattice corner below v: the truncated value of floor(v / cell) * cell. Values outside the
// 32-bit range (and not-a-number) are held at the range instead of overflowing the conversion.
std::int64_t corner_below(float v, std::uint32_t cell)
{
    // Floor rather than truncation keeps negative samples in the right cell: v = -3 with cell 4
    // gives -4, not 0.
    const float scaled = std::floor(v / static_cast<float>(cell)) * static_cast<float>(cell);
    if (!(scaled >= static_cast<float>(std::numeric_limits<std::int32_t>::min())))
    {
        return std::numeric_limits<std::int32_t>::min();
    }
    // The largest 32-bit integer rounds up to 2^31 as a float, so the strict comparison keeps that
    // unrepresentable value out of the cast.
    if (!(scaled < static_cast<float>(std::numeric_limits<std::int32_t>::max())))
    {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(scaled);
}

// Maps 0 to 0, 0.5 to 0.5 and 1 to 1 with zero slope at both ends, so the noise shows no crease
// where cells meet.
float fade(float u)
{
    return u * u * u * (u * (6.0f * u - 15.0f) + 10.0f);
}

vx_vec2 corner_gradient(float cx, float cy, float s)
{
    // Unseeded, the hash is sin(0) at every finite corner: the gradient is (-1, -1).
    if (s == 0.0f && std::isfinite(cx) && std::isfinite(cy))
        return {-1.0f, -1.0f};
    // The hash depends only on the corner and the seed, so cells sharing a corner get the same
    // gradient there and the noise stays continuous. fmod keeps the sign of the hash, so the
    // components lie between -3 and 1.
    const float hx = std::sin((cx * s) * 12.9898f + (cy * s) * 78.233f) * 43758.547f;
    const float hy = std::sin((cx * s) * 7.6931f + (cy * s) * 137.315f) * 43758.547f;
    return {2.0f * std::fmod(hx, 1.0f) - 1.0f, 2.0f * std::fmod(hy, 1.0f) - 1.0f};
}

// Seeded corners weigh the unit direction to the corner, the unseeded ones the raw offset.
float corner_value(float cx, float cy, float x, float y, float s, bool normalise)
{
    const vx_vec2 g = corner_gradient(cx, cy, s);
    vx_vec2 d{cx - x, cy - y};
    if (normalise)
    {
        const float length = std::sqrt(d.length_squared());
        // A sample exactly on the corner has no direction; a fixed one avoids dividing 0 by 0.
        d = length == 0.0f ? vx_vec2{1.0f, 0.0f} : vx_vec2{d.x / length, d.y / length};
    }
    return g.x * d.x + g.y * d.y;
}

float lattice_noise(const noise_lattice& lattice, float x, float y, float s, bool normalise)
{
    // The corners stay in 64 bits so that adding a cell size to a corner held at the 32-bit limit
    // cannot overflow. Cell sizes must not be 0, as the fractions below divide by them.
    const std::int64_t ix0 = corner_below(x, lattice.cell_width);
    const std::int64_t iy0 = corner_below(y, lattice.cell_height);
    const auto x0 = static_cast<float>(ix0);
    const auto y0 = static_cast<float>(iy0);
    const auto x1 = static_cast<float>(ix0 + lattice.cell_width);
    const auto y1 = static_cast<float>(iy0 + lattice.cell_height);

    const float v00 = corner_value(x0, y0, x, y, s, normalise);
    const float v10 = corner_value(x1, y0, x, y, s, normalise);
    const float v01 = corner_value(x0, y1, x, y, s, normalise);
    const float v11 = corner_value(x1, y1, x, y, s, normalise);

    const float fx = fade((x - x0) / static_cast<float>(lattice.cell_width));
    const float fy = fade((y - y0) / static_cast<float>(lattice.cell_height));
    // Unseeded with 4 by 4 cells, the sample (1, 0) has corner values 1 and -3 and fade(0.25) of
    // about 0.104, giving about 0.586.
    const float bottom = v00 + (v10 - v00) * fx;
    const float top = v01 + (v11 - v01) * fx;
    return bottom + (top - bottom) * fy;
}

} // namespace

float gradient_noise_2d(const noise_lattice& lattice, float x, float y, std::uint32_t seed)
{
    // Seed 0 here still normalises the offsets, so it differs from the seed0 function. Seeds above
    // 2^24 are rounded as floats, and neighbouring ones can give the same noise.
    return lattice_noise(lattice, x, y, static_cast<float>(seed), true);
}

float gradient_noise_2d_seed0(const noise_lattice& lattice, float x, float y)
{
    return lattice_noise(lattice, x, y, 0.0f, false);
}

float gradient_noise_2d_seed0_int(const noise_lattice& lattice, std::int32_t x, std::int32_t y)
{
    return gradient_noise_2d_seed0(lattice, static_cast<float>(x), static_cast<float>(y));
}

bool segment2_intersect(const vx_vec2& p1, const vx_vec2& p2, const vx_vec2& p3, const vx_vec2& p4,
                        vx_vec2& point)
{
    const vx_vec2 r = p2 - p1;
    const vx_vec2 s = p4 - p3;
    const float den = r.x * s.y - r.y * s.x;
    // Zero covers parallel segments and those of zero length; collinear segments that overlap also
    // report no crossing.
    if (den == 0.0f)
    {
        return false;
    }
    const vx_vec2 w = p3 - p1;
    // For (0, 0)-(4, 0) and (1, -1)-(1, 1), den is 8, t is 2 / 8 = 0.25 and u is 4 / 8 = 0.5, so
    // the point is (1, 0).
    const float t = (w.x * s.y - w.y * s.x) / den;
    const float u = (w.x * r.y - w.y * r.x) / den;
    if (!(t >= 0.0f && t <= 1.0f && u >= 0.0f && u <= 1.0f))
    {
        return false;
    }
    point = {p1.x + t * r.x, p1.y + t * r.y};
    return true;
}

bool segment2_intersect_rect(const vx_vec2& p1, const vx_vec2& p2, const vx_vec2& c, const vx_vec2& d,
                             vx_vec2& point)
{
    const vx_vec2 dc{d.x, c.y};
    const vx_vec2 cd{c.x, d.y};
    // Returns the first side hit in this order, not the one nearest p1. A segment wholly inside
    // the rectangle hits none.
    return segment2_intersect(p1, p2, c, dc, point) || segment2_intersect(p1, p2, cd, d, point) ||
           segment2_intersect(p1, p2, c, cd, point) || segment2_intersect(p1, p2, dc, d, point);
}

float inverse_lerp_clamped(float v, float a, float b)
{
    // With a equal to b the quotient is infinite or NaN: v above a gives 1, anything else 0. A
    // reversed range also works.
    const float q = (v - a) / (b - a);
    if (q > 0.0f && q < 1.0f)
    {
        return q;
    }
    return q >= 1.0f ? 1.0f : 0.0f;
}

float clamp_finite(float v, float lo, float hi)
{
    if (!std::isfinite(v))
    {
        // Infinities also become 0 rather than the nearer bound, even when 0 lies outside the
        // range.
        return 0.0f;
    }
    const float m = v < hi ? v : hi;
    return lo > m ? lo : m;
}

void vx_mat4_interpolate(const vx_mat4& a, const vx_mat4& b, float t, vx_mat4& out)
{
    // The turn is measured in a's own frame, so a times the partial turn leads from a toward b.
    const vx_mat4 relative = a.inverse() * b;
    const vx_quat turned = vx_quat_slerp(vx_quat(), vx_quat_from_mat4(relative), t);
    vx_mat4 rotation;
    turned.to_mat4_rotation(rotation);
    vx_mat4 result = a * rotation;
    const vx_vec3 ta = a.translation();
    const vx_vec3 tb = b.translation();
    // Replaces the translation of the product with a straight-line blend. The output is written
    // last, so it may be the same object as a or b.
    result.set_translation({ta.x + (tb.x - ta.x) * t, ta.y + (tb.y - ta.y) * t, ta.z + (tb.z - ta.z) * t});
    out = result;
}

vx_vec3d tile_origin_position(std::int32_t tile_x, std::int32_t tile_z)
{
    // Converted before multiplying, since tile 3,000,000 times 1000 would overflow 32 bits.
    return {static_cast<double>(tile_x) * 1000.0, 0.0, static_cast<double>(tile_z) * 1000.0};
}

void voxel_offset_from(const vx_vec3i& voxel, const vx_vec3& origin, vx_vec3& out)
{
    out = {static_cast<float>(voxel.x) * 0.25f - origin.x, static_cast<float>(voxel.y) * 0.25f - origin.y,
           static_cast<float>(voxel.z) * 0.25f - origin.z};
}

void voxel_to_position(const vx_vec3i& voxel, const vx_mat4& transform, vx_vec3& out)
{
    const float px = static_cast<float>(voxel.x) * 0.25f;
    const float py = static_cast<float>(voxel.y) * 0.25f;
    const float pz = static_cast<float>(voxel.z) * 0.25f;
    const float* m = transform.m;
    // The matrix is read by columns, with the translation in elements 12 to 14; voxel index 10
    // becomes 2.5 before it is transformed.
    out = {m[0] * px + m[4] * py + m[8] * pz + m[12], m[1] * px + m[5] * py + m[9] * pz + m[13],
           m[2] * px + m[6] * py + m[10] * pz + m[14]};
}

bool voxel_cube_intersect_segment(std::int32_t x, std::int32_t y, std::int32_t z, std::uint32_t flags,
                                  const vx_aabbd& segment, bool include_flag_2, vx_ray_hit& hit)
{
    // Bits 0 and 1 count regardless, bit 2 only on request: flags 4 without it returns false and
    // leaves the hit untouched.
    const bool counts = (flags & 0x3u) != 0 || ((flags & 0x4u) != 0 && include_flag_2);
    if (!counts)
    {
        return false;
    }
    const vx_vec3d centre{static_cast<double>(x), static_cast<double>(y), static_cast<double>(z)};
    // The cube has side 1 and is centred on the integer coordinates, so the segment must be given
    // in whole-voxel units.
    const vx_aabbd cube({centre.x - 0.5, centre.y - 0.5, centre.z - 0.5},
                        {centre.x + 0.5, centre.y + 0.5, centre.z + 0.5});
    // Clears the caller's previous hit even if the cube is then missed, so a search for the
    // nearest cube needs a separate hit for each call.
    hit = vx_ray_hit{};
    return cube.intersect_segment(segment, hit);
}
