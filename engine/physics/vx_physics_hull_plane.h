#pragma once
// The plane form the convex hull builders take, and the name of the convex hull shape, without
// the Bullet headers (the shape itself is in vx_physics_convex_hull.h).

#include "engine/core/math/vx_vec_types.h"

// A point p lies on the plane when normal . p = distance.
struct vx_physics_hull_plane
{
    double distance = 0.0;
    vx_vec3 normal;
};

class vx_physics_convex_hull;
