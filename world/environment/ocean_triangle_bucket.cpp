/*
 * Sizes the list first, then overwrites each triangle, so no old contents survive construct.
 */
#include "world/environment/ocean_triangle_bucket.h"

ocean_triangle_bucket& ocean_triangle_bucket::construct()
{
    counter = 0;
    triangles.set_count(triangle_count);
    for (vx_triangle& triangle : triangles)
    {
        triangle = vx_triangle{};
    }
    return *this;
}
