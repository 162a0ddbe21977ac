/*
 * Turns a piece, given as an inclusive voxel box plus optional cut planes, into half-spaces and
 * then into a convex hull. convex_piece_hull_planes expresses the planes about the box centre, so
 * everything derived from them is relative to convex_piece_centre.
 * convex_hull_vertices_from_planes intersects plane triples and filters the results, and
 * convex_hull_from_planes flattens the surviving points into a new hull. Plane normals must be
 * unit length throughout, because distances are used directly as lengths along them.
 */
#include "vehicle/geometry/c_vehicle_convex_piece.h"
#include "engine/core/math/vx_vec.h"

#include "engine/core/vx_array.h"
#include "engine/physics/vx_physics_convex_hull.h"

#include <cmath>

namespace
{
// Compared with the absolute cosine between two unit normals, so planes within about 8 degrees of
// parallel or opposite are not intersected.
constexpr float parallel_limit = 0.99f;
constexpr float direction_epsilon = 1.1920929e-7f;
constexpr float outside_tolerance = 1e-5f;
// A squared length: points closer than about 3.2 mm count as one vertex.
constexpr float duplicate_distance_squared = 1e-5f;

vx_vec3d to_double(const vx_vec3& v)
{
    return {static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z)};
}

double dot(const vx_vec3& a, const vx_vec3d& b)
{
    return static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y + static_cast<double>(a.z) * b.z;
}

bool seed_keeps_surface(std::int32_t kind)
{
    return (kind >= 6 && kind <= 9) || (kind >= 12 && kind <= 15) || (kind >= 18 && kind <= 25) ||
           (kind >= 28 && kind <= 31);
}

// Voxel v is centred on v * 0.25 m and reaches 0.125 m either way. For min 0 and max 1 on an axis,
// low is -0.125 and high is 0.375, giving centre 0.125 and half 0.25.
void box_of(const c_vehicle_convex_piece& piece, vx_vec3& centre, vx_vec3& half)
{
    const vx_vec3 low(static_cast<float>(piece.min.x) * 0.25f - 0.125f,
                      static_cast<float>(piece.min.y) * 0.25f - 0.125f,
                      static_cast<float>(piece.min.z) * 0.25f - 0.125f);
    const vx_vec3 high(static_cast<float>(piece.max.x) * 0.25f + 0.125f,
                       static_cast<float>(piece.max.y) * 0.25f + 0.125f,
                       static_cast<float>(piece.max.z) * 0.25f + 0.125f);
    centre = vx_vec3((low.x + high.x) / 2.0f, (low.y + high.y) / 2.0f, (low.z + high.z) / 2.0f);
    half = vx_vec3(centre.x - low.x, centre.y - low.y, centre.z - low.z);
}
} // namespace

c_vehicle_convex_piece::c_vehicle_convex_piece() = default;
c_vehicle_convex_piece::~c_vehicle_convex_piece() = default;
// Declaring the moves leaves the type without copy operations, in line with the single owner of
// the hull.
c_vehicle_convex_piece::c_vehicle_convex_piece(c_vehicle_convex_piece&& other) noexcept = default;
c_vehicle_convex_piece& c_vehicle_convex_piece::operator=(c_vehicle_convex_piece&& other) noexcept = default;

vx_vec3 convex_piece_centre(const c_vehicle_convex_piece& piece)
{
    vx_vec3 centre;
    vx_vec3 half;
    box_of(piece, centre, half);
    return centre;
}

vx_ring_array<c_vehicle_hull_plane> convex_piece_hull_planes(const c_vehicle_convex_piece& piece,
                                                             std::int32_t seed_kind)
{
    vx_vec3 centre;
    vx_vec3 half;
    box_of(piece, centre, half);

    vx_ring_array<c_vehicle_hull_plane> out;
    out.set_capacity(6 + piece.planes.size());
    for (int axis = 0; axis < 3; ++axis)
    {
        // Both faces of an axis share one offset because the planes are taken about the centre. A
        // single voxel has half 0.125, so its faces lie 0.083 m out.
        const double offset = static_cast<double>(half[axis] - vehicle_hull_margin);
        vx_vec3 n;
        n[axis] = -1.0f;
        out.push_back(c_vehicle_hull_plane{offset, n});
        n[axis] = 1.0f;
        out.push_back(c_vehicle_hull_plane{offset, n});
    }

    // One choice for the whole piece: the seed kind decides for all its cut planes, while the box
    // faces above are moved in regardless.
    const float moved = seed_keeps_surface(seed_kind) ? 0.0f : 1.0f;
    for (const c_vehicle_shape_plane& plane : piece.planes)
    {
        vx_vec3 u = plane.normal.to_vec3();
        // The normal has to be unit length before the margin is applied, otherwise the inward
        // shift would not be 0.042 m.
        u.normalise();
        const vx_vec3 p = plane.point.to_vec3();
        vx_vec3 q;
        for (int axis = 0; axis < 3; ++axis)
        {
            // Plane points count voxel corners, so 0 and 1 map to -0.125 and 0.125 m, the two
            // faces of voxel 0 in box_of. Subtracting the centre puts the point in the frame of
            // the box planes, and stepping back along the normal lowers the offset by the margin.
            q[axis] = (p[axis] - 0.5f) * 0.25f - centre[axis] - u[axis] * vehicle_hull_margin * moved;
        }
        out.push_back(c_vehicle_hull_plane{dot(u, to_double(q)), u});
    }
    return out;
}

// Tries each unordered triple once, so the cost grows with the cube of the plane count, and fewer
// than three planes give no vertices. Filtering comes afterwards: first points outside a plane,
// then repeats.
vx_ring_array<vx_vec3d> convex_hull_vertices_from_planes(const vx_ring_array<c_vehicle_hull_plane>& planes)
{
    vx_ring_array<vx_vec3d> vertices;
    const std::uint32_t n = planes.size();
    for (std::uint32_t i = 0; i < n; ++i)
    {
        const c_vehicle_hull_plane& pi = planes.at(i);
        for (std::uint32_t j = i + 1; j < n; ++j)
        {
            const c_vehicle_hull_plane& pj = planes.at(j);
            // Written as a negated less-than so that a NaN cosine is skipped as well.
            if (!(std::fabs(pi.normal.dot(pj.normal)) < parallel_limit))
            {
                continue;
            }
            for (std::uint32_t k = j + 1; k < n; ++k)
            {
                const c_vehicle_hull_plane& pk = planes.at(k);
                if (!(std::fabs(pj.normal.dot(pk.normal)) < parallel_limit) ||
                    !(std::fabs(pi.normal.dot(pk.normal)) < parallel_limit))
                {
                    continue;
                }
                // u runs along the line shared by planes i and j; w lies in plane i at right
                // angles to that line. Starting from p0, the point of plane i nearest the origin,
                // a step along w reaches plane j without leaving i, and a step along u reaches
                // plane k without leaving either. With normals -x, -y, -z and distances of 0.083,
                // the steps give (-0.083, 0, 0), (-0.083, -0.083, 0), then (-0.083, -0.083,
                // -0.083).
                vx_vec3 u = vx_vec3_cross(pi.normal, pj.normal);
                u.normalise();
                vx_vec3 w = vx_vec3_cross(u, pi.normal);
                w.normalise();
                const vx_vec3d p0 = vx_vec3d_scale(to_double(pi.normal), pi.distance);
                const float a = pj.normal.dot(w);
                if (!(std::fabs(a) > direction_epsilon))
                {
                    continue;
                }
                const double t1 =
                    (pj.distance - static_cast<double>(static_cast<float>(dot(pj.normal, p0)))) /
                    static_cast<double>(a);
                const vx_vec3d p1 = vx_vec3d_add(p0, vx_vec3d_scale(to_double(w), t1));
                // Close to zero when plane k runs along the shared line, as with three sides of a
                // prism. The pairwise tests let that case through, so it must be caught before the
                // division.
                const float b = pk.normal.dot(u);
                if (!(std::fabs(b) > direction_epsilon))
                {
                    continue;
                }
                const double t2 =
                    (pk.distance - static_cast<double>(static_cast<float>(dot(pk.normal, p1)))) /
                    static_cast<double>(b);
                const vx_vec3d vertex = vx_vec3d_add(p1, vx_vec3d_scale(to_double(u), t2));
                if (std::isfinite(vertex.x) && std::isfinite(vertex.y) && std::isfinite(vertex.z))
                {
                    vertices.push_back(vertex);
                }
            }
        }
    }

    vx_ring_array<vx_vec3d> inside;
    for (const vx_vec3d& v : vertices)
    {
        bool outside = false;
        for (const c_vehicle_hull_plane& plane : planes)
        {
            // A vertex meets its own three planes only to within rounding, so without the
            // tolerance true corners could be dropped.
            if (dot(plane.normal, v) > plane.distance + static_cast<double>(outside_tolerance))
            {
                outside = true;
                break;
            }
        }
        if (!outside)
        {
            inside.push_back(v);
        }
    }

    // A corner where four planes meet can be found by up to four triples. The first copy found is
    // kept, so the output order follows the plane order.
    vx_ring_array<vx_vec3d> unique;
    for (const vx_vec3d& v : inside)
    {
        bool duplicate = false;
        for (const vx_vec3d& kept : unique)
        {
            if (static_cast<float>(vx_vec3d_distance_squared(kept, v)) < duplicate_distance_squared)
            {
                duplicate = true;
                break;
            }
        }
        if (!duplicate)
        {
            unique.push_back(v);
        }
    }
    return unique;
}

void convex_hull_from_planes(const vx_ring_array<c_vehicle_hull_plane>& planes,
                             vx_owned_ptr<c_vehicle_convex_hull>& hull)
{
    const vx_ring_array<vx_vec3d> vertices = convex_hull_vertices_from_planes(planes);
    // A solid needs at least four corners.
    if (vertices.size() < 4)
    {
        return;
    }
    vx_array<double> points;
    points.set_count(3 * vertices.size());
    for (std::uint32_t i = 0; i < vertices.size(); ++i)
    {
        points.at(3 * i) = vertices.at(i).x;
        points.at(3 * i + 1) = vertices.at(i).y;
        points.at(3 * i + 2) = vertices.at(i).z;
    }
    auto made = vx_make_owned<c_vehicle_convex_hull>(points.data(), vertices.size(), &planes);
    // Done before the hull is handed over, so the caller's pointer never holds one without its
    // features prepared.
    made->initializePolyhedralFeatures(0);
    hull = std::move(made);
}
