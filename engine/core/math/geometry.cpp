/*
 * Builds boxes, planes, rays and spheres, and tests them and oriented boxes and triangles against
 * segments, rays, points or each other. Differences between positions are taken in double
 * precision before anything is narrowed to float, so small offsets survive far from the origin.
 * The oriented box moves a segment or point into its own space first; for a segment it then runs
 * the axis-aligned test, which goes on to the face test when the start is not inside. Functions
 * that fill a hit report success through their return value, and the hit describes a contact only
 * when that is true. No state is kept between calls.
 */
#include "engine/core/math/geometry.h"
#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"

#include <cmath>
#include <limits>

namespace
{

constexpr float largest_float = std::numeric_limits<float>::max();

vx_vec3d widen(const vx_vec3& v)
{
    return vx_vec3d_from_vec3(v);
}
vx_vec3 narrow(const vx_vec3d& v)
{
    return vx_vec3_from_vec3d(v);
}

// Squared length in single precision of a double-precision difference.
float length_squared_f(const vx_vec3d& d)
{
    // The caller must subtract in double first: near 100,000,000 neighbouring floats are 8 apart,
    // so narrowing two positions before subtracting would lose any smaller offset.
    return narrow(d).length_squared();
}

} // namespace

// ---------------------------------------------------------------------------
// Boxes
// ---------------------------------------------------------------------------
vx_aabbd vx_aabbd_transform(const vx_mat4d& m, const vx_aabbd& box)
{
    vx_aabbd out;
    vx_aabbd_transform_into(out, m, box);
    return out;
}

// The output must not be the same object as the input box: it is written after the first corner,
// while later corners are still read from the box.
void vx_aabbd_transform_into(vx_aabbd& out, const vx_mat4d& m, const vx_aabbd& box)
{
    for (int i = 0; i < 8; ++i)
    {
        // Bits 0, 1 and 2 of i choose the max side on x, y and z, so i = 5 gives max x, min y, max
        // z.
        const vx_vec3d corner((i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y,
                              (i & 4) ? box.max.z : box.min.z);
        const vx_vec3d p = vx_mat4d_transform_point(m, corner);
        if (i == 0)
        {
            // The first corner seeds both ends, since old contents of the output would otherwise
            // widen the result.
            out.min = p;
            out.max = p;
        }
        else
        {
            out.min = vx_vec3d_min(out.min, p);
            out.max = vx_vec3d_max(out.max, p);
        }
    }
}

bool vx_aabbd_outside_plane(const vx_aabbd& box, const vx_plane& plane)
{
    const vx_vec3& n = plane.normal;
    // Picks the corner farthest along the normal; if even that one is behind, the whole box is.
    // With normal (0, 1, 0), distance 5 and a box from y = 1 to y = 4, the test is 5 > 4, so it is
    // outside. A zero component adds nothing to the dot product, so either side serves there.
    const vx_vec3d corner(n.x > 0.0f ? box.max.x : box.min.x, n.y > 0.0f ? box.max.y : box.min.y,
                          n.z > 0.0f ? box.max.z : box.min.z);
    return plane.distance > widen(n).dot(corner);
}

bool vx_aabbd::intersect_segment(const vx_aabbd& segment, vx_ray_hit& hit) const
{
    const vx_vec3d& start = segment.min;
    const vx_vec3d& end = segment.max;
    for (int a = 0; a < 3; ++a)
    {
        // Both ends beyond the same side of one axis rule out any crossing, which settles many
        // misses without a division.
        if ((start[a] < min[a] && end[a] < min[a]) || (start[a] > max[a] && end[a] > max[a]))
        {
            return false;
        }
    }
    bool inside = true;
    for (int a = 0; a < 3; ++a)
    {
        // Strict comparisons: a start exactly on the surface is not inside and goes on to the face
        // test.
        inside = inside && min[a] < start[a] && start[a] < max[a];
    }
    if (inside)
    {
        // No face is crossed when the start is inside, so the hit gets the start itself and a
        // fixed upward normal.
        hit.point = start;
        hit.normal = vx_vec3(0.0f, 1.0f, 0.0f);
        hit.distance = 0.0f;
        return true;
    }
    return intersect_segment_faces(segment, hit);
}

bool vx_aabbd::intersect_segment_faces(const vx_aabbd& segment, vx_ray_hit& hit) const
{
    const vx_vec3d& start = segment.min;
    const vx_vec3d& end = segment.max;
    const vx_vec3d delta = end - start;
    hit.distance = largest_float;
    bool found = false;
    // Faces in the order min x, max x, min y, max y, min z, max z.
    for (int face = 0; face < 6; ++face)
    {
        const int axis = face / 2;
        const bool is_max = (face & 1) != 0;
        const double plane = is_max ? max[axis] : min[axis];
        // The product is negative only when the ends lie strictly on opposite sides of the face
        // plane, which also means the division below never has a zero divisor. For a plane at 2
        // and a segment from 0 to 5 it is 3 * -2 = -6, and t becomes 2 / 5 = 0.4.
        if (!((end[axis] - plane) * (start[axis] - plane) < 0.0))
        {
            continue;
        }
        const double t = (plane - start[axis]) / delta[axis];
        const vx_vec3d point = start + delta * t;
        // The two axes that span the face: for axis 1 these are 2 and 0.
        const int u = (axis + 1) % 3;
        const int v = (axis + 2) % 3;
        if (!(min[u] < point[u] && point[u] < max[u] && min[v] < point[v] && point[v] < max[v]))
        {
            continue;
        }
        const float dist = length_squared_f(point - start);
        // Keeps the nearest crossing; on a tie the face tested first stays.
        if (dist < hit.distance)
        {
            vx_vec3 normal;
            normal[axis] = is_max ? 1.0f : -1.0f;
            hit.point = point;
            hit.normal = normal;
            hit.distance = dist;
            found = true;
        }
    }
    return found;
}

// ---------------------------------------------------------------------------
// Oriented boxes
// ---------------------------------------------------------------------------
bool vx_obb::overlaps(const vx_obb& other) const
{
    // Separating-axis test on 15 axes: three face axes of each box and the nine cross products of
    // their edges. One axis with a gap proves the boxes apart, so each loop can return early.
    const vx_vec3 t = narrow(other.transform.translation() - transform.translation());
    const vx_vec3 a[3] = {narrow(transform.column3(0)), narrow(transform.column3(1)),
                          narrow(transform.column3(2))};
    const vx_vec3 b[3] = {narrow(other.transform.column3(0)), narrow(other.transform.column3(1)),
                          narrow(other.transform.column3(2))};
    // The max corner serves as the half extents, which holds only while the local bounds are
    // symmetric about the origin.
    const vx_vec3 ha = narrow(bounds.max);
    const vx_vec3 hb = narrow(other.bounds.max);

    auto separates = [&](const vx_vec3& axis)
    {
        float reach = 0.0f;
        for (int i = 0; i < 3; ++i)
        {
            reach += std::fabs(ha[i] * a[i].dot(axis));
        }
        for (int j = 0; j < 3; ++j)
        {
            reach += std::fabs(hb[j] * b[j].dot(axis));
        }
        // Two aligned cubes with half extent 1 and centres 3 apart give 3 > 2, so they are
        // separate. Both sides scale with the axis length, so axes need no normalising, and a zero
        // axis from parallel edges gives 0 > 0 and separates nothing.
        return std::fabs(t.dot(axis)) > reach;
    };

    for (const vx_vec3& axis : a)
    {
        if (separates(axis))
        {
            return false;
        }
    }
    for (const vx_vec3& axis : b)
    {
        if (separates(axis))
        {
            return false;
        }
    }
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
        {
            if (separates(vx_vec3_cross(a[i], b[j])))
            {
                return false;
            }
        }
    }
    return true;
}

bool vx_obb::intersect_segment(const vx_aabbd& segment, vx_ray_hit& hit) const
{
    // This is a segment carried in a box record, so its min may exceed its max and must not be
    // sorted.
    const vx_aabbd local(vx_mat4d_inverse_transform_point(transform, segment.min),
                         vx_mat4d_inverse_transform_point(transform, segment.max));
    if (!bounds.intersect_segment(local, hit))
    {
        return false;
    }
    // The point takes the full transform and the normal only its direction part. The normal is not
    // normalised again, so a scale in the transform would show in its length.
    hit.point = transform.transform_point(hit.point);
    hit.normal = narrow(transform.transform_direction(widen(hit.normal)));
    return true;
}

bool vx_obb::contains_point(const vx_vec3d& p) const
{
    const vx_vec3d local = vx_mat4d_inverse_transform_point(transform, p);
    for (int a = 0; a < 3; ++a)
    {
        // Written as a negated range check so that a NaN coordinate counts as not contained.
        if (!(bounds.min[a] <= local[a] && local[a] <= bounds.max[a]))
        {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Planes and rays
// ---------------------------------------------------------------------------
vx_plane vx_plane_from_point_normal(const vx_vec3d& p, const vx_vec3& n)
{
    // The normal is used as given, and the distance scales with its length: normal (0, 2, 0)
    // through a point at y = 3 gives 6.
    return {widen(n).dot(p), n};
}

vx_plane vx_plane_from_points(const vx_vec3d& a, const vx_vec3d& b, const vx_vec3d& c)
{
    vx_vec3 normal = narrow(vx_vec3d_cross(b - a, c - a));
    normal.normalise();
    // The distance is taken from the normalised, narrowed normal, so that it matches the normal
    // stored beside it. Swapping b and c flips the plane.
    return {widen(normal).dot(a), normal};
}

vx_ray vx_ray_from_segment(const vx_aabbd& segment)
{
    // The segment length is dropped here, so a hit found along this ray may lie beyond the segment
    // end.
    vx_vec3 direction = narrow(segment.max - segment.min);
    direction.normalise();
    return {segment.min, direction};
}

bool vx_ray::intersect_plane(const vx_plane& plane, vx_vec3d& point) const
{
    const float k = direction.dot(plane.normal);
    if (std::fabs(k) <= 1.1920929e-7f)
    {
        return false;
    }
    const float along = static_cast<float>(widen(plane.normal).dot(origin));
    // Solves normal . (origin + t * direction) = distance. From y = 10 straight down onto the
    // plane y = 0, k is -1 and t is (0 - 10) / -1 = 10.
    const double t = (plane.distance - static_cast<double>(along)) / static_cast<double>(k);
    point = origin + widen(direction) * t;
    return true;
}

// ---------------------------------------------------------------------------
// Spheres
// ---------------------------------------------------------------------------
vx_sphere vx_sphere_enclosing_points(std::span<const vx_vec3d, 8> points)
{
    auto dist2 = [](const vx_vec3d& p, const vx_vec3d& q) { return length_squared_f(p - q); };

    // The first guess takes the point farthest from point 0, then the point farthest from that
    // one, and uses the pair as a diameter.
    int p_index = 1;
    for (int i = 2; i < 8; ++i)
    {
        if (dist2(points[i], points[0]) > dist2(points[p_index], points[0]))
        {
            p_index = i;
        }
    }
    const vx_vec3d& p = points[p_index];
    int q_index = 0;
    for (int i = 1; i < 8; ++i)
    {
        if (dist2(points[i], p) > dist2(points[q_index], p))
        {
            q_index = i;
        }
    }
    const vx_vec3d& q = points[q_index];

    vx_vec3d centre = (p + q) * 0.5;
    double radius = p.distance(q) * 0.5;

    // Each growth step moves the far side out by at least the 1.001 margin; the cap only guards
    // against pathological input.
    for (int growth = 0; growth < 1024;)
    {
        bool grown = false;
        for (int i = 0; i < 8; ++i)
        {
            const vx_vec3d& z = points[i];
            const float r = static_cast<float>(radius);
            // The margin applies to the squared radius, about 0.05 percent of the radius itself,
            // so rounding after a growth step does not trigger another one.
            if (r * r * 1.001f < dist2(z, centre))
            {
                vx_vec3d u = centre - z;
                u.normalise();
                // f is the old sphere's side opposite z, and the new diameter runs from f to z.
                // With centre 0, radius 1 and z at 3, f is -1, giving centre 1 and radius 2.
                const vx_vec3d f = centre + u * radius;
                centre = (f + z) * 0.5;
                radius = f.distance(z) * 0.5;
                grown = true;
                ++growth;
                // The centre and radius have changed, so the scan restarts from the first point.
                break;
            }
        }
        if (!grown)
        {
            break;
        }
    }
    return {centre, static_cast<float>(radius)};
}

bool vx_ray_intersect_sphere(const vx_ray& ray, const vx_sphere& sphere, vx_ray_hit& hit)
{
    const vx_vec3d d = widen(ray.direction);
    const vx_vec3d oc = ray.origin - sphere.centre;
    const double a = d.dot(d);
    if (!(a > 0.0))
    {
        return false; // a ray without a direction meets nothing
    }
    const double r = sphere.radius;
    const double b = 2.0 * d.dot(oc);
    const double k = oc.dot(oc) - r * r;
    const double disc = b * b - 4.0 * a * k;
    // A negative discriminant means that the line misses the sphere altogether.
    if (disc < 0.0)
    {
        return false;
    }
    const double root = std::sqrt(disc);
    const double q = b < 0.0 ? (-b - root) / 2.0 : (root - b) / 2.0;
    double t0 = 0.0;
    double t1 = 0.0;
    // q is 0 only for b = 0 and D = 0, that is k = 0: a double root at 0.
    if (q != 0.0)
    {
        t0 = q / a;
        t1 = k / q;
        if (t0 > t1)
        {
            const double s = t0;
            t0 = t1;
            t1 = s;
        }
    }
    if (t1 < 0.0)
    {
        return false;
    }
    // A negative nearer root means that the origin is inside, so the exit point is used. For
    // radius 1 and a unit direction, starting 5 before the centre gives roots 4 and 6 and picks 4;
    // starting at the centre gives -1 and 1 and picks 1.
    const double t = t0 < 0.0 ? t1 : t0;
    hit.point = ray.origin + d * t;
    vx_vec3 normal = narrow(hit.point - sphere.centre);
    normal.normalise();
    hit.normal = normal;
    hit.distance = static_cast<float>(t);
    return true;
}

// ---------------------------------------------------------------------------
// Triangles
// ---------------------------------------------------------------------------
bool vx_ray_intersect_triangle(const vx_ray& ray, const vx_triangle& triangle, vx_ray_hit& hit)
{
    const vx_vec3d& pa = triangle.v[0].position;
    const vx_vec3d& pb = triangle.v[1].position;
    const vx_vec3d& pc = triangle.v[2].position;
    const vx_vec3d d = widen(ray.direction);
    const vx_vec3d e1 = pb - pa;
    const vx_vec3d e2 = pc - pa;
    const vx_vec3d tv = ray.origin - pa;

    const vx_vec3d p = vx_vec3d_cross(d, e1);
    const float det = static_cast<float>(p.dot(e2));
    // The determinant equals direction . (e1 x e2), so triangles facing the other way, edge-on or
    // degenerate ones stop here, as does NaN.
    if (!(det >= 1e-7f))
    {
        return false;
    }
    const float inv = 1.0f / det;
    const float wc = static_cast<float>(tv.dot(p)) * inv;
    if (wc < 0.0f || wc > 1.0f)
    {
        return false;
    }
    const vx_vec3d q = vx_vec3d_cross(tv, e2);
    const float wb = static_cast<float>(d.dot(q)) * inv;
    // wc is already known to be at least 0, so the sum check also bounds wb by 1.
    if (wb < 0.0f || wb + wc > 1.0f)
    {
        return false;
    }
    const float t = static_cast<float>(e1.dot(q)) * inv;
    if (t < 0.0f)
    {
        return false;
    }
    const float wa = 1.0f - wb - wc;
    hit.point = pa * static_cast<double>(wa) + pb * static_cast<double>(wb) + pc * static_cast<double>(wc);
    // The vertex normals are blended by the same weights and not normalised, so the result can be
    // shorter than 1.
    hit.normal = triangle.v[0].normal * wa + triangle.v[1].normal * wb + triangle.v[2].normal * wc;
    hit.distance = t;
    return true;
}
