#pragma once
// Collision shape of one voxel of a body: the whole cube (kind 0) or the cube cut by one plane
// (kinds 1-41). Planes sit on the corner lattice: lattice point c lies at (c - 0.5) voxels, so
// voxel v spans the lattice points v .. v + (1, 1, 1).

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"

#include <array>
#include <cstdint>

inline constexpr std::int32_t voxel_physics_shape_count = 42;
inline constexpr std::int32_t block_shape_max_corners = 10;

// A cut plane: the solid side is where normal . (x - point) <= 0.
struct c_vehicle_shape_plane
{
    vx_vec3i point;
    // Integer, not normalised, pointing out of the solid.
    vx_vec3i normal;

    friend constexpr bool operator==(const c_vehicle_shape_plane&, const c_vehicle_shape_plane&) = default;
};

// One cut kind in its own frame: the plane through the lattice offset `plane_corner` from the
// voxel's lowest corner with normal `normal`; how many corners its solid has and how many of
// them lie on the cut plane.
struct voxel_physics_shape_kind
{
    vx_vec3i normal;
    vx_vec3i plane_corner;
    std::int32_t corner_count = 0;
    std::int32_t face_corner_count = 0;
};

// Kinds 1..41; index 0 (the full block) is all zero.
[[nodiscard]] const std::array<voxel_physics_shape_kind, voxel_physics_shape_count>&
voxel_physics_shape_kinds();

// The corners of a kind's solid in its own frame (voxel units about the voxel centre): the cube
// corners on the solid side, then the plane's crossings with the cube's edges. Empty for kind 0
// and kinds outside 1..41.
struct voxel_physics_shape_corners
{
    std::array<vx_vec3, block_shape_max_corners> points{};
    std::int32_t count = 0;
};
[[nodiscard]] const voxel_physics_shape_corners& voxel_physics_shape_kind_corners(std::int32_t kind);

// -1 on each axis whose bit is set in the mirror flags (bit 0 x, bit 1 y, bit 2 z), else +1.
[[nodiscard]] vx_vec3i block_shape_mirror_scale(std::uint8_t mirror_flags);

// 1 when the whole cube of the voxel lies on or in front of the plane, -1 when on or behind it,
// 0 when the plane cuts it. A zero normal gives 1.
[[nodiscard]] std::int32_t voxel_classify_plane(const vx_vec3i& voxel, const c_vehicle_shape_plane& plane);

struct c_vehicle_block_shape
{
    vx_vec3i position;
    bool cut = false;
    // All zero for a full block and for a kind outside 0..41.
    c_vehicle_shape_plane plane;
    std::int32_t kind = 0;
    // Voxel units about the voxel centre, in body axes; slots past `corner_count` are zero.
    std::array<vx_vec3, block_shape_max_corners> corners{};
    std::int32_t corner_count = 0;
    // Set by the piece builder when a piece takes the shape.
    bool claimed = false;

    // Fills every field from the kind, turned by the shape rotation, the mirror flags and the
    // orientation (in that order).
    void construct(std::int32_t kind, const vx_vec3i& position, std::uint8_t mirror_flags,
                   const vx_mat3i& orientation, const vx_mat3i& shape_rotation);

    // Against a piece plane: 1 a conflict (the shape has solid in front of it), 0 a face lying
    // on it, -1 no objection.
    [[nodiscard]] std::int32_t classify_plane(const c_vehicle_shape_plane& plane) const;
};

// True when both planes have the same normal and pass through the same lattice plane.
[[nodiscard]] bool shape_planes_coincide(const c_vehicle_shape_plane& a, const c_vehicle_shape_plane& b);
