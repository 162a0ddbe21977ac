/*
 * Builds the edge and triangle index lists of a convex hull from its points and face planes. For
 * each plane, the hull points lying on it are gathered and ordered into a ring, which the
 * constructor closes into edges and cuts into a triangle fan. The lists hold point indices, not
 * positions, so edges are looked up with the shape's current scale when asked for.
 */
#include "engine/physics/vx_physics_convex_hull.h"
#include "engine/core/math/vx_vec.h"

#include "engine/physics/vx_physics_convert.h"

#include <algorithm>
#include <cmath>

namespace
{
// The points of one plane's face ordered around it, as hull point indices.
vx_ring_array<std::uint32_t> face_points(const btConvexHullShape& hull, const vx_physics_hull_plane& plane)
{
    const float limit = 0.01f;
    vx_ring_array<std::uint32_t> face;
    vx_ring_array<vx_vec3> points;
    for (int i = 0; i < hull.getNumPoints(); ++i)
    {
        const vx_vec3 p = vx_vec3_from_bt(hull.getUnscaledPoints()[i]);
        const double offset = static_cast<double>(plane.normal.dot(p)) - plane.distance;
        // The plane satisfies dot(normal, p) = distance, so with distance 2 a point at 2.005
        // belongs to the face and one at 2.02 does not.
        if (std::fabs(offset) < static_cast<double>(limit))
        {
            face.push_back(static_cast<std::uint32_t>(i));
            points.push_back(p);
        }
    }
    if (face.size() < 3)
    {
        face.destroy();
        return face;
    }

    const vx_vec3& n = plane.normal;
    // Crossing with an axis almost parallel to the normal would give a vector near zero length, so
    // a normal close to Y is crossed with X instead.
    vx_vec3 u = std::fabs(n.y) > 0.9f ? vx_vec3_cross(n, {1, 0, 0}) : vx_vec3_cross(n, {0, 1, 0});
    u.normalise();
    const vx_vec3 w = vx_vec3_cross(u, n);

    // The point furthest along -u goes first (the first one found wins a tie).
    std::uint32_t first = 0;
    // Starting from an extreme point keeps all others on its +u side, so their angles stay within
    // a half turn and sort without wrapping around.
    for (std::uint32_t k = 1; k < points.size(); ++k)
    {
        if (u.dot(points.at(k)) < u.dot(points.at(first)))
        {
            first = k;
        }
    }
    std::swap(face.at(0), face.at(first));
    std::swap(points.at(0), points.at(first));

    vx_ring_array<float> angles;
    angles.push_back(0.0f);
    const vx_vec2 reference(u.dot(u), u.dot(w));
    for (std::uint32_t k = 1; k < points.size(); ++k)
    {
        vx_vec3 d = points.at(k) - points.at(0);
        d.normalise();
        angles.push_back(vx_vec2_signed_angle(vx_vec2(d.dot(u), d.dot(w)), reference));
    }

    // Exchange sort of the points after the first, stepping back after every swap.
    std::uint32_t j = 1;
    // The first point stays put as the pivot. Angles 30, 10, 20 after it become 10, 30, 20, then
    // 10, 20, 30. Only angles and indices move, so the points array no longer matches the face.
    while (j + 1 < face.size())
    {
        if (angles.at(j) > angles.at(j + 1))
        {
            std::swap(angles.at(j), angles.at(j + 1));
            std::swap(face.at(j), face.at(j + 1));
            j = j > 1 ? j - 1 : 1;
        }
        else
        {
            ++j;
        }
    }
    return face;
}
} // namespace

vx_physics_convex_hull::vx_physics_convex_hull(const double* points, std::uint32_t count,
                                               const vx_ring_array<vx_physics_hull_plane>* planes)
    : btConvexHullShape(points, static_cast<int>(count), 3 * sizeof(double))
{
    if (planes == nullptr)
    {
        for (std::uint32_t i = 0; i < count; ++i)
        {
            edge_indices.push_back(i);
        }
        return;
    }

    struct edge
    {
        std::uint32_t a;
        std::uint32_t b;
    };
    vx_ring_array<edge> edges;
    const auto add_edge = [&edges](std::uint32_t a, std::uint32_t b)
    {
        // Smaller index first, so an edge that two faces walk in opposite directions, 3 to 7 and 7
        // to 3, is stored once.
        const edge e{std::min(a, b), std::max(a, b)};
        for (const edge& known : edges)
        {
            if (known.a == e.a && known.b == e.b)
            {
                return;
            }
        }
        edges.push_back(e);
    };

    for (const vx_physics_hull_plane& plane : *planes)
    {
        const vx_ring_array<std::uint32_t> face = face_points(*this, plane);
        const std::uint32_t n = face.size();
        if (n < 3)
        {
            continue;
        }
        for (std::uint32_t k = 0; k + 1 < n; ++k)
        {
            add_edge(face.at(k), face.at(k + 1));
        }
        add_edge(face.at(n - 1), face.at(0));
        // A fan around the first point, valid because the face is convex: four points give
        // triangles 0 1 2 and 0 2 3.
        for (std::uint32_t k = 2; k < n; ++k)
        {
            triangle_indices.push_back(face.at(0));
            triangle_indices.push_back(face.at(k - 1));
            triangle_indices.push_back(face.at(k));
        }
    }
    for (const edge& e : edges)
    {
        edge_indices.push_back(e.a);
        edge_indices.push_back(e.b);
    }
}

int vx_physics_convex_hull::getNumEdges() const
{
    // Two indices make an edge; without planes, 5 points give 2 edges and the last index is left
    // unused.
    return static_cast<int>(edge_indices.size() / 2);
}

void vx_physics_convex_hull::getEdge(int i, btVector3& a, btVector3& b) const
{
    a = getScaledPoint(static_cast<int>(edge_indices.at(2 * static_cast<std::uint32_t>(i))));
    b = getScaledPoint(static_cast<int>(edge_indices.at(2 * static_cast<std::uint32_t>(i) + 1)));
}
