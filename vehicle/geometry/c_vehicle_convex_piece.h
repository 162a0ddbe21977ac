#pragma once
// A convex collision piece of a body: an axis-aligned box of voxels, optionally cut by the
// planes of the cut blocks inside it, and the hull made from the box and those planes.

#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/physics/vx_physics_hull_plane.h"
#include "vehicle/geometry/c_vehicle_block_shape.h"

// A half-space handed to the hull builder: x (metres, about the piece centre) is inside when
// normal . x <= offset (the engine's `distance`).
using c_vehicle_hull_plane = vx_physics_hull_plane;
using c_vehicle_convex_hull = vx_physics_convex_hull;

// Hull faces lie this far inside the block surface (single precision, as the shape margin).
inline constexpr float vehicle_hull_margin = 0.042f;

struct c_vehicle_convex_piece
{
    // Out of line, where the hull type is complete.
    c_vehicle_convex_piece();
    ~c_vehicle_convex_piece();
    c_vehicle_convex_piece(c_vehicle_convex_piece&& other) noexcept;
    c_vehicle_convex_piece& operator=(c_vehicle_convex_piece&& other) noexcept;

    vx_vec3i min;
    // Inclusive.
    vx_vec3i max;
    // Distinct cut planes bounding the piece inside its box.
    vx_ring_array<c_vehicle_shape_plane> planes;
    // Owned until the physics set-up takes it (`hull.take()`); null for a box piece and for a
    // piece whose planes leave fewer than four vertices.
    vx_owned_ptr<c_vehicle_convex_hull> hull;
};

// The vertices (metres, three doubles each) of the intersection of the half-spaces: every
// triple of pairwise non-parallel planes is intersected, points outside some plane and
// duplicates are dropped.
[[nodiscard]] vx_ring_array<vx_vec3d>
convex_hull_vertices_from_planes(const vx_ring_array<c_vehicle_hull_plane>& planes);

// With four or more vertices stores a new hull (with the planes as its drawing faces and its
// polyhedral features prepared) in `hull`, deleting the one it held; otherwise leaves it.
void convex_hull_from_planes(const vx_ring_array<c_vehicle_hull_plane>& planes,
                             vx_owned_ptr<c_vehicle_convex_hull>& hull);

// The hull planes of a piece: its six box faces moved `vehicle_hull_margin` inward, then one
// plane per piece plane, moved inward too unless `seed_kind` is one of the gentle-slope kinds
// (6-9, 12-15, 18-25, 28-31), whose cut faces stay on the block surface.
[[nodiscard]] vx_ring_array<c_vehicle_hull_plane>
convex_piece_hull_planes(const c_vehicle_convex_piece& piece, std::int32_t seed_kind);
// Centre of the piece box in metres, body frame (single precision).
[[nodiscard]] vx_vec3 convex_piece_centre(const c_vehicle_convex_piece& piece);
