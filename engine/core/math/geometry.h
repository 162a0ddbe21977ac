#pragma once
// World-space geometry records and intersection tests. Positions are double precision,
// directions and normals single precision.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"

#include <span>
#include <type_traits>

struct vx_plane;
struct vx_ray_hit;

// Axis-aligned box. The same two-point layout carries a segment: min is its start, max its end.
struct vx_aabbd
{
    vx_vec3d min;
    vx_vec3d max;

    // All six values 0.
    constexpr vx_aabbd() = default;
    constexpr vx_aabbd(const vx_vec3d& min_, const vx_vec3d& max_) : min(min_), max(max_) {}

    // Segment (min = start, max = end) against this box. The hit distance is the squared distance
    // from the segment start (0 when the start lies inside). On a miss the hit is left as it was,
    // except that a miss in the face test leaves the largest float as its distance.
    bool intersect_segment(const vx_aabbd& segment, vx_ray_hit& hit) const;
    // The face test alone: the nearest face crossed strictly inside. Writes the initial distance
    // (the largest float) into the hit even on a miss.
    bool intersect_segment_faces(const vx_aabbd& segment, vx_ray_hit& hit) const;

    friend constexpr bool operator==(const vx_aabbd&, const vx_aabbd&) = default;
};

// The points x with normal . x = distance; the front side is where normal . x > distance.
struct vx_plane
{
    double distance = 0.0;
    vx_vec3 normal{1.0f, 0.0f, 0.0f};

    constexpr vx_plane() = default;
    constexpr vx_plane(double distance_, const vx_vec3& normal_) : distance(distance_), normal(normal_) {}
};

struct vx_ray_hit
{
    vx_vec3d point;
    vx_vec3 normal;
    // Ray parameter for rays; squared distance from the segment start for the box tests.
    float distance = 0.0f;
};

struct vx_ray
{
    vx_vec3d origin;
    vx_vec3 direction{1.0f, 0.0f, 0.0f}; // unit length

    constexpr vx_ray() = default;
    constexpr vx_ray(const vx_vec3d& origin_, const vx_vec3& direction_)
        : origin(origin_), direction(direction_)
    {
    }

    // The crossing of the line with the plane (negative parameters count); false when parallel.
    bool intersect_plane(const vx_plane& plane, vx_vec3d& point) const;
};

struct vx_sphere
{
    vx_vec3d centre;
    float radius = 0.0f;

    constexpr vx_sphere() = default;
    constexpr vx_sphere(const vx_vec3d& centre_, float radius_) : centre(centre_), radius(radius_) {}
};

// Oriented box centred on the translation of its transform; the local bounds are symmetric about
// the local origin.
struct vx_obb
{
    vx_mat4d transform;
    vx_aabbd bounds;

    constexpr vx_obb() = default;
    constexpr vx_obb(const vx_mat4d& transform_, const vx_aabbd& bounds_)
        : transform(transform_), bounds(bounds_)
    {
    }

    // Separating-axis test in single precision.
    bool overlaps(const vx_obb& other) const;
    // World-space segment; the hit point and normal come back in world space, the distance stays
    // the box-space squared distance.
    bool intersect_segment(const vx_aabbd& segment, vx_ray_hit& hit) const;
    // Inside or on the bounds.
    bool contains_point(const vx_vec3d& p) const;
};

struct vx_triangle_vertex
{
    vx_vec3d position;
    vx_vec3 normal{0.0f, 0.0f, -1.0f};
};

struct vx_triangle
{
    vx_triangle_vertex v[3];
};

static_assert(std::is_trivially_copyable_v<vx_aabbd> && sizeof(vx_aabbd) == 48);
static_assert(std::is_trivially_copyable_v<vx_plane>);
static_assert(std::is_trivially_copyable_v<vx_ray>);
static_assert(std::is_trivially_copyable_v<vx_sphere>);
static_assert(std::is_trivially_copyable_v<vx_obb>);
static_assert(std::is_trivially_copyable_v<vx_triangle>);
static_assert(std::is_trivially_copyable_v<vx_ray_hit>);

// Axis-aligned bounds of the eight transformed corners.
vx_aabbd vx_aabbd_transform(const vx_mat4d& m, const vx_aabbd& box);
// The same, written over an existing box.
void vx_aabbd_transform_into(vx_aabbd& out, const vx_mat4d& m, const vx_aabbd& box);
// True when the whole box lies strictly behind the plane (touching is not outside).
bool vx_aabbd_outside_plane(const vx_aabbd& box, const vx_plane& plane);

vx_plane vx_plane_from_point_normal(const vx_vec3d& p, const vx_vec3& n);
// Normal (b - a) x (c - a) normalised ((1, 0, 0) for a degenerate triangle); distance normal . a.
vx_plane vx_plane_from_points(const vx_vec3d& a, const vx_vec3d& b, const vx_vec3d& c);
// Origin at the start, direction toward the end ((1, 0, 0) for a zero-length segment).
vx_ray vx_ray_from_segment(const vx_aabbd& segment);

// A sphere that contains all eight points.
vx_sphere vx_sphere_enclosing_points(std::span<const vx_vec3d, 8> points);

bool vx_ray_intersect_sphere(const vx_ray& ray, const vx_sphere& sphere, vx_ray_hit& hit);
// Only rays with a positive component along (B - A) x (C - A) can hit.
bool vx_ray_intersect_triangle(const vx_ray& ray, const vx_triangle& triangle, vx_ray_hit& hit);
