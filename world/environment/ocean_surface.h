#pragma once
// ocean_surface: how high the sea is at a world position and how its water moves there. The
// current lookup grid of the wave field gives the repeating patch, the world's wave-amplitude map
// scales it, and the running rogue wave or whirlpool adds its own shape. Queries read without
// locks and allocate nothing; they run between the ocean's ticks, never across one.

#include "engine/core/math/geometry.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_array.h"
#include "vehicle/geometry/vehicle_ocean.h"

#include <array>
#include <cstdint>

class ocean_lookup_grid;
struct ocean_triangle;
struct ocean_event;

inline constexpr std::uint32_t ocean_profile_size = 512;
// Entry a: the x with x - 0.8 sin x = a / 512 * 2 pi - pi, the steep-fronted wave profile.
using ocean_profile_table = std::array<float, ocean_profile_size>;
void ocean_build_profile_table(ocean_profile_table& table);

// Side of the wave-amplitude map in cells; the map is 256 x 256 bytes, rows along z.
inline constexpr std::uint32_t ocean_wave_map_side = 256;

// What one query reads of the ocean.
struct ocean_surface_view
{
    // Null: no field yet, the patch is flat at 0.
    const ocean_lookup_grid* grid = nullptr;
    // Null or shorter than 256 x 256: scale 1 everywhere.
    const vx_array<std::uint8_t>* wave_map = nullptr;
    // Metres to fractions of the map.
    float wave_map_scale = 0.0f;
    std::uint32_t ocean_time = 0;
    // Null: no event.
    const ocean_event* event = nullptr;
    const ocean_profile_table* profile = nullptr;
};

// Möller-Trumbore against the triangle, in double precision with the determinant taken as a
// float: a determinant below 1e-7 is a miss (the triangle seen from below or edge-on). A hit
// gives the point and the barycentric blend of the corners' velocities.
[[nodiscard]] bool ray_triangle_intersect_interp(const ocean_triangle& triangle, const vx_vec3d& origin,
                                                 const vx_vec3d& direction, vx_vec3d& point,
                                                 vx_vec3& velocity);

// The surface at the position: the wave height (world y of the water, 0 for the calm sea), the
// water velocity (fading with depth) and the surface point (only its y is a world value where the
// field answers). A position that is not finite answers the calm sea at the position's height 0.
[[nodiscard]] ocean_surface_sample ocean_surface_at(const ocean_surface_view& view, const vx_vec3d& position);

// The wave-amplitude map at the position's x and z, bilinear between cell centres, 0..1; 1
// without a map.
[[nodiscard]] float ocean_get_wave_scale(const ocean_surface_view& view, const vx_vec3d& position);

// The box widened by the event for drawing: a rogue wave adds 80 m around and its height above,
// a whirlpool near the box covers its whole funnel.
[[nodiscard]] vx_aabbd ocean_event_render_bounds(const ocean_event& event, const vx_aabbd& box);
