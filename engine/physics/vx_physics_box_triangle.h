#pragma once
// Contact points of a box against one triangle, both with rounded margins as Bullet gives its
// convex shapes: the box is its core (half extents less the margin) grown by its margin, the
// triangle grown by its own. The nearest features of the two cores come from separating axes
// (the triangle's normal, the box's faces, the crossings of their edges); a face meeting a face
// gives the incident face clipped against the reference one, an edge meeting an edge one point.

#include <LinearMath/btVector3.h>

#include <array>

struct vx_box_triangle_contact
{
    // All in the box's frame. The normal points from the triangle towards the box.
    btVector3 normal;
    // On the triangle's surface (its margin included).
    btVector3 point_on_triangle;
    // Negative when they overlap; the point on the box is point_on_triangle + normal * distance.
    btScalar distance;
};

struct vx_box_triangle_contacts
{
    // At most four: the deepest and those spanning the largest area with it.
    std::array<vx_box_triangle_contact, 4> points;
    int count = 0;
};

// The box is centred on its frame's origin with core half extents `core`; the triangle's corners
// are in that frame. Points farther apart than `max_distance` are left out. A triangle without
// area gives none.
vx_box_triangle_contacts vx_box_triangle_collide(const btVector3& core, btScalar box_margin,
                                                 const btVector3* triangle, btScalar triangle_margin,
                                                 btScalar max_distance);
