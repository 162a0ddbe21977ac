#pragma once
// sea_height_grid: the sea surface under a body as one flat level (the triangulated grid comes
// with the body's scene entry).

#include "engine/core/math/vx_vec.h"

struct sea_height_grid
{
    bool flat = true;
    vx_vec3 flat_velocity;
    float min_height = 0.0f;
    float max_height = 0.0f;

    // The sea height at the point; false outside the grid (height 0).
    bool height_at(const vx_vec3d&, float& height) const
    {
        height = max_height;
        return true;
    }
};

// Height, surface normal and water velocity at the point; false outside the grid (height 0,
// normal and velocity untouched).
inline bool height_grid_query(const sea_height_grid& grid, const vx_vec3d&, float& height, vx_vec3& normal,
                              vx_vec3& velocity)
{
    height = grid.max_height;
    normal = vx_vec3(0.0f, 1.0f, 0.0f);
    velocity = grid.flat_velocity;
    return true;
}
