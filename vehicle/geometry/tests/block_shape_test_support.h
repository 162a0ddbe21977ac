#pragma once
// Helpers shared by the block shape and piece tests.

#include "engine/core/math/vx_mat.h"
#include "vehicle/geometry/c_vehicle_block_shape.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// The 24 turns of the cube, identity first.
inline std::vector<vx_mat3i> cube_turns()
{
    std::vector<vx_mat3i> turns;
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b)
            for (int c = 0; c < 4; ++c)
            {
                const vx_mat3i m = vx_mat3i_rotation_x(a) * vx_mat3i_rotation_y(b) * vx_mat3i_rotation_z(c);
                if (std::find(turns.begin(), turns.end(), m) == turns.end())
                    turns.push_back(m);
            }
    return turns;
}

// Signed distance in voxels of a point (voxel units about the voxel centre of `voxel`) from the
// plane, positive in front.
inline double plane_distance(const c_vehicle_shape_plane& plane, const vx_vec3i& voxel, const vx_vec3& q)
{
    const double n[3] = {double(plane.normal.x), double(plane.normal.y), double(plane.normal.z)};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    const double x[3] = {voxel.x + q.x - (plane.point.x - 0.5), voxel.y + q.y - (plane.point.y - 0.5),
                         voxel.z + q.z - (plane.point.z - 0.5)};
    return (n[0] * x[0] + n[1] * x[1] + n[2] * x[2]) / length;
}

// Volume (in voxels) of the unit cube [0, 1]^3 where n . x <= d, by inclusion and exclusion over
// the cube's corners on the axes the normal uses.
inline double cut_cube_volume(const vx_vec3i& normal, double d)
{
    std::vector<double> n;
    for (const int c : {normal.x, normal.y, normal.z})
        if (c != 0)
            n.push_back(c);
    if (n.empty())
        return d >= 0 ? 1.0 : 0.0;
    // Positive components only: substitute x -> 1 - x on the negative axes.
    for (double& c : n)
        if (c < 0)
        {
            d -= c;
            c = -c;
        }
    const std::size_t k = n.size();
    double product = 1.0;
    double factorial = 1.0;
    for (std::size_t i = 0; i < k; ++i)
    {
        product *= n[i];
        factorial *= double(i + 1);
    }
    double sum = 0.0;
    for (std::uint32_t mask = 0; mask < (1u << k); ++mask)
    {
        double offset = d;
        int bits = 0;
        for (std::size_t i = 0; i < k; ++i)
            if (mask & (1u << i))
            {
                offset -= n[i];
                ++bits;
            }
        if (offset > 0)
            sum += ((bits & 1) ? -1.0 : 1.0) * std::pow(offset, double(k));
    }
    return sum / (factorial * product);
}

// Solid volume of a shape in voxels (1 for a full block).
inline double shape_volume(const c_vehicle_block_shape& shape)
{
    if (!shape.cut)
        return 1.0;
    const vx_vec3i& n = shape.plane.normal;
    // x in the voxel's own [0, 1]^3: n . (x + v - p) <= 0.
    const double d = double(n.x) * (shape.plane.point.x - shape.position.x) +
                     double(n.y) * (shape.plane.point.y - shape.position.y) +
                     double(n.z) * (shape.plane.point.z - shape.position.z);
    return cut_cube_volume(n, d);
}
