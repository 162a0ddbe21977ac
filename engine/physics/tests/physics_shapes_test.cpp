// Convex hulls, triangle meshes, the contact-normal hook, and hull/mesh collisions.

#include "engine/core/math/vx_vec.h"
#include "engine/physics/tests/physics_test_util.h"
#include "engine/physics/vx_physics_convex_hull.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace
{
using convex_hull = vx_physics_scene_object_convex_mesh::convex_hull;

// Packs each vertex as three consecutive doubles. The hull constructor is given the number of
// points and not of doubles, so the cube's 24 values are passed with a count of 8.
std::vector<double> to_doubles(const vx_physics_mesh_part& part)
{
    std::vector<double> points;
    for (const vx_vec3& v : part.vertices)
    {
        points.insert(points.end(), {v.x, v.y, v.z});
    }
    return points;
}

// Six faces with four sides each give 24 sides, and every cube edge belongs to two faces, so 12
// edges remain once shared ones are merged. Each square face splits into two triangles, which
// makes 12.
TEST(PhysicsConvexHull, CubeWithItsSixFacePlanesHasTwelveEdgesAndTwelveTriangles)
{
    const vx_physics_mesh_part cube = make_cube_piece(1.0f);
    const std::vector<double> points = to_doubles(cube);
    vx_ring_array<vx_physics_hull_plane> planes;
    for (int axis = 0; axis < 3; ++axis)
    {
        for (float sign : {1.0f, -1.0f})
        {
            vx_vec3 n;
            // One component is set and the others stay at zero, so each plane is a face lying at
            // distance 1 from the origin along its axis.
            n[axis] = sign;
            planes.push_back({1.0, n});
        }
    }
    const convex_hull hull(points.data(), 8, &planes);

    ASSERT_EQ(hull.getNumEdges(), 12);
    std::set<std::pair<std::uint32_t, std::uint32_t>> unique;
    for (int i = 0; i < hull.getNumEdges(); ++i)
    {
        btVector3 a;
        btVector3 b;
        hull.getEdge(i, a, b);
        // A cube edge, never a face diagonal: the ends differ along one axis only.
        const btVector3 d = (b - a).absolute();
        // An edge of this cube is 2 long along one axis. A face diagonal would sum to 4 and a
        // diagonal through the middle to 6.
        EXPECT_NEAR(d.x() + d.y() + d.z(), 2.0, 1e-12) << "edge " << i;
        const std::uint32_t lo = hull.edge_indices.at(2 * i);
        const std::uint32_t hi = hull.edge_indices.at(2 * i + 1);
        // With the lower index first, one edge has a single spelling. Without that order the set
        // below would count (0, 1) and (1, 0) as two different edges.
        EXPECT_LT(lo, hi);
        unique.insert({lo, hi});
    }
    // The list already holds 12 entries, so 12 distinct pairs mean that no edge is stored twice.
    EXPECT_EQ(unique.size(), 12u);

    // Three indices for each of the 12 triangles.
    ASSERT_EQ(hull.triangle_indices.size(), 36u);
    for (std::uint32_t t = 0; t < 12; ++t)
    {
        // The three corners of each triangle lie on one face.
        const vx_vec3& a = cube.vertices.at(hull.triangle_indices.at(3 * t));
        const vx_vec3& b = cube.vertices.at(hull.triangle_indices.at(3 * t + 1));
        const vx_vec3& c = cube.vertices.at(hull.triangle_indices.at(3 * t + 2));
        const bool shared =
            (a.x == b.x && b.x == c.x) || (a.y == b.y && b.y == c.y) || (a.z == b.z && b.z == c.z);
        EXPECT_TRUE(shared) << "triangle " << t;
        // The cross product is twice the triangle's area. Half of a 2 by 2 face gives 4, while a
        // triangle that repeats a corner or has three corners in a line gives 0 and fails here.
        EXPECT_GT(vx_vec3_cross(b - a, c - a).length(), 1.0f) << "triangle " << t;
    }
}

// Five points make two pairs, (0, 1) and (2, 3), and the odd fifth point belongs to no edge.
// Triangles need planes, so there are none.
TEST(PhysicsConvexHull, WithoutPlanesConsecutivePointsPairIntoEdges)
{
    const double points[15] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1};
    const convex_hull hull(points, 5, nullptr);
    EXPECT_EQ(hull.getNumPoints(), 5);
    ASSERT_EQ(hull.getNumEdges(), 2);
    btVector3 a;
    btVector3 b;
    // Edge 1 is the second pair, so its ends are points 2 and 3.
    hull.getEdge(1, a, b);
    EXPECT_EQ(a, btVector3(0, 1, 0));
    EXPECT_EQ(b, btVector3(0, 0, 1));
    EXPECT_EQ(hull.triangle_indices.size(), 0u);
}

TEST(PhysicsConvexHull, APlaneTouchingFewerThanThreePointsAddsNothing)
{
    const vx_physics_mesh_part cube = make_cube_piece(1.0f);
    const std::vector<double> points = to_doubles(cube);
    vx_ring_array<vx_physics_hull_plane> planes;
    // Touches one edge only (two points), and misses the cube altogether.
    const float s = 1.0f / std::sqrt(2.0f);
    // For the corners (1, 1, 1) and (1, 1, -1) the distance along this normal is (1 + 1) / sqrt(2)
    // = sqrt(2), exactly the plane's. The other corners give 0 or -sqrt(2).
    planes.push_back({std::sqrt(2.0), {s, s, 0}});
    // The cube's top is at y = 1, so no point comes near a plane at y = 5.
    planes.push_back({5.0, {0, 1, 0}});
    const convex_hull hull(points.data(), 8, &planes);
    EXPECT_EQ(hull.getNumEdges(), 0);
    EXPECT_EQ(hull.triangle_indices.size(), 0u);
}

TEST(PhysicsConvexMesh, BuildSkipsEmptyPiecesAndBoundsCoverTheRest)
{
    vx_physics_scene_object_convex_mesh mesh({0, 0, 0}, 0.0f, 0, 0);
    // Piece 1 is left without vertices on purpose: it must yield neither a hull nor a child shape,
    // and the piece after it must still be built.
    mesh.pieces.set_count(3);
    mesh.pieces.at(0) = make_cube_piece(1.0f);
    mesh.pieces.at(2) = make_cube_piece(0.5f);
    for (vx_vec3& v : mesh.pieces.at(2).vertices)
    {
        // Moves the small cube to x from 2.5 to 3.5, clear of the big one, so that the two hulls
        // supply different sides of the union.
        v += vx_vec3(3, 0, 0);
    }
    mesh.build();
    EXPECT_EQ(mesh.hulls.size(), 2u);
    EXPECT_EQ(mesh.shape->getNumChildShapes(), 2);
    // Union of the two hulls' boxes (Bullet widens each by its collision margin).
    btVector3 lo0;
    btVector3 hi0;
    btVector3 lo1;
    btVector3 hi1;
    mesh.hulls.at(0)->getAabb(btTransform::getIdentity(), lo0, hi0);
    mesh.hulls.at(1)->getAabb(btTransform::getIdentity(), lo1, hi1);
    // The corner is at -1, so a lower bound beyond it shows that the margin is included.
    EXPECT_LT(lo0.x(), -1.0);
    // The big cube reaches lowest on all three axes, so the whole minimum comes from it. In the
    // maximum, x comes from the shifted small cube (3.5 against 1), and y and z from the big one
    // (1 against 0.5).
    EXPECT_EQ(mesh.bounds_min, vx_vec3d(lo0.x(), lo0.y(), lo0.z()));
    EXPECT_EQ(mesh.bounds_max, vx_vec3d(hi1.x(), hi0.y(), hi0.z()));

    // Built again (as the create command does): the old hulls go with the old compound.
    mesh.build();
    // A build that appended to the earlier result would give 4 hulls here.
    EXPECT_EQ(mesh.hulls.size(), 2u);
}

// ---- Triangle meshes ----

struct mesh_layout
{
    // Both data pointers refer to the Bullet mesh's own buffers, so a layout must not be used
    // after the mesh is changed or destroyed.
    const unsigned char* vertices = nullptr;
    int vertex_count = 0;
    PHY_ScalarType vertex_type{};
    int vertex_stride = 0;
    const unsigned char* indices = nullptr;
    int index_stride = 0;
    int triangles = 0;
    PHY_ScalarType index_type{};
};

// Bullet returns the buffers through output parameters. No subpart is named, so the default one,
// the first, is read.
mesh_layout layout_of(const btTriangleMesh& mesh)
{
    mesh_layout l;
    mesh.getLockedReadOnlyVertexIndexBase(&l.vertices, l.vertex_count, l.vertex_type, l.vertex_stride,
                                          &l.indices, l.index_stride, l.triangles, l.index_type);
    return l;
}

// The stride is in bytes and leads from one triangle's three indices to the next. The index width
// must follow the mesh's type: reading 16-bit indices as 32-bit ones would merge two corners into
// one number.
std::uint32_t index_at(const mesh_layout& l, int triangle, int corner)
{
    const unsigned char* at = l.indices + triangle * l.index_stride;
    if (l.index_type == PHY_SHORT)
    {
        return reinterpret_cast<const unsigned short*>(at)[corner];
    }
    return reinterpret_cast<const unsigned int*>(at)[corner];
}

// Steps by the byte stride, so any padding after the three coordinates is skipped. The coordinates
// are read as doubles, so the mesh must store them in double precision.
btVector3 vertex_at(const mesh_layout& l, std::uint32_t index)
{
    const auto* v =
        reinterpret_cast<const double*>(l.vertices + index * static_cast<std::uint32_t>(l.vertex_stride));
    return {v[0], v[1], v[2]};
}

TEST(PhysicsTriangleMesh, PartOfSevenVerticesMakesTwoReversedTriangles)
{
    vx_physics_mesh_part part;
    part.vertices.set_count(7);
    for (std::uint32_t i = 0; i < 7; ++i)
    {
        // Each vertex gets a position of its own, (i, i % 2, i * i), so a position read back from
        // the mesh tells which vertex was stored.
        part.vertices.at(i) = {static_cast<float>(i), static_cast<float>(i % 2), static_cast<float>(i * i)};
    }
    vx_physics_scene_object_triangle_mesh mesh({0, 0, 0}, 0.0f, 2, -1, &part);
    ASSERT_TRUE(mesh.build());
    const mesh_layout l = layout_of(*mesh.mesh);
    EXPECT_EQ(l.triangles, 2);
    EXPECT_EQ(l.index_type, PHY_SHORT);
    // Stored as (v0, v2, v1).
    EXPECT_EQ(vertex_at(l, index_at(l, 0, 1)), btVector3(2, 0, 4));
    EXPECT_EQ(vertex_at(l, index_at(l, 0, 2)), btVector3(1, 1, 1));
    // The bounds span vertices 0 to 5. Vertex 6, at (6, 0, 36), would have raised the maximum to x
    // = 6 and z = 36.
    EXPECT_EQ(mesh.bounds_min, vx_vec3d(0, 0, 0));
    // The seventh vertex is ignored.
    EXPECT_EQ(mesh.bounds_max, vx_vec3d(5, 1, 25));
    ASSERT_TRUE(mesh.shape);
    // The shape refers to the map by plain pointer while the mesh object owns it, so the map has
    // to live as long as the shape.
    EXPECT_EQ(mesh.shape->getTriangleInfoMap(), mesh.triangle_info_map.get());
    // Exact comparison works because the literal is widened from float, as the stored value is.
    // The double 0.0001 is a slightly different number.
    EXPECT_EQ(mesh.triangle_info_map->m_planarEpsilon, btScalar(0.0001f));
    EXPECT_EQ(mesh.triangle_info_map->m_edgeDistanceThreshold, btScalar(0.1));
}

TEST(PhysicsTriangleMesh, PartWithoutAWholeTriangleGetsNoShapeAndNoBody)
{
    vx_physics_mesh_part part;
    part.vertices.set_count(2);
    vx_physics_mesh_part none;
    auto group = vx_make_owned<vx_physics_mesh_group>();
    for (vx_physics_mesh_part* p : {&part, &none})
    {
        // The builds run here, before the group is handed over, and both report failure: one part
        // has two vertices and the other has none.
        auto object = vx_make_owned<vx_physics_scene_object_triangle_mesh>(vx_vec3d(), 0.0f, 0, 0, p);
        EXPECT_FALSE(object->build());
        group->add_object(std::move(object));
    }
    vx_physics_scene scene;
    scene.init_world();
    scene.create_triangle_meshes_prebuilt(std::move(group));
    scene.execute_events();
    // Objects whose build failed are still listed, so code that walks this list has to expect a
    // null body.
    EXPECT_EQ(scene.registry().list<e_physics_list::triangle_meshes>().size(), 2u);
    EXPECT_FALSE(scene.registry().list<e_physics_list::triangle_meshes>().at(0)->body);
    // A tick must also cope with listed objects that have no body.
    scene.tick_synchronous(nullptr, 60, true);
}

TEST(PhysicsTriangleMesh, PartOver65536VerticesKeepsEveryTriangleWithWideIndices)
{
    // 21846 triangles: one more than 16-bit indices can address.
    const std::uint32_t triangles = 21846;
    vx_physics_mesh_part part;
    // That is 65538 corners and one spare vertex that belongs to no triangle, 65539 in all.
    part.vertices.set_count(3 * triangles + 1);
    for (std::uint32_t t = 0; t < triangles; ++t)
    {
        // Lays the triangles out on a grid 148 wide, one per cell, so no two share a position. 148
        // * 148 = 21904 cells are enough for 21846 triangles.
        const float x = static_cast<float>(t % 148);
        const float z = static_cast<float>(t / 148);
        part.vertices.at(3 * t) = {x, 0, z};
        part.vertices.at(3 * t + 1) = {x + 0.5f, 0, z};
        part.vertices.at(3 * t + 2) = {x, 0, z + 0.5f};
    }
    vx_physics_scene_object_triangle_mesh mesh({0, 0, 0}, 0.0f, 0, 0, &part);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(mesh.build());
    const std::string log = testing::internal::GetCapturedStdout();
    // The large vertex count is reported on standard output, which is captured just around the
    // build.
    EXPECT_NE(log.find("65539 vertices"), std::string::npos) << log;

    const mesh_layout l = layout_of(*mesh.mesh);
    EXPECT_EQ(l.index_type, PHY_INTEGER);
    ASSERT_EQ(l.triangles, static_cast<int>(triangles));
    // The last triangle still names its own corners.
    const int last = static_cast<int>(triangles) - 1;
    EXPECT_EQ(index_at(l, last, 0), 3 * triangles - 3);
    EXPECT_EQ(vertex_at(l, index_at(l, last, 0)), to_bt(part.vertices.at(3 * triangles - 3)));
    // Corner 1 is the part's vertex 65537 because of the reversed order. Cut to 16 bits it would
    // become 1 and name a corner of the first triangle.
    EXPECT_EQ(vertex_at(l, index_at(l, last, 1)), to_bt(part.vertices.at(3 * triangles - 1)));
}

// ---- The contact-added hook ----

struct hook_case
{
    // Also becomes the test's name, so it has to be unique and made of letters, digits and
    // underscores.
    const char* name;
    btVector3 normal;
    btVector3 expected;
    btScalar turn_about_x; // rotation of the triangle object
    // Puts the three corners on one line, so the triangle has no face normal to mirror about.
    bool degenerate;
    // Passes the triangle as the first object of the pair. The hook then leaves the normal as it
    // was.
    bool triangle_is_object0;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the struct's
// raw bytes.
void PrintTo(const hook_case& c, std::ostream* out)
{
    *out << c.name;
}

class PhysicsContactHookTest : public ::testing::TestWithParam<hook_case>
{
};

TEST_P(PhysicsContactHookTest, NormalIsMirroredOntoTheTriangleFaceSide)
{
    const hook_case& c = GetParam();
    // (b - a) x (c - a) points to +y.
    btTriangleShape triangle(btVector3(0, 0, 0), btVector3(0, 0, 1),
                             c.degenerate ? btVector3(0, 0, 2) : btVector3(1, 0, 0));
    btBoxShape box(btVector3(1, 1, 1));
    btCollisionObject mesh_object;
    btCollisionObject other_object;
    // The wrappers refer to the objects' transforms, so the rotation is set before they are made
    // and the objects outlive them.
    mesh_object.setWorldTransform(btTransform(btQuaternion(btVector3(1, 0, 0), c.turn_about_x)));
    const btCollisionObjectWrapper mesh_wrap(nullptr, &triangle, &mesh_object,
                                             mesh_object.getWorldTransform(), 0, 0);
    const btCollisionObjectWrapper other_wrap(nullptr, &box, &other_object, other_object.getWorldTransform(),
                                              0, 0);

    btManifoldPoint point;
    point.m_normalWorldOnB = c.normal;
    const bool result =
        c.triangle_is_object0
            ? vx_physics_simulation::on_contact_added(point, &mesh_wrap, 0, 0, &other_wrap, 0, 0)
            : vx_physics_simulation::on_contact_added(point, &other_wrap, 0, 0, &mesh_wrap, 0, 0);
    // The hook edits the point in place and returns false whether or not it changed the normal.
    EXPECT_FALSE(result);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(point.m_normalWorldOnB[i], c.expected[i], 1e-12) << c.name << " component " << i;
    }
}

// Makes (r, r, 0) and (r, -r, 0) unit vectors. Mirroring (r, -r, 0) about a face pointing to +y
// flips the y part alone and gives (r, r, 0).
const btScalar r = btSqrt(btScalar(0.5));
INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsContactHookTest,
    ::testing::Values(hook_case{"back_is_mirrored", {0, -1, 0}, {0, 1, 0}, 0, false, false},
                      hook_case{"slanted_back_is_mirrored", {r, -r, 0}, {r, r, 0}, 0, false, false},
                      hook_case{"face_side_is_kept", {r, r, 0}, {r, r, 0}, 0, false, false},
                      hook_case{"in_plane_is_kept", {1, 0, 0}, {1, 0, 0}, 0, false, false},
                      // Half a turn about x: the face now points to -y.
                      hook_case{"turned_triangle", {0, 1, 0}, {0, -1, 0}, SIMD_PI, false, false},
                      hook_case{"degenerate_triangle", {0, -1, 0}, {0, -1, 0}, 0, true, false},
                      hook_case{"triangle_as_object0", {0, -1, 0}, {0, -1, 0}, 0, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Hulls and triangle meshes in a tiny scene ----

class PhysicsMeshSceneTest : public PhysicsSceneFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, as the floor is created in its scene.
        PhysicsSceneFixture::SetUp();
        floor_part = make_floor_part(20, 0, 5, 0);
        floor = scene.create_triangle_meshes_prebuilt(make_mesh_group({&floor_part}));
    }

    // A member and not a local, because the mesh group is given its address.
    vx_physics_mesh_part floor_part;
    vx_physics_mesh_group* floor = nullptr;
};

TEST_F(PhysicsMeshSceneTest, HullFallsOntoTheTriangleFloorAndRestsOnIt)
{
    auto hull = vx_make_owned<vx_physics_scene_object_convex_mesh>(vx_vec3d(20, 2, 0), 1.0f, 0, 0);
    hull->pieces.set_count(1);
    hull->pieces.at(0) = make_cube_piece(0.5f);
    // Taken before the move, which leaves the owning pointer empty.
    vx_physics_scene_object_convex_mesh* handle = hull.get();
    scene.create_convex_mesh(std::move(hull));
    run_ticks(240);

    ASSERT_TRUE(handle->body);
    EXPECT_NE(handle->body->getCollisionFlags() & btCollisionObject::CF_DISABLE_VISUALIZE_OBJECT, 0);
    // Points at +-0.5 plus the hull's margin; resting contacts settle by the linear slop.
    const double bottom = handle->transform[13] - 0.5 - handle->hulls.at(0)->getMargin();
    EXPECT_NEAR(bottom, -0.05, 0.01);
    // Landing flat, the cube should not slide sideways.
    EXPECT_NEAR(handle->transform[12], 20.0, 0.05);
}

TEST_F(PhysicsMeshSceneTest, BoxRestsOnAStaticHullAndASphereOffTheFloorFallsPastIt)
{
    auto hull = vx_make_owned<vx_physics_scene_object_convex_mesh>(vx_vec3d(-20, 0, 0), 0.0f, 0, 0);
    hull->pieces.set_count(1);
    hull->pieces.at(0) = make_cube_piece(1.0f);
    scene.create_convex_mesh(std::move(hull));
    auto* box = scene.create_box({-20, 3, 0}, {0.25f, 0.25f, 0.25f}, 1.0f, 0, 0, false, false);
    // Just beyond the floor's edge.
    auto* sphere = scene.create_sphere({25.5, 2, 0}, 0.25f, 1.0f, 0, 0, false);
    run_ticks(240);

    // The static hull is centred at y = 0 with points up to 1, and its margin lies on top of that.
    const double hull_top =
        1.0 + scene.registry().list<e_physics_list::convex_meshes>().at(0)->hulls.at(0)->getMargin();
    EXPECT_NEAR(box->transform[13] - 0.25, hull_top - 0.05, 0.01);
    // Nothing lies under the sphere, so after 240 ticks it is far below this height.
    EXPECT_LT(sphere->transform[13], -5.0);
}

TEST_F(PhysicsMeshSceneTest, FloorStopsBodiesFromAboveOnlyWithinItsExtent)
{
    auto* on_floor = scene.create_sphere({18, 1, 2}, 0.25f, 1.0f, 0, 0, false);
    run_ticks(240);
    EXPECT_NEAR(on_floor->transform[13] - 0.25, -0.05, 0.01);
    // The speed is checked as well, so a sphere merely passing this height does not count as
    // resting.
    EXPECT_NEAR(on_floor->linear_velocity.y, 0.0f, 0.05f);
}
} // namespace
