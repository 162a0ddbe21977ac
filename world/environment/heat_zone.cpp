/*
 * Tests whether a position lies in a sphere, by squared distance, or in a box, by moving it into
 * the box's frame; the boundary counts as inside.
 */
#include "world/environment/heat_zone.h"

#include <cmath>

bool heat_zone::contains(const vx_vec3d& position) const
{
    if (!is_box)
    {
        const vx_vec3d offset = position - transform.translation();
        const double r = static_cast<double>(radius);
        return offset.length_squared() <= r * r;
    }
    const vx_vec3d local = vx_mat4d::inverse_transformed_point(transform, position);
    return std::abs(local.x) <= half_extents.x && std::abs(local.y) <= half_extents.y &&
           std::abs(local.z) <= half_extents.z;
}
