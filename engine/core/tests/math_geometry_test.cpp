/*
 * Checks the box, oriented box, plane, ray, sphere and triangle queries against cases worked out
 * by hand. Most tests walk a table of named cases and run one query per row. Queries that report a
 * hit write into a result the caller supplies, so that result is filled with marker values first,
 * and a miss is checked by finding markers still in place. Boundary cases such as touching faces,
 * grazing rays and parallel lines have rows of their own, because the queries treat them
 * differently. Distances need care: the box queries give the squared distance from the start, the
 * sphere and triangle queries the plain one.
 */
#include "engine/core/math/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace
{

// Shared by the segment and plane tests. With corners at 0 and 1, a hit on a face has a coordinate
// of exactly 0 or 1.
const vx_aabbd unit_box({0.0, 0.0, 0.0}, {1.0, 1.0, 1.0});

// A hit result filled with 9, a value no expected hit in these tests contains, so a query that
// writes on a miss shows up.
vx_ray_hit untouched_hit()
{
    vx_ray_hit h;
    h.point = {9.0, 9.0, 9.0};
    h.normal = {9.0f, 9.0f, 9.0f};
    h.distance = 9.0f;
    return h;
}

// Compares component by component with an absolute tolerance. The default is tight because
// positions are doubles; callers pass 1e-6 where a float direction went into the result.
void expect_vec3d_near(const vx_vec3d& a, const vx_vec3d& b, double tol = 1e-9)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

void expect_vec3_near(const vx_vec3& a, const vx_vec3& b, float tol = 1e-6f)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(MathGeometry, Defaults)
{
    EXPECT_EQ(vx_aabbd().min, vx_vec3d());
    EXPECT_EQ(vx_aabbd().max, vx_vec3d());
    EXPECT_EQ(vx_plane().distance, 0.0);
    EXPECT_EQ(vx_plane().normal, vx_vec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(vx_ray().direction, vx_vec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(vx_obb().transform, vx_mat4d());
    const vx_triangle t;
    // All three vertices start at the origin, so a default triangle has no area.
    for (const vx_triangle_vertex& v : t.v)
    {
        EXPECT_EQ(v.position, vx_vec3d());
        EXPECT_EQ(v.normal, vx_vec3(0.0f, 0.0f, -1.0f));
    }
}

TEST(MathGeometry, SegmentAgainstBox)
{
    struct seg_case
    {
        std::string name;
        vx_vec3d start, end;
        bool hits;
        vx_vec3d point;
        vx_vec3 normal;
        float distance;
    };
    // Distances are squared: from x = -2 to the face at x = 0 gives 2^2 = 4. A start inside
    // reports itself with distance 0 and the normal +y, whatever the direction. Merely touching is
    // no hit: a segment that ends on a face, runs within a face plane or passes exactly through an
    // edge misses.
    const std::vector<seg_case> cases = {
        {"through min x", {-2, 0.5, 0.5}, {2, 0.5, 0.5}, true, {0, 0.5, 0.5}, {-1, 0, 0}, 4.0f},
        {"through max x", {2, 0.5, 0.5}, {-2, 0.5, 0.5}, true, {1, 0.5, 0.5}, {1, 0, 0}, 1.0f},
        {"down through max y", {0.5, 3, 0.25}, {0.5, -3, 0.25}, true, {0.5, 1, 0.25}, {0, 1, 0}, 4.0f},
        {"up through min z", {0.5, 0.5, -1}, {0.5, 0.5, 0.5}, true, {0.5, 0.5, 0}, {0, 0, -1}, 1.0f},
        {"start inside", {0.5, 0.5, 0.5}, {5, 5, 5}, true, {0.5, 0.5, 0.5}, {0, 1, 0}, 0.0f},
        {"above the box", {-2, 1.5, 0.5}, {2, 1.5, 0.5}, false, {}, {}, 0.0f},
        {"both ends below min", {-2, 0.5, 0.5}, {-1, 0.5, 0.5}, false, {}, {}, 0.0f},
        {"through edges", {0.5, -1, -1}, {0.5, 1, 1}, false, {}, {}, 0.0f},
        {"ends on a face", {-1, 0.5, 0.5}, {0, 0.5, 0.5}, false, {}, {}, 0.0f},
        {"along a face plane", {-1, 0.0, 0.5}, {2, 0.0, 0.5}, false, {}, {}, 0.0f},
        {"start on a face, leaving", {0, 0.5, 0.5}, {-1, 0.5, 0.5}, false, {}, {}, 0.0f},
        {"start on a face, crossing", {0, 0.5, 0.5}, {2, 0.5, 0.5}, true, {1, 0.5, 0.5}, {1, 0, 0}, 1.0f},
    };
    for (const seg_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Made afresh for each row, so a hit from the row before cannot pass for a result of this
        // one.
        vx_ray_hit hit = untouched_hit();
        EXPECT_EQ(unit_box.intersect_segment({c.start, c.end}, hit), c.hits);
        if (c.hits)
        {
            expect_vec3d_near(hit.point, c.point);
            EXPECT_EQ(hit.normal, c.normal);
            EXPECT_FLOAT_EQ(hit.distance, c.distance);
        }
        else
        {
            // Only the point is checked after a miss, because the face test underneath may already
            // have overwritten the distance.
            EXPECT_EQ(hit.point, vx_vec3d(9.0, 9.0, 9.0));
        }
    }
}

TEST(MathGeometry, FaceTestWritesInitialDistanceOnMiss)
{
    // A caller has to go by the return value, since the distance changes even when nothing is hit.
    vx_ray_hit hit = untouched_hit();
    EXPECT_FALSE(unit_box.intersect_segment_faces({{-2, 1.5, 0.5}, {2, 1.5, 0.5}}, hit));
    EXPECT_EQ(hit.distance, std::numeric_limits<float>::max());
    EXPECT_EQ(hit.point, vx_vec3d(9.0, 9.0, 9.0));

    // The face test alone does not special-case a start inside: it finds the exit face.
    EXPECT_TRUE(unit_box.intersect_segment_faces({{0.5, 0.5, 0.5}, {0.5, 0.5, 3.0}}, hit));
    expect_vec3d_near(hit.point, {0.5, 0.5, 1.0});
    EXPECT_EQ(hit.normal, vx_vec3(0.0f, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(hit.distance, 0.25f);
}

TEST(MathGeometry, BoxOutsidePlane)
{
    struct plane_case
    {
        std::string name;
        vx_plane plane;
        bool outside;
    };
    // The box is outside when even its farthest corner along the normal falls short of the plane's
    // distance. For the diagonal normal that corner is (1, 1, 1), reaching 3 * 0.57735 = 1.732:
    // short of 2, so outside, while a plane through the corner itself counts as touching.
    const std::vector<plane_case> cases = {
        {"plane x = 2 facing +x", {2.0, {1, 0, 0}}, true},
        {"plane x = 1 touches", {1.0, {1, 0, 0}}, false},
        {"plane x = 0.5 cuts", {0.5, {1, 0, 0}}, false},
        {"plane x = -1 facing +x", {-1.0, {1, 0, 0}}, false},
        {"facing -x at x = 1 (-x = -1)", {-1.0, {-1, 0, 0}}, false},
        {"facing -x beyond min (-x = 0.5)", {0.5, {-1, 0, 0}}, true},
        {"facing -x touching min (-x = 0)", {0.0, {-1, 0, 0}}, false},
        {"diagonal, corner on plane",
         vx_plane_from_point_normal({1, 1, 1}, {0.57735026f, 0.57735026f, 0.57735026f}), false},
        {"diagonal beyond", {2.0, {0.57735026f, 0.57735026f, 0.57735026f}}, true},
    };
    for (const plane_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vx_aabbd_outside_plane(unit_box, c.plane), c.outside);
    }
    // Exactly on the plane: the farthest corner (2, 2, 2) with normal +y at distance 2.
    EXPECT_FALSE(
        vx_aabbd_outside_plane({{0, 0, 0}, {2, 2, 2}}, vx_plane_from_point_normal({0, 2, 0}, {0, 1, 0})));
}

TEST(MathGeometry, TransformedBounds)
{
    // The quarter turn sends (x, y) to (-y, x), so the box spans x from -1 to 0 and y from 0 to 2.
    // Moving by 10 gives x from 9 to 10.
    vx_mat4d m;
    m.set_rotation_z(std::numbers::pi / 2.0);
    m.set_translation({10.0, 0.0, 0.0});
    const vx_aabbd box({0.0, 0.0, 0.0}, {2.0, 1.0, 3.0});
    const vx_aabbd out = vx_aabbd_transform(m, box);
    expect_vec3d_near(out.min, {9.0, 0.0, 0.0});
    expect_vec3d_near(out.max, {10.0, 2.0, 3.0});

    // Starts far larger than the result, so old bounds that were merged in instead of replaced
    // would show.
    vx_aabbd into({{-100, -100, -100}, {100, 100, 100}});
    vx_aabbd_transform_into(into, m, box);
    EXPECT_EQ(into, out);
}

// A cube with side 1 centred on (x, 0, 0), turned about y by the given angle in radians. The
// overlap cases can then be read as a distance between centres.
vx_obb cube_at(double x, double turn_y = 0.0)
{
    vx_mat4d t;
    t.set_rotation_y(turn_y);
    t.set_translation({x, 0.0, 0.0});
    return {t, {{-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5}}};
}

TEST(MathGeometry, ObbOverlap)
{
    const double quarter = std::numbers::pi / 4.0;
    struct overlap_case
    {
        std::string name;
        vx_obb b;
        bool overlaps;
    };
    // Unturned cubes reach 0.5 each, so they touch at 1.0, and touching counts as overlap. Turned
    // by 45 degrees, one reaches 0.7071 along x, which moves the limit to 1.2071: 1.1 overlaps and
    // 1.3 does not.
    const std::vector<overlap_case> cases = {
        {"1.5 apart", cube_at(1.5), false},
        {"0.8 apart", cube_at(0.8), true},
        {"touching faces", cube_at(1.0), true},
        {"45 degrees, 1.1 apart", cube_at(1.1, quarter), true},
        {"45 degrees, 1.3 apart", cube_at(1.3, quarter), false},
        {"same place", cube_at(0.0), true},
    };
    const vx_obb a = cube_at(0.0);
    for (const overlap_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Asked both ways round, because the answer must not depend on which box is the first.
        EXPECT_EQ(a.overlaps(c.b), c.overlaps);
        EXPECT_EQ(c.b.overlaps(a), c.overlaps);
    }

    // Separated only along a cross-product axis: two long thin bars crossing at a distance.
    vx_mat4d ta;
    ta.set_rotation_z(quarter);
    const vx_obb bar_a(ta, {{-5.0, -0.1, -0.1}, {5.0, 0.1, 0.1}});
    vx_mat4d tb;
    tb.set_rotation_x(quarter);
    tb.set_translation({0.0, 0.0, 0.5});
    const vx_obb bar_b(tb, {{-0.1, -5.0, -0.1}, {0.1, 5.0, 0.1}});
    // The cross product of the two long axes is (1, -1, 1) / sqrt(3). Along it the centres are 0.5
    // / sqrt(3) = 0.289 apart, while the bars reach about 0.139 each, 0.279 together. The gap is
    // narrow, and a test of the face axes alone would miss it.
    EXPECT_FALSE(bar_a.overlaps(bar_b));
    tb.set_translation({0.0, 0.0, 0.0});
    // With the centres together the same bars cross, which shows that the offset made the gap and
    // not the turns.
    EXPECT_TRUE(bar_a.overlaps(vx_obb(tb, bar_b.bounds)));
}

TEST(MathGeometry, ObbPointsAndSegments)
{
    vx_mat4d t;
    t.set_rotation_y(std::numbers::pi / 2.0); // local +x points to world -z
    t.set_translation({10.0, 0.0, 0.0});
    // In world space the box spans x from 8 to 12, y from -1 to 1 and z from -1 to 1, since its
    // long local z side lies along world x.
    const vx_obb box(t, {{-1.0, -1.0, -2.0}, {1.0, 1.0, 2.0}});

    struct point_case
    {
        vx_vec3d p;
        bool inside;
    };
    // Points on a face or an edge count as inside, unlike the segment test, where touching is not
    // enough.
    const std::vector<point_case> points = {
        {{10.0, 0.0, 0.0}, true},  {{12.0, 0.0, 0.0}, true},  // on the local max z face
        {{12.5, 0.0, 0.0}, false}, {{10.0, 0.0, 1.0}, true},  // on the local min x face
        {{10.0, 0.0, 1.5}, false}, {{10.0, 1.0, -1.0}, true}, // an edge
        {{0.0, 0.0, 0.0}, false},
    };
    for (const point_case& c : points)
    {
        EXPECT_EQ(box.contains_point(c.p), c.inside) << c.p.x << " " << c.p.y << " " << c.p.z;
    }

    // A world segment along -x toward the box enters through the local max z face (world +x side).
    vx_ray_hit hit = untouched_hit();
    ASSERT_TRUE(box.intersect_segment({{20.0, 0.5, 0.25}, {0.0, 0.5, 0.25}}, hit));
    expect_vec3d_near(hit.point, {12.0, 0.5, 0.25});
    expect_vec3_near(hit.normal, {1.0f, 0.0f, 0.0f});
    // The segment starts at x = 20 and enters at x = 12, so the squared distance is 8^2 = 64.
    EXPECT_NEAR(hit.distance, 64.0f, 1e-4f); // box-space squared distance from the start

    // Reset, because the hit before has overwritten the markers.
    hit = untouched_hit();
    EXPECT_FALSE(box.intersect_segment({{20.0, 5.0, 0.0}, {0.0, 5.0, 0.0}}, hit));
    EXPECT_EQ(hit.point, vx_vec3d(9.0, 9.0, 9.0));
}

TEST(MathGeometry, PlanesAndRays)
{
    // The normal is (b - a) x (c - a) = (0, 0, 1) x (1, 0, 0) = +y, so the order of the points
    // decides which way the plane faces. The distance is the normal dotted with a point on the
    // plane.
    const vx_plane p = vx_plane_from_points({0, 2, 0}, {0, 2, 1}, {1, 2, 0});
    expect_vec3_near(p.normal, {0.0f, 1.0f, 0.0f});
    EXPECT_DOUBLE_EQ(p.distance, 2.0);

    // Points on one line have no normal of their own. The fallback is +x, and the distance comes
    // from the first point: 1 and not 2 or 3.
    const vx_plane degenerate = vx_plane_from_points({1, 1, 1}, {2, 2, 2}, {3, 3, 3});
    EXPECT_EQ(degenerate.normal, vx_vec3(1.0f, 0.0f, 0.0f));
    EXPECT_DOUBLE_EQ(degenerate.distance, 1.0);

    const vx_plane pn = vx_plane_from_point_normal({5.0, 3.0, -1.0}, {0.0f, 0.0f, 1.0f});
    EXPECT_DOUBLE_EQ(pn.distance, -1.0);

    // The segment (0, 3, 4) has length 5, so the direction is (0, 0.6, 0.8). A segment without
    // length falls back to +x instead of dividing by zero.
    const vx_ray r = vx_ray_from_segment({{1.0, 1.0, 1.0}, {1.0, 4.0, 5.0}});
    EXPECT_EQ(r.origin, vx_vec3d(1.0, 1.0, 1.0));
    expect_vec3_near(r.direction, {0.0f, 0.6f, 0.8f});
    EXPECT_EQ(vx_ray_from_segment({{1.0, 1.0, 1.0}, {1.0, 1.0, 1.0}}).direction, vx_vec3(1.0f, 0.0f, 0.0f));

    struct cross_case
    {
        std::string name;
        vx_ray ray;
        bool hits;
        vx_vec3d point;
    };
    const vx_plane ground = vx_plane_from_point_normal({0.0, 2.0, 0.0}, {0.0f, 1.0f, 0.0f});
    // The ray is treated as a whole line, so a plane behind the origin is hit as well. The slanted
    // ray has to drop 1 at 0.8 per unit, which takes 1.25 units and moves x by 0.75.
    const std::vector<cross_case> cases = {
        {"down onto it", {{1.0, 5.0, 1.0}, {0.0f, -1.0f, 0.0f}}, true, {1.0, 2.0, 1.0}},
        {"plane behind the origin", {{1.0, 5.0, 1.0}, {0.0f, 1.0f, 0.0f}}, true, {1.0, 2.0, 1.0}},
        {"slanted", {{0.0, 3.0, 0.0}, {0.6f, -0.8f, 0.0f}}, true, {0.75, 2.0, 0.0}},
        {"parallel", {{0.0, 3.0, 0.0}, {1.0f, 0.0f, 0.0f}}, false, {}},
    };
    for (const cross_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        vx_vec3d point(7.0, 7.0, 7.0);
        EXPECT_EQ(c.ray.intersect_plane(ground, point), c.hits);
        // For a parallel ray the point must still hold the 7s it was given.
        expect_vec3d_near(point, c.hits ? c.point : vx_vec3d(7.0, 7.0, 7.0), 1e-6);
    }
}

TEST(MathGeometry, RayAgainstSphere)
{
    const vx_sphere s({0.0, 0.0, 0.0}, 1.0f);
    struct sphere_case
    {
        std::string name;
        vx_ray ray;
        bool hits;
        vx_vec3d point;
        vx_vec3 normal;
        float distance;
    };
    // The nearest crossing at or ahead of the origin is reported: from outside the near side at 5
    // - 1 = 4, from inside the far side. Touching at one point counts as a hit, even at distance
    // 0. A zero direction is refused.
    const std::vector<sphere_case> cases = {
        {"from outside", {{-5, 0, 0}, {1, 0, 0}}, true, {-1, 0, 0}, {-1, 0, 0}, 4.0f},
        {"from inside exits", {{0, 0, 0}, {0, 1, 0}}, true, {0, 1, 0}, {0, 1, 0}, 1.0f},
        {"from inside off centre", {{0.5, 0, 0}, {-1, 0, 0}}, true, {-1, 0, 0}, {-1, 0, 0}, 1.5f},
        {"sphere behind", {{5, 0, 0}, {1, 0, 0}}, false, {}, {}, 0.0f},
        {"misses", {{-5, 2, 0}, {1, 0, 0}}, false, {}, {}, 0.0f},
        {"grazes", {{-5, 1, 0}, {1, 0, 0}}, true, {0, 1, 0}, {0, 1, 0}, 5.0f},
        {"tangent from the surface", {{0, 1, 0}, {1, 0, 0}}, true, {0, 1, 0}, {0, 1, 0}, 0.0f},
        {"no direction", {{-5, 0, 0}, {0, 0, 0}}, false, {}, {}, 0.0f},
    };
    for (const sphere_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        vx_ray_hit hit = untouched_hit();
        EXPECT_EQ(vx_ray_intersect_sphere(c.ray, s, hit), c.hits);
        if (c.hits)
        {
            expect_vec3d_near(hit.point, c.point, 1e-6);
            expect_vec3_near(hit.normal, c.normal);
            EXPECT_NEAR(hit.distance, c.distance, 1e-6f);
            EXPECT_FALSE(std::isnan(hit.distance));
        }
        else
        {
            // Unlike the box face test, a miss leaves the distance alone.
            EXPECT_EQ(hit.distance, 9.0f);
        }
    }
}

TEST(MathGeometry, RayAgainstTriangle)
{
    // The vertex normals are the three axes, so the components of an interpolated normal are the
    // weights of the three vertices themselves.
    vx_triangle tri;
    tri.v[0] = {{0.0, 0.0, 0.0}, {1.0f, 0.0f, 0.0f}};
    tri.v[1] = {{1.0, 0.0, 0.0}, {0.0f, 1.0f, 0.0f}};
    tri.v[2] = {{0.0, 1.0, 0.0}, {0.0f, 0.0f, 1.0f}};
    // (B - A) x (C - A) = +z: only rays going toward +z can hit.
    struct tri_case
    {
        std::string name;
        vx_ray ray;
        bool hits;
        vx_vec3d point;
        vx_vec3 normal;
        float distance;
    };
    // At (0.25, 0.25) the weights are 1 - 0.25 - 0.25 = 0.5, then 0.25 and 0.25. The expected
    // normal is that plain mix, not brought to length 1. Edges and vertices count as hits; a ray
    // in the triangle's own plane does not.
    const std::vector<tri_case> cases = {
        {"from below", {{0.25, 0.25, -2.0}, {0, 0, 1}}, true, {0.25, 0.25, 0.0}, {0.5f, 0.25f, 0.25f}, 2.0f},
        {"from above", {{0.25, 0.25, 2.0}, {0, 0, -1}}, false, {}, {}, 0.0f},
        {"on an edge", {{0.5, 0.0, -1.0}, {0, 0, 1}}, true, {0.5, 0.0, 0.0}, {0.5f, 0.5f, 0.0f}, 1.0f},
        {"on a vertex", {{0.0, 1.0, -1.0}, {0, 0, 1}}, true, {0.0, 1.0, 0.0}, {0.0f, 0.0f, 1.0f}, 1.0f},
        {"outside", {{0.75, 0.75, -1.0}, {0, 0, 1}}, false, {}, {}, 0.0f},
        {"triangle behind", {{0.25, 0.25, 1.0}, {0, 0, 1}}, false, {}, {}, 0.0f},
        {"parallel", {{-1.0, 0.25, 0.0}, {1, 0, 0}}, false, {}, {}, 0.0f},
    };
    for (const tri_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        vx_ray_hit hit = untouched_hit();
        EXPECT_EQ(vx_ray_intersect_triangle(c.ray, tri, hit), c.hits);
        if (c.hits)
        {
            expect_vec3d_near(hit.point, c.point, 1e-6);
            expect_vec3_near(hit.normal, c.normal);
            EXPECT_NEAR(hit.distance, c.distance, 1e-6f);
        }
        else
        {
            EXPECT_EQ(hit.distance, 9.0f);
        }
    }
}

TEST(MathGeometry, EnclosingSphere)
{
    // The corners of a cube with side 2 all lie sqrt(3) from its centre, so the smallest sphere
    // passes through all eight.
    const vx_vec3d cube[8] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 2, 0},
                              {0, 0, 2}, {2, 0, 2}, {0, 2, 2}, {2, 2, 2}};
    const vx_sphere s = vx_sphere_enclosing_points(cube);
    expect_vec3d_near(s.centre, {1.0, 1.0, 1.0});
    EXPECT_FLOAT_EQ(s.radius, std::sqrt(3.0f));

    // A set where the first diameter misses a point and the sphere must grow.
    const std::vector<std::vector<vx_vec3d>> sets = {
        {{0, 0, 0}, {10, 0, 0}, {5, 4.9, 0}, {5, -4.9, 0}, {5, 0, 4.9}, {5, 0, -4.9}, {1, 1, 1}, {9, 3, -3}},
        {{0, 0, 0}, {4, 0, 0}, {2, 3, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}},
        {{100, -3, 7},
         {-20, 40, 2},
         {13, 13, 13},
         {-7, -70, 0},
         {3, 5, 90},
         {0, 0, -60},
         {50, 50, 50},
         {1, 2, 3}},
    };
    for (const std::vector<vx_vec3d>& pts : sets)
    {
        // The function takes exactly eight points and the span reads eight from the vector, so
        // each set must hold that many. The set with three distinct points is padded with repeats,
        // and the set of equal points checks a sphere with no extent.
        const vx_sphere e = vx_sphere_enclosing_points(std::span<const vx_vec3d, 8>(pts.data(), 8));
        for (const vx_vec3d& p : pts)
        {
            // Contained, allowing the 1.001 margin on the squared radius.
            EXPECT_LE(p.distance(e.centre), e.radius * std::sqrt(1.001) + 1e-9);
        }
    }
}

} // namespace
