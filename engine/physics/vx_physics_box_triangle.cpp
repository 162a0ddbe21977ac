#include "engine/physics/vx_physics_box_triangle.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

// A convex polygon being clipped: a quad or a triangle gains at most one corner a plane.
struct clip_polygon
{
    std::array<btVector3, 8> corners;
    int count = 0;

    void push(const btVector3& p)
    {
        if (count < static_cast<int>(corners.size()))
        {
            corners[static_cast<std::size_t>(count++)] = p;
        }
    }
};

// Keeps the part of `in` where normal . p <= offset.
void clip_below(const clip_polygon& in, const btVector3& normal, btScalar offset, clip_polygon& out)
{
    out.count = 0;
    if (in.count == 0)
    {
        return;
    }
    btVector3 a = in.corners[static_cast<std::size_t>(in.count - 1)];
    btScalar da = normal.dot(a) - offset;
    for (int i = 0; i < in.count; ++i)
    {
        const btVector3& b = in.corners[static_cast<std::size_t>(i)];
        const btScalar db = normal.dot(b) - offset;
        if ((da <= 0) != (db <= 0))
        {
            out.push(a + (b - a) * (da / (da - db)));
        }
        if (db <= 0)
        {
            out.push(b);
        }
        a = b;
        da = db;
    }
}

// The box axis k crossed with v.
btVector3 axis_cross(int k, const btVector3& v)
{
    switch (k)
    {
    case 0:
        return {0, -v.z(), v.y()};
    case 1:
        return {v.z(), 0, -v.x()};
    default:
        return {-v.y(), v.x(), 0};
    }
}

btScalar box_radius(const btVector3& core, const btVector3& axis)
{
    return std::fabs(axis.x()) * core.x() + std::fabs(axis.y()) * core.y() + std::fabs(axis.z()) * core.z();
}

// Separation of the box (radius r about the origin) and [lo, hi] along an axis, and which way
// the box lies from the triangle: +1 along the axis, -1 against it.
struct axis_gap
{
    btScalar separation;
    btScalar side;
};

axis_gap gap_along(btScalar r, btScalar lo, btScalar hi)
{
    const btScalar triangle_above = lo - r;
    const btScalar triangle_below = -r - hi;
    return triangle_above >= triangle_below ? axis_gap{triangle_above, -1} : axis_gap{triangle_below, 1};
}

// Closest points of segments p0 + s (p1 - p0) and q0 + t (q1 - q0).
void closest_on_segments(const btVector3& p0, const btVector3& p1, const btVector3& q0, const btVector3& q1,
                         btVector3& on_p, btVector3& on_q)
{
    const btVector3 d1 = p1 - p0;
    const btVector3 d2 = q1 - q0;
    const btVector3 r = p0 - q0;
    const btScalar a = d1.dot(d1);
    const btScalar e = d2.dot(d2);
    const btScalar f = d2.dot(r);
    const btScalar c = d1.dot(r);
    const btScalar b = d1.dot(d2);
    const btScalar denom = a * e - b * b;
    btScalar s = 0;
    if (denom > SIMD_EPSILON * a * e && a > 0)
    {
        s = std::clamp((b * f - c * e) / denom, btScalar(0), btScalar(1));
    }
    btScalar t = e > 0 ? (b * s + f) / e : 0;
    if (t < 0)
    {
        t = 0;
        s = a > 0 ? std::clamp(-c / a, btScalar(0), btScalar(1)) : 0;
    }
    else if (t > 1)
    {
        t = 1;
        s = a > 0 ? std::clamp((b - c) / a, btScalar(0), btScalar(1)) : 0;
    }
    on_p = p0 + d1 * s;
    on_q = q0 + d2 * t;
}

// Closest point of triangle abc to p.
btVector3 closest_on_triangle(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c)
{
    const btVector3 ab = b - a;
    const btVector3 ac = c - a;
    const btVector3 ap = p - a;
    const btScalar d1 = ab.dot(ap);
    const btScalar d2 = ac.dot(ap);
    if (d1 <= 0 && d2 <= 0)
    {
        return a;
    }
    const btVector3 bp = p - b;
    const btScalar d3 = ab.dot(bp);
    const btScalar d4 = ac.dot(bp);
    if (d3 >= 0 && d4 <= d3)
    {
        return b;
    }
    const btScalar vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
    {
        return a + ab * (d1 / (d1 - d3));
    }
    const btVector3 cp = p - c;
    const btScalar d5 = ab.dot(cp);
    const btScalar d6 = ac.dot(cp);
    if (d6 >= 0 && d5 <= d6)
    {
        return c;
    }
    const btScalar vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
    {
        return a + ac * (d2 / (d2 - d6));
    }
    const btScalar va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
    {
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    }
    const btScalar denom = 1 / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

// Closest points of the box core and the triangle when they are apart: over the box's corners
// against the triangle, the triangle's corners against the box, and edge against edge.
void closest_apart(const btVector3& core, const btVector3* triangle, btVector3& on_box,
                   btVector3& on_triangle)
{
    btScalar best = BT_LARGE_FLOAT;
    const auto take = [&](const btVector3& b, const btVector3& t)
    {
        const btScalar d = b.distance2(t);
        if (d < best)
        {
            best = d;
            on_box = b;
            on_triangle = t;
        }
    };
    for (int i = 0; i < 8; ++i)
    {
        const btVector3 corner((i & 1) != 0 ? core.x() : -core.x(), (i & 2) != 0 ? core.y() : -core.y(),
                               (i & 4) != 0 ? core.z() : -core.z());
        take(corner, closest_on_triangle(corner, triangle[0], triangle[1], triangle[2]));
    }
    for (int i = 0; i < 3; ++i)
    {
        btVector3 clamped = triangle[i];
        clamped.setMax(-core);
        clamped.setMin(core);
        take(clamped, triangle[i]);
    }
    for (int k = 0; k < 3; ++k)
    {
        const int a = (k + 1) % 3;
        const int b = (k + 2) % 3;
        for (int e = 0; e < 4; ++e)
        {
            btVector3 from(0, 0, 0);
            from[k] = -core[k];
            from[a] = (e & 1) != 0 ? core[a] : -core[a];
            from[b] = (e & 2) != 0 ? core[b] : -core[b];
            btVector3 to = from;
            to[k] = core[k];
            for (int j = 0; j < 3; ++j)
            {
                btVector3 on_edge(0, 0, 0);
                btVector3 on_side(0, 0, 0);
                closest_on_segments(from, to, triangle[j], triangle[(j + 1) % 3], on_edge, on_side);
                take(on_edge, on_side);
            }
        }
    }
}

// Up to four of the candidates: the deepest, the one farthest from it, and those spanning the
// largest area with the two on either side.
void keep_four(const std::array<vx_box_triangle_contact, 8>& candidates, int count,
               vx_box_triangle_contacts& out)
{
    if (count <= 4)
    {
        for (int i = 0; i < count; ++i)
        {
            out.points[static_cast<std::size_t>(i)] = candidates[static_cast<std::size_t>(i)];
        }
        out.count = count;
        return;
    }
    const auto point = [&](int i) -> const btVector3&
    { return candidates[static_cast<std::size_t>(i)].point_on_triangle; };
    int first = 0;
    for (int i = 1; i < count; ++i)
    {
        if (candidates[static_cast<std::size_t>(i)].distance <
            candidates[static_cast<std::size_t>(first)].distance)
        {
            first = i;
        }
    }
    int second = first == 0 ? 1 : 0;
    for (int i = 0; i < count; ++i)
    {
        if (i != first && point(i).distance2(point(first)) > point(second).distance2(point(first)))
        {
            second = i;
        }
    }
    const btVector3& normal = candidates[0].normal;
    const btVector3 span = point(second) - point(first);
    int most = -1;
    int least = -1;
    btScalar most_area = 0;
    btScalar least_area = 0;
    for (int i = 0; i < count; ++i)
    {
        const btScalar area = span.cross(point(i) - point(first)).dot(normal);
        if (area > most_area)
        {
            most_area = area;
            most = i;
        }
        if (area < least_area)
        {
            least_area = area;
            least = i;
        }
    }
    out.count = 0;
    for (const int i : {first, second, most, least})
    {
        if (i >= 0)
        {
            out.points[static_cast<std::size_t>(out.count++)] = candidates[static_cast<std::size_t>(i)];
        }
    }
}

struct edge_crossing
{
    btScalar gap = -std::numeric_limits<btScalar>::infinity();
    int index = -1;
    int axis = 0;
    btVector3 dir{0, 0, 0};
    // An axis separates them by more than the reach: no point.
    bool beyond_reach = false;
};

// The crossings of the box's axes with the triangle's edges: the one of the largest gap.
edge_crossing best_edge_crossing(const btVector3& core, const btVector3* triangle, const btVector3* edges,
                                 btScalar reach)
{
    edge_crossing best;
    for (int j = 0; j < 3; ++j)
    {
        const btVector3& edge = edges[j];
        for (int k = 0; k < 3; ++k)
        {
            btVector3 axis = axis_cross(k, edge);
            const btScalar length2 = axis.length2();
            if (length2 <= btScalar(1e-6) * edge.length2())
            {
                continue; // along the box axis: the faces cover it
            }
            axis /= std::sqrt(length2);
            const btScalar on_edge = axis.dot(triangle[j]);
            const btScalar opposite = axis.dot(triangle[(j + 2) % 3]);
            const axis_gap gap =
                gap_along(box_radius(core, axis), std::min(on_edge, opposite), std::max(on_edge, opposite));
            if (gap.separation > reach)
            {
                best.beyond_reach = true;
                return best;
            }
            if (gap.separation > best.gap)
            {
                best.gap = gap.separation;
                best.index = j;
                best.axis = k;
                best.dir = axis * gap.side;
            }
        }
    }
    return best;
}

// What the face clips read of the box and the triangle.
struct face_clip_terms
{
    const btVector3& core;
    const btVector3* triangle;
    const btVector3* edges;
    const btVector3& normal;
    btScalar margins;
    btScalar triangle_margin;
    btScalar max_distance;
};

// The box's face most against the triangle's normal (towards `dir`), clipped to the triangle's
// prism; the points within reach go to `candidates`, their count returned.
int clip_box_face_to_prism(const face_clip_terms& terms, const btVector3& dir,
                           std::array<vx_box_triangle_contact, 8>& candidates)
{
    const btVector3& core = terms.core;
    const btVector3* triangle = terms.triangle;
    const btVector3* edges = terms.edges;
    const btVector3& normal = terms.normal;
    const btVector3& v0 = triangle[0];
    const btScalar margins = terms.margins;
    const btScalar triangle_margin = terms.triangle_margin;
    const btScalar max_distance = terms.max_distance;
    int count = 0;
    const int k = dir.absolute().maxAxis();
    const int a = (k + 1) % 3;
    const int b = (k + 2) % 3;
    clip_polygon polygon;
    for (const auto& [sa, sb] : {std::pair{1, 1}, std::pair{-1, 1}, std::pair{-1, -1}, std::pair{1, -1}})
    {
        btVector3 corner(0, 0, 0);
        corner[k] = dir[k] > 0 ? -core[k] : core[k];
        corner[a] = sa * core[a];
        corner[b] = sb * core[b];
        polygon.push(corner);
    }
    clip_polygon other;
    for (int j = 0; j < 3; ++j)
    {
        btVector3 inward = normal.cross(edges[j]);
        if (inward.dot(triangle[(j + 2) % 3] - triangle[j]) < 0)
        {
            inward = -inward;
        }
        clip_below(polygon, -inward, -inward.dot(triangle[j]), other);
        polygon = other;
    }
    for (int i = 0; i < polygon.count; ++i)
    {
        const btVector3& p = polygon.corners[static_cast<std::size_t>(i)];
        const btScalar above = (p - v0).dot(dir);
        const btScalar distance = above - margins;
        if (distance <= max_distance)
        {
            candidates[static_cast<std::size_t>(count++)] = {dir, p - dir * (above - triangle_margin),
                                                             distance};
        }
    }
    return count;
}

// The triangle clipped to the box's face on `box_axis` towards `box_side`; the points within reach
// go to `candidates`, their count returned.
int clip_triangle_to_box_face(const face_clip_terms& terms, int box_axis, btScalar box_side,
                              std::array<vx_box_triangle_contact, 8>& candidates)
{
    const btVector3& core = terms.core;
    const btVector3* triangle = terms.triangle;
    const btScalar margins = terms.margins;
    const btScalar triangle_margin = terms.triangle_margin;
    const btScalar max_distance = terms.max_distance;
    int count = 0;
    const int k = box_axis;
    const int a = (k + 1) % 3;
    const int b = (k + 2) % 3;
    btVector3 dir(0, 0, 0);
    dir[k] = box_side;
    clip_polygon polygon;
    for (int i = 0; i < 3; ++i)
    {
        polygon.push(triangle[i]);
    }
    clip_polygon other;
    for (const int axis : {a, b})
    {
        for (const btScalar sign : {btScalar(1), btScalar(-1)})
        {
            btVector3 plane_normal(0, 0, 0);
            plane_normal[axis] = sign;
            clip_below(polygon, plane_normal, core[axis], other);
            polygon = other;
        }
    }
    for (int i = 0; i < polygon.count; ++i)
    {
        const btVector3& q = polygon.corners[static_cast<std::size_t>(i)];
        const btScalar distance = -q[k] * box_side - core[k] - margins;
        if (distance <= max_distance)
        {
            candidates[static_cast<std::size_t>(count++)] = {dir, q + dir * triangle_margin, distance};
        }
    }
    return count;
}

// No face point: apart, the nearest points of an edge or corner of each; else a box edge into the
// triangle edge of the best crossing (or a face contact whose clip came out empty). 1 when it gave
// `contact`, else 0.
int nearest_point_contact(const face_clip_terms& terms, const edge_crossing& crossing, btScalar gap,
                          const btVector3& apart_normal, const btVector3& apart_on_triangle,
                          vx_box_triangle_contact& contact)
{
    const btVector3& core = terms.core;
    const btVector3* triangle = terms.triangle;
    const btScalar margins = terms.margins;
    const btScalar triangle_margin = terms.triangle_margin;
    if (gap > 0 && apart_normal.length2() > 0)
    {
        // Apart, nearest between an edge or corner of each.
        contact = {apart_normal, apart_on_triangle + apart_normal * triangle_margin, gap - margins};
        return 1;
    }
    if (crossing.index >= 0)
    {
        // A box edge into a triangle edge (or a face contact whose clip came out empty).
        const int k = crossing.axis;
        btVector3 from(0, 0, 0);
        for (int i = 0; i < 3; ++i)
        {
            from[i] = crossing.dir[i] > 0 ? -core[i] : core[i];
        }
        from[k] = -core[k];
        btVector3 to = from;
        to[k] = core[k];
        btVector3 on_box(0, 0, 0);
        btVector3 on_triangle(0, 0, 0);
        closest_on_segments(from, to, triangle[crossing.index], triangle[(crossing.index + 1) % 3], on_box,
                            on_triangle);
        contact = {crossing.dir, on_triangle + crossing.dir * triangle_margin, gap - margins};
        return 1;
    }
    return 0;
}

} // namespace

vx_box_triangle_contacts vx_box_triangle_collide(const btVector3& core, btScalar box_margin,
                                                 const btVector3* triangle, btScalar triangle_margin,
                                                 btScalar max_distance)
{
    vx_box_triangle_contacts result;
    const btVector3& v0 = triangle[0];
    const btVector3& v1 = triangle[1];
    const btVector3& v2 = triangle[2];
    const btVector3 edges[3] = {v1 - v0, v2 - v1, v0 - v2};
    btVector3 normal = edges[0].cross(v2 - v0);
    const btScalar normal_length2 = normal.length2();
    if (!(normal_length2 > btScalar(1e-12) * edges[0].length2() * edges[2].length2()) || normal_length2 == 0)
    {
        return result;
    }
    normal /= std::sqrt(normal_length2);
    const btScalar margins = box_margin + triangle_margin;
    // Cores farther apart than this give no point.
    const btScalar reach = margins + max_distance;

    // The triangle's normal.
    const btScalar plane = normal.dot(v0);
    const btScalar face_gap = std::fabs(plane) - box_radius(core, normal);
    if (face_gap > reach)
    {
        return result;
    }
    const btVector3 face_dir = plane > 0 ? -normal : normal;

    // The box's faces.
    btScalar box_gap = -std::numeric_limits<btScalar>::infinity();
    int box_axis = 0;
    btScalar box_side = 1;
    for (int k = 0; k < 3; ++k)
    {
        const btScalar lo = std::min({v0[k], v1[k], v2[k]});
        const btScalar hi = std::max({v0[k], v1[k], v2[k]});
        const axis_gap gap = gap_along(core[k], lo, hi);
        if (gap.separation > reach)
        {
            return result;
        }
        if (gap.separation > box_gap)
        {
            box_gap = gap.separation;
            box_axis = k;
            box_side = gap.side;
        }
    }

    // The crossings of their edges.
    const edge_crossing crossing = best_edge_crossing(core, triangle, edges, reach);
    if (crossing.beyond_reach)
    {
        return result;
    }
    const btScalar edge_gap = crossing.gap;

    // Faces are preferred over a marginally better axis, so resting contacts keep their normal.
    constexpr btScalar relative = btScalar(0.98);
    constexpr btScalar absolute = btScalar(0.001);
    bool box_face = box_gap > relative * face_gap + absolute;
    btScalar best_face = box_face ? box_gap : face_gap;
    bool edge_first = crossing.index >= 0 && edge_gap > relative * best_face + absolute;
    btScalar gap = std::max({face_gap, box_gap, edge_gap});

    btVector3 apart_normal(0, 0, 0);
    btVector3 apart_on_triangle(0, 0, 0);
    std::array<vx_box_triangle_contact, 8> candidates;
    int count = 0;
    // The points of a face against a face: the incident one clipped to the reference one's sides.
    const face_clip_terms terms{core, triangle, edges, normal, margins, triangle_margin, max_distance};
    const auto clip_faces = [&]
    {
        count = 0;
        if (!edge_first && !box_face)
        {
            count = clip_box_face_to_prism(terms, face_dir, candidates);
        }
        else if (!edge_first)
        {
            count = clip_triangle_to_box_face(terms, box_axis, box_side, candidates);
        }
    };

    // Overlapping, the best axis's gap is the cores' distance. Apart, it is when a face point
    // found on the best face lies at that gap: nothing of the other is nearer.
    bool exact = gap <= 0;
    if (!edge_first)
    {
        clip_faces();
        const btScalar face_distance = (box_face ? box_gap : face_gap) - margins;
        for (int i = 0; i < count && !exact; ++i)
        {
            exact = candidates[static_cast<std::size_t>(i)].distance <= face_distance + btScalar(1e-9);
        }
    }
    if (!exact)
    {
        // Apart: the separating axes only bound the distance. The closest points give it, and
        // the face their direction is (if any) gives the points.
        btVector3 on_box(0, 0, 0);
        btVector3 on_triangle(0, 0, 0);
        closest_apart(core, triangle, on_box, on_triangle);
        const btVector3 between = on_box - on_triangle;
        const btScalar length = between.length();
        if (length - margins > max_distance)
        {
            return result;
        }
        if (length > SIMD_EPSILON)
        {
            gap = length;
            apart_normal = between / length;
            apart_on_triangle = on_triangle;
            constexpr btScalar along = btScalar(0.9998); // within about 1.1 degrees
            box_face = false;
            edge_first = true;
            if (apart_normal.dot(face_dir) > along)
            {
                edge_first = false;
            }
            else
            {
                const int k = apart_normal.absolute().maxAxis();
                if (std::fabs(apart_normal[k]) > along)
                {
                    box_face = true;
                    box_axis = k;
                    box_side = apart_normal[k] > 0 ? 1 : -1;
                    edge_first = false;
                }
            }
        }
        count = 0;
        if (!edge_first)
        {
            clip_faces();
        }
    }
    if (count == 0 && gap - margins <= max_distance)
    {
        count = nearest_point_contact(terms, crossing, gap, apart_normal, apart_on_triangle, candidates[0]);
    }
    keep_four(candidates, count, result);
    return result;
}
