// Compound bodies against static triangle meshes: only the children within reach of the mesh's
// triangles get child algorithms, and the contacts are those of Bullet's plain compound algorithm;
// box children through the box-triangle routine have its normals and depths, and come to rest
// where it leaves them.

#include "engine/physics/tests/physics_test_util.h"
#include "engine/physics/vx_physics_compound_mesh_algorithm.h"
#include "engine/physics/vx_physics_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{

// Ground of 1 m cells over [x0, x1] x [z0, z1] at height(x, z), and one tall sliver at x = 60
// (as an island would) that lifts the mesh's bounds far over everything near the ground.
template <typename Height>
vx_physics_mesh_part make_ground_part(float x0, float x1, float z0, float z1, Height height)
{
    std::vector<vx_vec3> corners;
    for (float x = x0; x < x1; x += 1.0f)
    {
        for (float z = z0; z < z1; z += 1.0f)
        {
            const vx_vec3 a(x, height(x, z), z);
            const vx_vec3 b(x + 1, height(x + 1, z), z);
            const vx_vec3 c(x, height(x, z + 1), z + 1);
            const vx_vec3 d(x + 1, height(x + 1, z + 1), z + 1);
            corners.insert(corners.end(), {a, b, c, b, d, c});
        }
    }
    corners.insert(corners.end(), {vx_vec3(60, 0, 0), vx_vec3(61, 0, 0), vx_vec3(60, 40, 1)});
    vx_physics_mesh_part part;
    part.vertices.set_count(static_cast<std::uint32_t>(corners.size()));
    for (std::uint32_t i = 0; i < corners.size(); ++i)
    {
        part.vertices.at(i) = corners[i];
    }
    return part;
}

float gentle_slope(float x, float z)
{
    return 0.05f * x + 0.1f * std::sin(0.7f * z);
}

// A bare Bullet world, with or without the compound-mesh algorithm, holding static meshes and
// one dynamic compound of 0.5 m boxes in a slab of nx x ny x nz.
class bare_world
{
public:
    using box_children = vx_physics_compound_mesh_dispatch::box_children;

    explicit bare_world(bool narrowed, box_children boxes = box_children::own_contacts)
    {
        btDefaultCollisionConstructionInfo info;
        info.m_customCollisionAlgorithmMaxElementSize = vx_physics_compound_mesh_dispatch::algorithm_size();
        m_configuration = vx_make_owned<btDefaultCollisionConfiguration>(info);
        m_dispatcher = vx_make_owned<btCollisionDispatcher>(m_configuration.get());
        if (narrowed)
        {
            m_compound_mesh.install(*m_dispatcher, boxes);
        }
        m_broadphase = vx_make_owned<btDbvtBroadphase>();
        m_solver = vx_make_owned<btSequentialImpulseConstraintSolver>();
        world = vx_make_owned<btDiscreteDynamicsWorld>(m_dispatcher.get(), m_broadphase.get(), m_solver.get(),
                                                       m_configuration.get());
        world->setGravity(btVector3(0, -10, 0));
    }
    ~bare_world()
    {
        for (int i = world->getNumCollisionObjects() - 1; i >= 0; --i)
        {
            world->removeCollisionObject(world->getCollisionObjectArray()[i]);
        }
    }
    bare_world(const bare_world&) = delete;
    bare_world& operator=(const bare_world&) = delete;

    void add_mesh(const vx_physics_mesh_part& part)
    {
        auto& mesh = m_meshes.emplace_back(
            vx_make_owned<vx_physics_scene_object_triangle_mesh>(vx_vec3d(), 0.0f, 0, 0, &part));
        ASSERT_TRUE(mesh->build());
        auto& object = m_static_objects.emplace_back(vx_make_owned<btCollisionObject>());
        object->setCollisionShape(mesh->shape.get());
        world->addCollisionObject(object.get());
    }

    void add_compound(const btTransform& pose, int nx, int ny, int nz)
    {
        m_compound = vx_make_owned<btCompoundShape>(true, nx * ny * nz);
        for (int x = 0; x < nx; ++x)
        {
            for (int y = 0; y < ny; ++y)
            {
                for (int z = 0; z < nz; ++z)
                {
                    const btVector3 at(0.5 * x - 0.25 * (nx - 1), 0.5 * y - 0.25 * (ny - 1),
                                       0.5 * z - 0.25 * (nz - 1));
                    m_compound->addChildShape(btTransform(btQuaternion::getIdentity(), at), &m_box);
                }
            }
        }
        const btScalar mass = nx * ny * nz;
        btVector3 inertia;
        m_compound->calculateLocalInertia(mass, inertia);
        body = vx_make_owned<btRigidBody>(mass, nullptr, m_compound.get(), inertia);
        body->setWorldTransform(pose);
        body->setActivationState(DISABLE_DEACTIVATION);
        world->addRigidBody(body.get());
    }

    // A compound of one box child placed at `local` in it.
    void add_one_box(const btTransform& pose, const btTransform& local, const btVector3& half_extents)
    {
        m_one_box = vx_make_owned<btBoxShape>(half_extents);
        m_compound = vx_make_owned<btCompoundShape>(true, 1);
        m_compound->addChildShape(local, m_one_box.get());
        btVector3 inertia;
        m_compound->calculateLocalInertia(1, inertia);
        body = vx_make_owned<btRigidBody>(1, nullptr, m_compound.get(), inertia);
        body->setWorldTransform(pose);
        body->setActivationState(DISABLE_DEACTIVATION);
        world->addRigidBody(body.get());
    }

    void step() { world->stepSimulation(btScalar(1) / 60, 1, btScalar(1) / 60); }

    // Manifolds of the compound that exist, and the contact points they hold.
    int manifolds() const { return m_dispatcher->getNumManifolds(); }
    int contact_points() const
    {
        int points = 0;
        for (int i = 0; i < m_dispatcher->getNumManifolds(); ++i)
        {
            points += m_dispatcher->getManifoldByIndexInternal(i)->getNumContacts();
        }
        return points;
    }

    vx_owned_ptr<btDiscreteDynamicsWorld> world;
    vx_owned_ptr<btRigidBody> body;

private:
    vx_owned_ptr<btDefaultCollisionConfiguration> m_configuration;
    vx_owned_ptr<btCollisionDispatcher> m_dispatcher;
    vx_physics_compound_mesh_dispatch m_compound_mesh;
    vx_owned_ptr<btDbvtBroadphase> m_broadphase;
    vx_owned_ptr<btSequentialImpulseConstraintSolver> m_solver;
    btBoxShape m_box{btVector3(0.25, 0.25, 0.25)};
    vx_owned_ptr<btBoxShape> m_one_box;
    vx_owned_ptr<btCompoundShape> m_compound;
    std::vector<vx_owned_ptr<vx_physics_scene_object_triangle_mesh>> m_meshes;
    std::vector<vx_owned_ptr<btCollisionObject>> m_static_objects;
};

btTransform pose_at(btScalar x, btScalar y, btScalar z, btScalar tilt = 0)
{
    return btTransform(btQuaternion(btVector3(1, 0, 1).normalized(), tilt), btVector3(x, y, z));
}

// Order in which the pair's two objects enter the world (Bullet hands the pair over in either
// order, and the algorithm is registered for both).
class PhysicsCompoundMeshOrderTest : public ::testing::TestWithParam<bool>
{
};

TEST_P(PhysicsCompoundMeshOrderTest, ChildAlgorithmsExistOnlyWhileTrianglesAreWithinReach)
{
    const bool mesh_first = GetParam();
    const vx_physics_mesh_part ground = make_ground_part(-10, 10, -10, 10, gentle_slope);
    for (const bool narrowed : {false, true})
    {
        bare_world world(narrowed);
        world.world->setGravity(btVector3(0, 0, 0));
        if (mesh_first)
        {
            world.add_mesh(ground);
        }
        world.add_compound(pose_at(0, 8, 0), 6, 3, 6);
        if (!mesh_first)
        {
            world.add_mesh(ground);
        }
        // Floating 7 m over the ground, within the bounds the sliver gives the mesh.
        world.step();
        if (!narrowed)
        {
            // The plain compound algorithm keeps one manifold for every child.
            EXPECT_EQ(world.manifolds(), 6 * 3 * 6);
            continue;
        }
        EXPECT_EQ(world.manifolds(), 0);

        // Set down on the ground: the lowest layer touches it, the top one is out of reach.
        world.body->setWorldTransform(pose_at(0, 0.7, 0));
        world.step();
        EXPECT_GT(world.contact_points(), 0);
        EXPECT_GT(world.manifolds(), 0);
        EXPECT_LT(world.manifolds(), 6 * 3 * 6);

        // Lifted again: the kept points are dropped, then every child algorithm and its manifold.
        world.body->setWorldTransform(pose_at(0, 8, 0));
        world.step();
        EXPECT_EQ(world.contact_points(), 0);
        world.step();
        EXPECT_EQ(world.manifolds(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Orders, PhysicsCompoundMeshOrderTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "mesh_first" : "compound_first"; });

// Contact points of every manifold, in one order that does not depend on the manifolds' order.
std::vector<std::vector<btScalar>> contact_set(btDispatcher& dispatcher)
{
    std::vector<std::vector<btScalar>> points;
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i)
    {
        const btPersistentManifold& manifold = *dispatcher.getManifoldByIndexInternal(i);
        for (int p = 0; p < manifold.getNumContacts(); ++p)
        {
            const btManifoldPoint& point = manifold.getContactPoint(p);
            const btVector3& on_b = point.m_positionWorldOnB;
            const btVector3& normal = point.m_normalWorldOnB;
            points.push_back({on_b.x(), on_b.y(), on_b.z(), normal.x(), normal.y(), normal.z(),
                              point.getDistance(), btScalar(point.m_index0), btScalar(point.m_index1)});
        }
    }
    std::sort(points.begin(), points.end());
    return points;
}

struct ground_case
{
    const char* name;
    bool split_ground; // two meshes meeting at x = 0, under the compound
    bool mesh_first;
};

void PrintTo(const ground_case& c, std::ostream* out)
{
    *out << c.name;
}

std::vector<vx_physics_mesh_part> ground_parts(bool split)
{
    std::vector<vx_physics_mesh_part> parts;
    if (split)
    {
        parts.push_back(make_ground_part(-10, 0, -10, 10, gentle_slope));
        parts.push_back(make_ground_part(0, 10, -10, 10, gentle_slope));
    }
    else
    {
        parts.push_back(make_ground_part(-10, 10, -10, 10, gentle_slope));
    }
    return parts;
}

void fill(bare_world& world, const ground_case& c, const std::vector<vx_physics_mesh_part>& parts,
          const btTransform& start)
{
    for (int pass = 0; pass < 2; ++pass)
    {
        if ((pass == 0) == c.mesh_first)
        {
            for (const vx_physics_mesh_part& part : parts)
            {
                world.add_mesh(part);
            }
        }
        else
        {
            world.add_compound(start, 6, 2, 4);
        }
    }
}

class PhysicsCompoundMeshGroundTest : public ::testing::TestWithParam<ground_case>
{
};

TEST_P(PhysicsCompoundMeshGroundTest, ContactsAlongAPathAreThoseOfThePlainAlgorithm)
{
    const ground_case& c = GetParam();
    const std::vector<vx_physics_mesh_part> parts = ground_parts(c.split_ground);
    // Bullet's own algorithm for the box children: the narrowing alone changes no contact.
    bare_world plain(false);
    bare_world narrowed(true, bare_world::box_children::bullet_contacts);
    for (bare_world* world : {&plain, &narrowed})
    {
        fill(*world, c, parts, pose_at(-3, 3, 0));
    }
    // Down into the ground, tilting, across x = 0, and up again: points are made, kept, refreshed
    // and dropped on the way.
    int with_contacts = 0;
    for (int i = 0; i <= 120; ++i)
    {
        const btScalar t = btScalar(i) / 120;
        const btScalar x = -3 + 6 * t;
        const btScalar y = 3 - 5.6 * std::sin(SIMD_PI * t);
        const btTransform pose =
            pose_at(x, std::max(y, gentle_slope(x, 0) + btScalar(0.4)), 0.2 * t, 0.3 * t);
        for (bare_world* world : {&plain, &narrowed})
        {
            world->body->setWorldTransform(pose);
            world->world->performDiscreteCollisionDetection();
        }
        const auto expected = contact_set(*plain.world->getDispatcher());
        ASSERT_EQ(contact_set(*narrowed.world->getDispatcher()), expected) << "pose " << i;
        with_contacts += expected.empty() ? 0 : 1;
    }
    EXPECT_GT(with_contacts, 40);
}

TEST_P(PhysicsCompoundMeshGroundTest, DroppedCompoundSettlesWhereThePlainAlgorithmLetsIt)
{
    const ground_case& c = GetParam();
    const std::vector<vx_physics_mesh_part> parts = ground_parts(c.split_ground);
    bare_world plain(false);
    bare_world narrowed(true);
    for (bare_world* world : {&plain, &narrowed})
    {
        fill(*world, c, parts, pose_at(0.1, 1.5, -0.2, 0.3));
    }
    for (int tick = 0; tick < 240; ++tick)
    {
        plain.step();
        narrowed.step();
    }
    // The box children's contacts come from the box routine (up to four a triangle), met by the
    // solver in another order, so the poses agree closely, not bitwise.
    const btTransform& a = plain.body->getWorldTransform();
    const btTransform& b = narrowed.body->getWorldTransform();
    EXPECT_LT(a.getOrigin().distance(b.getOrigin()), 0.05);
    EXPECT_LT(a.getRotation().angleShortestPath(b.getRotation()), 0.02);
    // At rest on the ground, not through it: the slab's middle is 0.5 m over its lowest face.
    const btScalar ground = gentle_slope(b.getOrigin().x(), b.getOrigin().z());
    EXPECT_NEAR(b.getOrigin().y() - ground, 0.5, 0.15);
    EXPECT_LT(narrowed.body->getLinearVelocity().length(), 0.05);
}

INSTANTIATE_TEST_SUITE_P(Cases, PhysicsCompoundMeshGroundTest,
                         ::testing::Values(ground_case{"one_mesh", false, false},
                                           ground_case{"across_two_meshes", true, false},
                                           ground_case{"meshes_entered_first", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The scene's own world has the algorithm: a floating compound keeps no manifold with the ground.
TEST(PhysicsCompoundMeshScene, FloatingCompoundBodyKeepsNoManifoldWithTheGround)
{
    vx_physics_scene scene;
    scene.init_world();
    vx_physics_mesh_part ground = make_ground_part(-10, 10, -10, 10, gentle_slope);
    scene.create_triangle_meshes_prebuilt(make_mesh_group({&ground}));
    auto* body = scene.create_compound_shape({0, 10, 0}, 10.0f, 0, 0, true, true);
    for (int b = 0; b < 50; ++b)
    {
        vx_mat4d local;
        local.set_translation({0.5 * (b % 10), 0.5 * (b / 10), 0.0});
        body->add_box(local, {0.25f, 0.25f, 0.25f});
    }
    scene.tick_synchronous(nullptr, 60, true);
    scene.tick_synchronous(nullptr, 60, true);
    ASSERT_TRUE(body->body);
    EXPECT_EQ(scene.simulation().dispatcher().getNumManifolds(), 0);
}

} // namespace

namespace
{

// Grounds whose every triangle lies in these planes: level, or a crest along x = 0 falling 0.3 a
// metre to either side.
float level_ground(float, float)
{
    return 0.0f;
}
float crest_ground(float x, float)
{
    return -0.3f * std::fabs(x);
}

using ground_height = float (*)(float, float);

std::vector<vx_physics_mesh_part> box_case_ground(ground_height height, bool split)
{
    std::vector<vx_physics_mesh_part> parts;
    if (split)
    {
        parts.push_back(make_ground_part(-6, 0, -6, 6, height));
        parts.push_back(make_ground_part(0, 6, -6, 6, height));
    }
    else
    {
        parts.push_back(make_ground_part(-6, 6, -6, 6, height));
    }
    return parts;
}

// The box child: not a cube, turned and moved off the compound's origin.
const btVector3 one_box_half(0.3, 0.15, 0.2);
const btTransform one_box_local(btQuaternion(btVector3(0, 1, 0), 0.5), btVector3(0.1, 0.05, -0.1));

// The compound's pose that sinks the box `depth` under the ground (sampled over its faces).
btTransform sunk_pose(ground_height height, btScalar x, btScalar z, const btQuaternion& turn, btScalar depth)
{
    btTransform pose(turn, btVector3(x, 0, z));
    const btTransform box = pose * one_box_local;
    btScalar lowest = BT_LARGE_FLOAT;
    for (int axis = 0; axis < 3; ++axis)
    {
        for (const btScalar side : {-1.0, 1.0})
        {
            for (int i = 0; i <= 40; ++i)
            {
                for (int j = 0; j <= 40; ++j)
                {
                    btVector3 local;
                    local[axis] = side;
                    local[(axis + 1) % 3] = -1 + i / 20.0;
                    local[(axis + 2) % 3] = -1 + j / 20.0;
                    const btVector3 at = box(local * one_box_half);
                    lowest = std::min(lowest, at.y() - btScalar(height(float(at.x()), float(at.z()))));
                }
            }
        }
    }
    pose.getOrigin().setY(-lowest - depth);
    return pose;
}

struct box_point
{
    int mesh = 0;
    int triangle = 0;
    btVector3 normal;
    btScalar distance = 0;
    btVector3 on_box;
    btVector3 on_ground;
};

std::vector<box_point> box_points(btDiscreteDynamicsWorld& world)
{
    std::vector<box_point> points;
    btDispatcher& dispatcher = *world.getDispatcher();
    const btCollisionObjectArray& objects = world.getCollisionObjectArray();
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i)
    {
        const btPersistentManifold& manifold = *dispatcher.getManifoldByIndexInternal(i);
        EXPECT_EQ(manifold.getBody0()->getCollisionShape()->getShapeType(), COMPOUND_SHAPE_PROXYTYPE);
        const int mesh = objects.findLinearSearch(const_cast<btCollisionObject*>(manifold.getBody1()));
        for (int p = 0; p < manifold.getNumContacts(); ++p)
        {
            const btManifoldPoint& point = manifold.getContactPoint(p);
            points.push_back({mesh, point.m_index1, point.m_normalWorldOnB, point.getDistance(),
                              point.m_positionWorldOnA, point.m_positionWorldOnB});
        }
    }
    return points;
}

struct box_pose_case
{
    const char* name;
    ground_height height;
    bool split;
    btScalar x;
    btScalar z;
    btQuaternion turn;
    btScalar depth;
};

void PrintTo(const box_pose_case& c, std::ostream* out)
{
    *out << c.name;
}

class PhysicsCompoundMeshBoxTest : public ::testing::TestWithParam<box_pose_case>
{
};

// One collision pass from nothing: Bullet's algorithm gives one point a triangle (the deepest, by
// GJK or EPA), the box routine up to four (the manifold keeps four of all). A triangle with points
// both ways has the same normal and deepest distance, the deepest point is as deep, and every
// point lies on the box's surface and on the ground.
TEST_P(PhysicsCompoundMeshBoxTest, ContactsHaveThePlainAlgorithmsNormalsAndDepths)
{
    const box_pose_case& c = GetParam();
    const std::vector<vx_physics_mesh_part> parts = box_case_ground(c.height, c.split);
    const btTransform pose = sunk_pose(c.height, c.x, c.z, c.turn, c.depth);
    bare_world plain(false);
    bare_world boxed(true);
    for (bare_world* world : {&plain, &boxed})
    {
        for (const vx_physics_mesh_part& part : parts)
        {
            world->add_mesh(part);
        }
        world->add_one_box(pose, one_box_local, one_box_half);
        world->world->performDiscreteCollisionDetection();
    }
    const std::vector<box_point> expected = box_points(*plain.world);
    const std::vector<box_point> found = box_points(*boxed.world);
    ASSERT_FALSE(expected.empty());
    btScalar deepest_expected = BT_LARGE_FLOAT;
    btScalar deepest_found = BT_LARGE_FLOAT;
    for (const box_point& e : expected)
    {
        deepest_expected = std::min(deepest_expected, e.distance);
        btScalar deepest = BT_LARGE_FLOAT;
        for (const box_point& f : found)
        {
            if (f.mesh == e.mesh && f.triangle == e.triangle)
            {
                EXPECT_LT(f.normal.angle(e.normal), 0.01) << "triangle " << e.triangle;
                deepest = std::min(deepest, f.distance);
            }
        }
        if (deepest < BT_LARGE_FLOAT)
        {
            EXPECT_NEAR(deepest, e.distance, 0.002) << "triangle " << e.triangle;
        }
    }
    const btTransform box = pose * one_box_local;
    for (const box_point& f : found)
    {
        deepest_found = std::min(deepest_found, f.distance);
        // On the box's surface, on its side facing the ground.
        const btVector3 local = box.invXform(f.on_box);
        btScalar outside = -BT_LARGE_FLOAT;
        for (int axis = 0; axis < 3; ++axis)
        {
            outside = std::max(outside, std::fabs(local[axis]) - one_box_half[axis]);
        }
        EXPECT_NEAR(outside, 0.0, 0.005) << "triangle " << f.triangle;
        EXPECT_LT((f.on_box - box.getOrigin()).dot(f.normal), 0.0);
        // On the ground, the other point along the normal.
        EXPECT_NEAR(f.on_ground.y(), c.height(float(f.on_ground.x()), float(f.on_ground.z())), 1e-5);
        EXPECT_LT((f.on_ground + f.normal * f.distance).distance(f.on_box), 1e-6);
    }
    EXPECT_NEAR(deepest_found, deepest_expected, 0.002);
    EXPECT_GE(found.size(), expected.size());
}

const btQuaternion level = btQuaternion::getIdentity();

INSTANTIATE_TEST_SUITE_P(
    Poses, PhysicsCompoundMeshBoxTest,
    ::testing::Values(box_pose_case{"resting", level_ground, false, 0.3, 0.4, level, 0.01},
                      // Deeper than the margins: Bullet's cores overlap and EPA gives the depth.
                      box_pose_case{"sunk_deep", level_ground, false, 0.3, 0.4, level, 0.09},
                      box_pose_case{"on_an_edge", level_ground, false, 0.3, 0.4,
                                    btQuaternion(btVector3(0, 0, 1), 0.35), 0.02},
                      box_pose_case{"on_a_corner", level_ground, false, 0.3, 0.4,
                                    btQuaternion(btVector3(1, 0, 1).normalized(), 0.6), 0.02},
                      box_pose_case{"across_triangle_edges", level_ground, false, 0.0, 0.0, level, 0.015},
                      box_pose_case{"across_a_crest", crest_ground, false, 0.0, 0.3, level, 0.02},
                      box_pose_case{"tilted_across_a_crest", crest_ground, false, 0.1, 0.3,
                                    btQuaternion(btVector3(0, 0, 1), 0.2), 0.02},
                      box_pose_case{"across_two_meshes", level_ground, true, 0.05, 0.3, level, 0.015}),
    [](const auto& info) { return std::string(info.param.name); });

struct box_motion_case
{
    const char* name;
    ground_height height;
    bool split;
    btTransform start;
    btVector3 velocity;
};

void PrintTo(const box_motion_case& c, std::ostream* out)
{
    *out << c.name;
}

class PhysicsCompoundMeshBoxMotionTest : public ::testing::TestWithParam<box_motion_case>
{
};

// Dropped, the box comes to rest where Bullet's algorithm leaves it; sliding across triangle edges
// (inner ones and those where two meshes meet) it neither catches on them nor leaves the ground,
// and stops.
TEST_P(PhysicsCompoundMeshBoxMotionTest, BoxEndsWhereThePlainAlgorithmLeavesIt)
{
    const box_motion_case& c = GetParam();
    const std::vector<vx_physics_mesh_part> parts = box_case_ground(c.height, c.split);
    bare_world plain(false);
    bare_world boxed(true);
    for (bare_world* world : {&plain, &boxed})
    {
        for (const vx_physics_mesh_part& part : parts)
        {
            world->add_mesh(part);
        }
        world->add_one_box(c.start, one_box_local, one_box_half);
        world->body->setLinearVelocity(c.velocity);
        // Friction that holds the box on the slope (0.5 combined with the ground's).
        world->body->setFriction(1);
    }
    btScalar fastest_rise = 0;
    btScalar highest = -BT_LARGE_FLOAT;
    for (int tick = 0; tick < 240; ++tick)
    {
        plain.step();
        boxed.step();
        if (tick > 30)
        {
            fastest_rise = std::max(fastest_rise, boxed.body->getLinearVelocity().y());
            highest = std::max(highest, boxed.body->getWorldTransform().getOrigin().y());
        }
    }
    const btTransform& a = plain.body->getWorldTransform();
    const btTransform& b = boxed.body->getWorldTransform();
    EXPECT_LT(boxed.body->getLinearVelocity().length(), 0.05);
    EXPECT_LT(fastest_rise, 0.2);
    if (c.velocity.isZero())
    {
        EXPECT_LT(a.getOrigin().distance(b.getOrigin()), 0.05);
        EXPECT_LT(a.getRotation().angleShortestPath(b.getRotation()), 0.03);
    }
    else
    {
        // Level on level ground: the box's lowest face 0.05 m under the compound's origin.
        EXPECT_NEAR(highest, 0.1, 0.01);
        EXPECT_NEAR(b.getOrigin().y(), 0.1, 0.01);
        // Coulomb friction (0.5 combined) stops it within v^2 / (2 mu g); catching on an edge
        // would stop it short.
        const btScalar coulomb = c.velocity.length2() / (2 * 0.5 * 10);
        const btScalar travel = (b.getOrigin() - c.start.getOrigin()).length();
        EXPECT_GT(travel, 0.7 * coulomb);
        EXPECT_LT(travel, 1.1 * coulomb);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Motions, PhysicsCompoundMeshBoxMotionTest,
    ::testing::Values(box_motion_case{"dropped_tilted", level_ground, false,
                                      btTransform(btQuaternion(btVector3(1, 0, 1).normalized(), 0.4),
                                                  btVector3(0.2, 0.8, 0.1)),
                                      btVector3(0, 0, 0)},
                      box_motion_case{
                          "dropped_on_a_slope", crest_ground, false,
                          btTransform(btQuaternion(btVector3(1, 0, 0), 0.3), btVector3(1.5, 0.2, 0.1)),
                          btVector3(0, 0, 0)},
                      box_motion_case{"sliding_across_triangle_edges", level_ground, false,
                                      btTransform(level, btVector3(-2.5, 0.1, 0.3)), btVector3(4, 0, 1)},
                      box_motion_case{"sliding_across_two_meshes", level_ground, true,
                                      btTransform(level, btVector3(-2.5, 0.1, 0.3)), btVector3(4, 0, 0.5)}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
