#pragma once
// Outlines of the partial and sloped surface shapes (codes 9-66): corners, face normal and the
// corners of the same outline shrunk by a thin rim, in metres about the voxel centre (faces at
// +-0.125; the basic face is the top one, normal +y). Codes 0-8 have empty entries.

#include "engine/core/math/vx_vec_types.h"

#include <array>
#include <bit>
#include <cstdint>

inline constexpr std::int32_t surface_shape_table_size = 67;

// The rim width as a signed offset: -0.004518 (bits 0xBB940BBB).
inline constexpr float surface_inset_offset = std::bit_cast<float>(0xBB940BBBu);

struct surface_shape_polygon
{
    vx_vec3 normal;
    // Only the first `count` are used; the rest are zero.
    std::array<vx_vec3, 4> corners{};
    std::array<vx_vec3, 4> inset_corners{};
    // 0, 3 or 4.
    std::uint32_t count = 0;

    // All zero, count 0.
    void construct();
    // Corner i's inset from corners i - 1, i, i + 1 (cyclically).
    void construct_triangle(const vx_vec3& face_normal, const vx_vec3& c0, const vx_vec3& c1,
                            const vx_vec3& c2);
    void construct_quad(const vx_vec3& face_normal, const vx_vec3& c0, const vx_vec3& c1, const vx_vec3& c2,
                        const vx_vec3& c3);
};

// The corner `corner` moved so that both its edges (to `previous` and to `next`) lie `offset`
// further along their left-hand perpendiculars in the plane of the three points. Parallel edges
// give (3.4028235e38, 3.4028235e38) in that plane.
[[nodiscard]] vx_vec3 polygon_inset_corner(const vx_vec3& previous, const vx_vec3& corner,
                                           const vx_vec3& next, float offset);

// The process-wide table indexed by shape code, built on first use (thread-safe) and read-only
// afterwards.
[[nodiscard]] const std::array<surface_shape_polygon, surface_shape_table_size>& surface_shape_table();
