#pragma once
// Gradient noise over a rectangular lattice, and small geometry helpers: 2-D segment crossings,
// clamped inverse interpolation, a finite clamp, transform blending, tile and voxel positions and
// the cube test of one vehicle voxel against a segment.

#include "engine/core/math/geometry.h"
#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"

#include <cstdint>

// Cell size of a noise lattice; corners lie at whole multiples of it. Both sizes are non-zero.
struct noise_lattice
{
    std::uint32_t cell_width = 1;
    std::uint32_t cell_height = 1;
};

// Seeded gradient noise: corner gradients hashed from the corner and the seed, weighted by the
// unit direction from the point to each corner and blended with the quintic fade.
float gradient_noise_2d(const noise_lattice& lattice, float x, float y, std::uint32_t seed);
// The same blend with every corner gradient (-1, -1) and raw corner offsets: a smooth periodic
// wobble, 0 where x and y both lie on lattice lines.
float gradient_noise_2d_seed0(const noise_lattice& lattice, float x, float y);
float gradient_noise_2d_seed0_int(const noise_lattice& lattice, std::int32_t x, std::int32_t y);

// Crossing of segment p1-p2 with segment p3-p4, end points included. Parallel segments (collinear
// ones too) never cross. `point` is written only on a hit.
bool segment2_intersect(const vx_vec2& p1, const vx_vec2& p2, const vx_vec2& p3, const vx_vec2& p4,
                        vx_vec2& point);
// Crossing of segment p1-p2 with the edges of the rectangle with opposite corners c and d. The
// edges are tried in a fixed order (c to (d.x, c.y), (c.x, d.y) to d, c to (c.x, d.y), (d.x, c.y)
// to d); the first one hit gives the point, whether or not it is the nearest.
bool segment2_intersect_rect(const vx_vec2& p1, const vx_vec2& p2, const vx_vec2& c, const vx_vec2& d,
                             vx_vec2& point);

// (v - a) / (b - a) clamped to 0..1; a not-a-number quotient gives 0.
float inverse_lerp_clamped(float v, float a, float b);
// 0 for an infinite or not-a-number v, else v clamped to lo..hi (lo wins when lo > hi).
float clamp_finite(float v, float lo, float hi);

// A transform between a and b: the rotation of inverse(a) * b turned by t from the identity,
// applied after a; the translation blended linearly. t = 0 gives a, t = 1 b's rotation and
// translation.
void vx_mat4_interpolate(const vx_mat4& a, const vx_mat4& b, float t, vx_mat4& out);

// World position of the corner of tile (x, z); tiles are 1000 units square.
vx_vec3d tile_origin_position(std::int32_t tile_x, std::int32_t tile_z);
// voxel * 0.25 - origin, per component.
void voxel_offset_from(const vx_vec3i& voxel, const vx_vec3& origin, vx_vec3& out);
// The point voxel * 0.25 transformed by the matrix.
void voxel_to_position(const vx_vec3i& voxel, const vx_mat4& transform, vx_vec3& out);

// The unit cube around voxel (x, y, z) against a segment in voxel units. The voxel takes part
// when flag bit 0 or 1 is set, or bit 2 with include_flag_2. True on a hit, with `hit` filled
// (it starts zeroed).
bool voxel_cube_intersect_segment(std::int32_t x, std::int32_t y, std::int32_t z, std::uint32_t flags,
                                  const vx_aabbd& segment, bool include_flag_2, vx_ray_hit& hit);

// One hit of a segment against vehicle voxels.
template <typename Voxel>
struct voxel_segment_hit
{
    vx_vec3 point;
    vx_vec3 normal;
    float distance = 0.0f;
    Voxel* voxel = nullptr;
};

// The segment test of one voxel record (fields x, y, z, flags): appends a hit to the list when
// the segment meets the voxel's cube.
template <typename Voxel>
void voxel_intersect_segment(Voxel& voxel, const vx_aabbd& segment,
                             vx_ring_array<vx_owned_ptr<voxel_segment_hit<Voxel>>>& hits, bool include_flag_2)
{
    vx_ray_hit hit;
    if (!voxel_cube_intersect_segment(voxel.x, voxel.y, voxel.z, voxel.flags, segment, include_flag_2, hit))
    {
        return;
    }
    auto& entry = *hits.emplace_back(vx_make_owned<voxel_segment_hit<Voxel>>());
    entry.point = {static_cast<float>(hit.point.x), static_cast<float>(hit.point.y),
                   static_cast<float>(hit.point.z)};
    entry.normal = hit.normal;
    entry.distance = hit.distance;
    entry.voxel = &voxel;
}
