#pragma once
// The convex hull shape of the physics scene's convex pieces: a Bullet hull that also keeps the
// edges and face triangles used for drawing.

#include "engine/core/vx_ring_array.h"
#include "engine/physics/vx_bullet.h"
#include "engine/physics/vx_physics_hull_plane.h"

#include <cstdint>

class vx_physics_convex_hull final : public btConvexHullShape
{
public:
    // Points are double triples (24-byte stride). Without planes every two consecutive points
    // form an edge; with planes the points on each plane become one face.
    vx_physics_convex_hull(const double* points, std::uint32_t count,
                           const vx_ring_array<vx_physics_hull_plane>* planes);

    int getNumEdges() const override;
    void getEdge(int i, btVector3& a, btVector3& b) const override;

    vx_ring_array<std::uint32_t> edge_indices;
    vx_ring_array<std::uint32_t> triangle_indices;
};
