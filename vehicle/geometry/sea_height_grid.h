#pragma once
// sea_height_grid: the sea under a body, sampled once a tick on a coarse grid over the body's
// world bounds and cut into triangles; queries read a triangle's plane instead of the ocean.
// The owner can switch it to a flat level, which every query then returns.
//
// Threads: the owner rebuilds it (or sets it flat) before any query of the tick; between two
// builds it is read-only.

#include "engine/core/math/geometry.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "vehicle/geometry/vehicle_ocean.h"

#include <array>
#include <cstdint>
#include <vector>

class rate_limited_log;

struct sea_grid_triangle
{
    std::array<vx_vec3d, 3> corners{};
    std::array<vx_vec3, 3> velocities{};
    // The corners' mean, which every query under the triangle reads.
    vx_vec3 mean_velocity;
    vx_plane plane;

    // Corners, their water velocities, their mean and the plane through a, b and c.
    void construct(const vx_vec3d& a, const vx_vec3d& b, const vx_vec3d& c, const vx_vec3& va,
                   const vx_vec3& vb, const vx_vec3& vc);
};

class sea_height_grid
{
public:
    // Sample spacing before the cell limit, and the margin around the bounds, in metres.
    static constexpr float base_cell = 3.25f;
    static constexpr float margin = 0.25f;
    // Cells along each axis at most; a wider body gets wider cells.
    static constexpr std::uint32_t max_cells = 5;
    static constexpr std::uint32_t max_triangles = max_cells * max_cells * 2;

    // Samples and triangulates the sea over the world bounds (a null ocean is a still sea at 0).
    // Bounds that are not finite give a flat grid at 0 with a still sea, written to `log` once
    // for this grid.
    void build(const vehicle_ocean* ocean, const vx_aabbd& bounds, rate_limited_log* log = nullptr);

    // The sea height under the point; false (height 0) outside the grid. In flat mode the flat
    // level, whatever the point.
    bool height_at(const vx_vec3d& point, float& height) const;

    // Index of the triangle under the point, or -1 outside the grid (strictly inside only).
    [[nodiscard]] std::int32_t triangle_index_at(const vx_vec3d& point) const;

    [[nodiscard]] std::uint32_t triangle_count() const { return count_x * count_z * 2; }

    float origin_x = 0.0f;
    float origin_z = 0.0f;
    std::uint32_t count_x = 0;
    std::uint32_t count_z = 0;
    float cell_x = 0.0f;
    float cell_z = 0.0f;
    // Set by the owner: every query returns the flat level (max_height) and flat_velocity.
    bool flat = false;
    vx_vec3 flat_velocity;
    float min_height = 0.0f;
    float max_height = 0.0f;
    // (count_x + 1) x (count_z + 1) sample points (x, sea height, z), x index outer.
    vx_ring_array<vx_vec3d> points;
    // Two per cell, in cell order (x index outer): triangle_count() after a build. Held apart, so
    // that a grid never built (a body without water ticks) costs no triangle storage.
    std::vector<sea_grid_triangle> triangles;
    // Water velocity at each sample point, in the order of points.
    vx_ring_array<vx_vec3> velocities;

private:
    // The cell index and the diagonal side of a point inside the grid, by division (the rule).
    [[nodiscard]] std::int32_t divided_index(double dx, double dz) const;

    // The cells' reciprocals as of the last build, for the cells they were taken from: a query
    // multiplies by them and divides only where the product lies too near a cell edge or the
    // diagonal to decide.
    struct cell_reciprocals
    {
        float cell_x = 0.0f;
        float cell_z = 0.0f;
        double x = 0.0;
        double z = 0.0;
    };
    cell_reciprocals m_reciprocals;
    bool m_logged_not_finite = false;
};

// Height, plane normal and mean corner velocity of the sea under the point. Flat mode: the flat
// level, (0, 1, 0) and the flat velocity. Outside the grid: false, height 0, normal and velocity
// left as they were.
bool height_grid_query(const sea_height_grid& grid, const vx_vec3d& point, float& height, vx_vec3& normal,
                       vx_vec3& velocity);
