// Target-driven bodies, ghosts, joints held by dying bodies, and create/destroy in every order.

#include "engine/physics/tests/physics_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{
// ---- Target-driven ("no forces") bodies ----

struct target_case
{
    const char* name;
    // Goes to run_ticks as the substep rate: 60 means substeps of 1/60 s, 180 of 1/180 s.
    std::uint32_t rate;
    bool authority;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the name in failure
// messages instead of the struct's raw bytes.
void PrintTo(const target_case& c, std::ostream* out)
{
    *out << c.name;
}

class PhysicsTargetTest : public PhysicsSceneFixture, public ::testing::WithParamInterface<target_case>
{
};

// The angle is in radians. The shortest path matters because q and -q are the same rotation, and a
// plain quaternion angle could come out large for two equal poses.
btScalar angle_between(const btTransform& a, const btTransform& b)
{
    return a.getRotation().angleShortestPath(b.getRotation());
}

TEST_P(PhysicsTargetTest, NoForcesBodyReachesItsTargetAndStaysThere)
{
    const target_case& c = GetParam();
    auto* box = scene.create_box({10, 5, 0}, {0.5f, 0.5f, 0.5f}, 1.0f, 0, 0, true, false);
    // Creation is a queued command, so it has to run before the body can be looked at.
    scene.execute_events();
    ASSERT_NE(box->body->getCollisionFlags() & physics_no_forces_flag, 0);
    // Until a target is set, the target is the body's own pose. That is why an untouched no-forces
    // body stays where it was made.
    EXPECT_TRUE(box->body->get_target_transform() == box->body->getWorldTransform());

    // The target differs from the start in all three coordinates and in rotation, so a body that
    // followed only one of the two would fail.
    const btTransform target(btQuaternion(btVector3(0, 1, 0), 0.7), btVector3(12, 6, 1));
    box->body->set_target_transform(target);
    // A new target does not move a sleeping body (SleepingNoForcesBodyDoesNotMove holds that
    // down), so the body is woken explicitly.
    box->body->activate();
    // One tick moves it there, whatever the substeps (gravity pulls it down by g h^2 per substep).
    run_ticks(1, c.rate, c.authority);
    // With g 10 and a 1/60 s substep the pull is 10 / 3600, about 0.0028, which the 0.005 takes
    // in. At 1/180 s it is only about 0.0003.
    EXPECT_LT(box->body->getWorldTransform().getOrigin().distance(target.getOrigin()), 0.005) << c.name;
    EXPECT_LT(angle_between(box->body->getWorldTransform(), target), 1e-3) << c.name;

    run_ticks(30, c.rate, c.authority);
    // These read the object's own copy of the pose, not Bullet's, so they also cover the read-back
    // after a tick. Elements 12 to 14 are the x, y and z of the translation.
    EXPECT_NEAR(box->transform[12], 12.0, 0.005) << c.name;
    EXPECT_NEAR(box->transform[13], 6.0, 0.005) << c.name;
    EXPECT_NEAR(box->transform[14], 1.0, 0.005) << c.name;
    EXPECT_LT(angle_between(mat4d_to_bt_transform(box->transform), target), 1e-3) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Rates, PhysicsTargetTest,
                         ::testing::Values(target_case{"authority_60", 60, true},
                                           target_case{"authority_180", 180, true},
                                           target_case{"client_180", 180, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsSceneFixture, NoForcesBodyWithoutANewTargetHoldsItsCreationTransform)
{
    auto* held = scene.create_box({10, 5, 0}, {0.5f, 0.5f, 0.5f}, 1.0f, 0, 0, true, true);
    // The control: the same box without the no-forces flag. Its fall shows that gravity acts here,
    // so the other one is really being held. Two seconds at g 10 are about 20 m, from 5 to around
    // -15.
    auto* free = scene.create_box({14, 5, 0}, {0.5f, 0.5f, 0.5f}, 1.0f, 0, 0, false, true);
    run_ticks(120, 120);
    EXPECT_NEAR(held->transform[13], 5.0, 0.005);
    // Much tighter than the height's tolerance, since gravity pulls along y only and nothing
    // disturbs x.
    EXPECT_NEAR(held->transform[12], 10.0, 1e-6);
    EXPECT_LT(free->transform[13], -10.0);
}

TEST_F(PhysicsSceneFixture, NoForcesBodyHoldsATargetJustAboveASurface)
{
    // A target just above the default box's top: the body rests there, held by the target.
    auto* box = scene.create_box({0, 3, 0}, {0.25f, 0.25f, 0.25f}, 1.0f, 0, 0, true, true);
    scene.execute_events();
    // The box's half height is 0.25, so its underside aims for 0.76 - 0.25 = 0.51, 1 cm over the
    // default box's top at 0.5.
    box->body->set_target_transform(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.76, 0)));
    run_ticks(60);
    EXPECT_NEAR(box->transform[13], 0.76, 0.01);
}

TEST_F(PhysicsSceneFixture, SleepingNoForcesBodyDoesNotMove)
{
    auto* box = scene.create_box({10, 5, 0}, {0.5f, 0.5f, 0.5f}, 1.0f, 0, 0, true, false);
    scene.execute_events();
    // Put to sleep by hand once the body exists. No activate() follows the new target, unlike in
    // PhysicsTargetTest, and that is the whole point of the case.
    box->body->setActivationState(ISLAND_SLEEPING);
    box->body->set_target_transform(btTransform(btQuaternion::getIdentity(), btVector3(20, 5, 0)));
    run_ticks(10);
    // An exact comparison: a sleeping body must not creep toward its target even slightly.
    EXPECT_EQ(box->transform.translation(), vx_vec3d(10, 5, 0));
}

// ---- Ghosts ----

class PhysicsGhostTest : public PhysicsSceneFixture
{
protected:
    // Queues a sphere ghost of radius 0.5 and places it. create_ghost takes no position, so the
    // transform is set separately. The handle shows the new transform at once, before any tick,
    // which the check inside relies on.
    vx_physics_ghost_object* make_ghost(const vx_vec3d& at)
    {
        auto* ghost = scene.create_ghost(vx_make_owned<btSphereShape>(0.5), 1, 127);
        vx_mat4d t;
        t.set_translation(at);
        scene.set_transform_ghost(ghost, t);
        EXPECT_EQ(ghost->transform.translation(), at);
        return ghost;
    }

    // Hands back a list of its own, so a result kept from before a later collect_contacts call can
    // be compared with the new one.
    vx_ring_array<vx_physics_contact> contacts_of(const vx_physics_ghost_object& ghost)
    {
        vx_ring_array<vx_physics_contact> out;
        ghost.get_contacts(out);
        return out;
    }
};

TEST_F(PhysicsGhostTest, GhostsReportWhatTouchesThemAndForgetItOnceApart)
{
    // Both spheres reach down to 0.8 - 0.5 = 0.3, which is 0.2 into the box's top at 0.5. At 0.3
    // apart they overlap each other as well.
    auto* a = make_ghost({0, 0.8, 0});
    auto* b = make_ghost({0.3, 0.8, 0});
    run_ticks(1);
    ASSERT_EQ(scene.registry().list<e_physics_list::ghosts>().size(), 2u);
    EXPECT_NE(a->ghost->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE, 0);
    // The way back from Bullet's object to the engine's handle. A ghost keeps its collision object
    // in ghost and has no rigid body.
    EXPECT_EQ(a->ghost->getUserPointer(), a);
    EXPECT_FALSE(a->body);

    for (vx_physics_ghost_object* ghost : {a, b})
    {
        const vx_ring_array<vx_physics_contact> contacts = contacts_of(*ghost);
        ASSERT_FALSE(contacts.empty());
        bool saw_box = false;
        // The other ghost may be in the list too, so the box is searched for rather than expected
        // first.
        for (const vx_physics_contact& contact : contacts)
        {
            if (contact.other == default_box)
            {
                saw_box = true;
                // From the box toward the ghost, on the box's top.
                EXPECT_GT(contact.normal.y, 0.9f);
                EXPECT_NEAR(contact.point.y, 0.5, 0.01);
            }
        }
        EXPECT_TRUE(saw_box);
    }
    // A ghost does not push what it touches.
    EXPECT_TRUE(default_box->body->isStaticObject());

    // Only one ghost is moved. The other must keep its contacts, which shows that a ghost's list
    // is emptied because it left and not because a tick passed.
    vx_mat4d away;
    away.set_translation({0, 5, 0});
    scene.set_transform_ghost(a, away);
    run_ticks(1);
    EXPECT_TRUE(contacts_of(*a).empty());
    EXPECT_FALSE(contacts_of(*b).empty());
}

// A crowd of ghosts (more than are read in order) over the box, some touching it and each
// other: the contacts read side by side on the physics threads are those each ghost reads alone.
TEST_F(PhysicsGhostTest, ManyGhostsReadSideBySideAsEachReadsAlone)
{
    std::vector<vx_physics_ghost_object*> crowd;
    const auto count = static_cast<int>(vx_physics_registry::ghosts_read_side_by_side) + 88;
    // Rows of 40 along x, stacked 0.4 apart. For example, i = 47 gives x = 0.02 * 7 - 0.4 = -0.26,
    // y = 0.7 + 0.4 = 1.1 and z = 0.05. The bottom row reaches into the box; higher rows only meet
    // other ghosts.
    for (int i = 0; i < count; ++i)
        crowd.push_back(make_ghost({0.02 * (i % 40) - 0.4, 0.7 + 0.4 * (i / 40), 0.01 * (i % 7)}));
    run_ticks(2);
    std::size_t touching = 0;
    for (vx_physics_ghost_object* ghost : crowd)
    {
        const vx_ring_array<vx_physics_contact> shared = contacts_of(*ghost);
        // Reads the same ghost again by itself, with no step in between, so both lists describe
        // the same world. The comparison is exact and includes the order of the contacts.
        ghost->collect_contacts(scene.simulation().world());
        const vx_ring_array<vx_physics_contact> alone = contacts_of(*ghost);
        ASSERT_EQ(shared.size(), alone.size());
        for (std::uint32_t c = 0; c < alone.size(); ++c)
        {
            EXPECT_EQ(shared.at(c).point, alone.at(c).point);
            EXPECT_EQ(shared.at(c).other, alone.at(c).other);
        }
        touching += alone.empty() ? 0 : 1;
    }
    // Keeps the loop from passing on empty lists alone. The crowd has at least 88 ghosts, so the
    // unsigned subtraction cannot wrap.
    EXPECT_GT(touching, crowd.size() - 50);
}

// Query-only ghosts (a character's hit ghosts): a crowd of them in one place forms no pairs, so
// the step does no work for them, while rays still find every one.
TEST_F(PhysicsGhostTest, QueryOnlyGhostsFormNoPairsButRaysFindThem)
{
    std::vector<vx_physics_ghost_object*> crowd;
    for (int i = 0; i < 8; ++i)
    {
        // The last argument makes the ghost query-only. make_ghost leaves it at its default, so
        // these are created directly, at a height where a sensing ghost would touch the box.
        crowd.push_back(scene.create_ghost(vx_make_owned<btSphereShape>(0.5), 1, 127, false));
        vx_mat4d t;
        t.set_translation({0.05 * i, 0.8, 0});
        scene.set_transform_ghost(crowd.back(), t);
    }
    auto* sensing = make_ghost({0, 0.8, 0});
    // Taken while the creations are still queued, so it counts the pairs from before any of these
    // ghosts entered the world.
    const int pairs_before = scene.simulation().world().getPairCache()->getNumOverlappingPairs();
    run_ticks(2);

    for (vx_physics_ghost_object* ghost : crowd)
    {
        EXPECT_TRUE(contacts_of(*ghost).empty());
        // Stricter than having no contacts: Bullet lists an overlapping object as soon as the
        // bounding boxes meet, even if the shapes do not touch.
        EXPECT_EQ(ghost->ghost->getNumOverlappingObjects(), 0);
    }
    // An ordinary ghost among them still senses the box under it, and none of them.
    bool saw_box = false;
    for (const vx_physics_contact& contact : contacts_of(*sensing))
    {
        saw_box = saw_box || contact.other == default_box;
        for (vx_physics_ghost_object* ghost : crowd)
            EXPECT_NE(contact.other, ghost);
    }
    EXPECT_TRUE(saw_box);
    // Only the sensing ghost's pair with the box was added.
    EXPECT_EQ(scene.simulation().world().getPairCache()->getNumOverlappingPairs(), pairs_before + 1);

    vx_ring_array<vx_physics_ray_hit> hits;
    // The ray runs along x through the centre of every ghost at y 0.8, and passes 0.3 over the
    // box's top.
    ASSERT_TRUE(scene.ray_cast_all({{-2, 0.8, 0}, {2, 0.8, 0}}, hits, 1, 127));
    std::size_t found = 0;
    // The ray can meet the sensing ghost as well, so only hits on the crowd are counted.
    for (const vx_physics_ray_hit& hit : hits)
        found += std::count(crowd.begin(), crowd.end(), hit.object) > 0 ? 1 : 0;
    EXPECT_EQ(found, crowd.size());
}

TEST_F(PhysicsGhostTest, IgnoredObjectsAreNotReportedAndDyingBodiesLeaveIgnoreLists)
{
    // All three objects overlap: the sphere lies wholly inside the box, and the other ghost is 0.2
    // away. An empty contact list can then only come from the ignore lists.
    auto* ghost = make_ghost({20, 0, 0});
    auto* box = scene.create_box({20, 0, 0}, {1, 1, 1}, 0.0f, 0, 0, false, false);
    auto* other = make_ghost({20.2, 0, 0});
    scene.set_ghost_ignore_collisions(ghost, box, true);
    scene.set_ghost_ignore_collisions_ghost(ghost, other, true);
    // A null body must be accepted and add nothing, hence two entries below and not three.
    scene.set_ghost_ignore_collisions(ghost, nullptr, true);
    run_ticks(1);
    EXPECT_TRUE(contacts_of(*ghost).empty());
    EXPECT_EQ(ghost->ghost->getNumObjectsWithoutCollision(), 2);

    scene.destroy_box(box);
    scene.destroy_ghost(other);
    scene.execute_events();
    // The ignore list holds plain pointers to collision objects, so an entry that outlived its
    // object would dangle.
    EXPECT_EQ(ghost->ghost->getNumObjectsWithoutCollision(), 0);
    EXPECT_EQ(ghost->user_data.load(), nullptr);
}

// ---- Joints held by a dying body ----

class PhysicsJointTest : public PhysicsSceneFixture
{
protected:
    // A ball-socket between two live bodies, made by its command.
    vx_physics_constraint* join(vx_physics_scene_object* a, vx_physics_scene_object* b)
    {
        // The pivots sit 1 m below a and 1 m above b. With bodies at heights 10 and 8 both land on
        // 9, so the joint starts without any error to correct.
        vx_physics_constraint* handle = scene.create_constraint_ball_socket(a, b, {0, -1, 0}, {0, 1, 0}, 0);
        // Run at once, so that callers get a handle whose Bullet constraint is already in the
        // world.
        scene.execute_events();
        return handle;
    }
};

TEST_F(PhysicsJointTest, DestroyingAJointedBodyFirstTakesTheJointOutOfTheWorld)
{
    // Mass 0 makes this body static, so it can carry the other one.
    auto* top = scene.create_box({30, 10, 0}, {0.5f, 0.5f, 0.5f}, 0.0f, 0, 0, false, false);
    auto* hanging = scene.create_box({30, 8, 0}, {0.5f, 0.5f, 0.5f}, 1.0f, 0, 0, false, false);
    scene.execute_events();
    vx_physics_constraint* joint = join(top, hanging);
    scene.set_constraint_ball_socket_feedback(joint, true);
    // A value the joint could not produce here, so the check below passes only if the ticks really
    // write the impulse.
    joint->applied_impulse = 123.0f;
    run_ticks(30);
    EXPECT_NEAR(hanging->transform[13], 8.0, 0.05);
    // The body's weight (1 kg at g 10) over one 1/60 s substep, all along y.
    EXPECT_NEAR(joint->applied_impulse, 10.0f / 60.0f, 0.01f);

    scene.destroy_box(top);
    scene.execute_events();
    EXPECT_EQ(scene.simulation().world().getNumConstraints(), 0);
    // The Bullet constraint is gone but the handle lives on. It forgets the dead body and keeps
    // the live one, while the live body drops its own references to the joint, which would
    // otherwise point at freed memory.
    EXPECT_FALSE(joint->constraint);
    EXPECT_EQ(joint->object_a, nullptr);
    EXPECT_EQ(joint->object_b, hanging);
    EXPECT_TRUE(hanging->constraints.empty());
    EXPECT_EQ(hanging->body->getNumConstraintRefs(), 0);
    // The handle stays listed until its own destroy; the freed body falls.
    EXPECT_EQ(scene.registry().list<e_physics_list::ball_socket_constraints>().size(), 1u);
    run_ticks(30);
    // Half a second of free fall at g 10 is about 1.25 m, from 8 to around 6.75.
    EXPECT_LT(hanging->transform[13], 7.0);
}

TEST_F(PhysicsJointTest, TeardownWithLiveJointsAndRopesIsClean)
{
    auto* a = scene.create_box({30, 10, 0}, {0.5f, 0.5f, 0.5f}, 0.0f, 0, 0, false, false);
    auto* b = scene.create_sphere({30, 8, 0}, 0.5f, 1.0f, 0, 0, false);
    scene.execute_events();
    join(a, b);
    vx_ring_array<vx_physics_rope_anchor> anchors;
    anchors.push_back({0, a, {}});
    anchors.push_back({3, b, {}});
    scene.create_rope({30, 10, 0}, {}, {30, 8, 0}, {}, 2, 1.0f, anchors, 2.0f);
    run_ticks(5);
    vx_physics_world& world = scene.simulation().world();
    // Confirms that the joint and the rope are really in the world; without this the zeros below
    // would prove nothing.
    ASSERT_EQ(world.getNumConstraints(), 1);
    ASSERT_EQ(world.getSoftBodyArray().size(), 1);

    // Joints leave before the bodies they hold, and nothing is left in the world or the lists.
    scene.registry().destroy();
    EXPECT_EQ(world.getNumConstraints(), 0);
    // Zero includes the default box, which is an ordinary entry in the list of boxes.
    EXPECT_EQ(world.getNumCollisionObjects(), 0);
    EXPECT_EQ(world.getSoftBodyArray().size(), 0);
    EXPECT_TRUE(scene.registry().list<e_physics_list::ball_socket_constraints>().empty());
    EXPECT_TRUE(scene.registry().list<e_physics_list::ropes>().empty());
    EXPECT_TRUE(scene.registry().list<e_physics_list::boxes>().empty());
}

TEST_F(PhysicsJointTest, HingeAngleAndSliderPositionAreReadBack)
{
    auto* base = scene.create_box({40, 10, 0}, {0.5f, 0.5f, 0.5f}, 0.0f, 0, 0, false, false);
    auto* wheel = scene.create_box({40, 10, 2}, {0.5f, 0.5f, 0.5f}, 1.0f, 0, 0, false, true);
    auto* rail = scene.create_box({50, 10, 0}, {0.5f, 0.5f, 0.5f}, 0.0f, 0, 0, false, false);
    auto* carriage = scene.create_box({50, 10, 2}, {0.5f, 0.5f, 0.5f}, 1.0f, 0, 0, false, true);
    scene.execute_events();

    vx_mat4d frame_a;
    // Frame a lies 2 m along z from the static body, exactly where the moving one is created, so
    // neither joint starts out of place.
    frame_a.set_translation(vx_vec3d(0, 0, 2));
    const vx_mat4d frame_b;
    vx_physics_constraint* hinge = scene.create_constraint_hinge(base, wheel, frame_a, frame_b, 1);
    scene.set_constraint_hinge_power(hinge, true, 1000.0f, 1.0f);
    vx_physics_constraint* slider = scene.create_constraint_slider(rail, carriage, frame_a, frame_b, 1);
    // Five metres each way leaves the carriage far more travel than the 0.2 m asked for below.
    scene.set_constraint_slider_linear_limits(slider, -5.0f, 5.0f);
    scene.set_constraint_slider_power(slider, true, 1000.0f, 1.0f);

    run_ticks(30);
    // The sign depends on the joint's axis convention, which is not at issue here, so either
    // direction counts.
    EXPECT_GT(std::fabs(hinge->get_position()), 0.2f);
    // The handle's position must equal Bullet's current angle after the last tick. The cast is
    // valid only because this handle came from create_constraint_hinge.
    EXPECT_FLOAT_EQ(
        hinge->get_position(),
        static_cast<float>(static_cast<btHingeConstraint*>(hinge->constraint.get())->getHingeAngle()));
    EXPECT_GT(std::fabs(slider->get_position()), 0.2f);
}

// ---- Create and destroy in every order ----

struct kind
{
    const char* name;
    // Creates one object and gives back the call that queues its destruction.
    std::function<std::function<void()>(vx_physics_scene&)> create;
    // Counts what create added, scaled so that one creation reads as 1. The box entry takes off
    // the default box, and the triangle mesh entry halves its list because its group holds two
    // meshes.
    std::function<std::uint32_t(const vx_physics_scene&)> count;
};

void PrintTo(const kind& c, std::ostream* out)
{
    *out << c.name;
}

// When the destroy command comes relative to the creation. In the last two orders it never comes,
// and the scene's destructor has to deal with a creation still queued or with a live object.
enum class e_order
{
    same_batch,
    after_steps,
    destroyed_twice,
    never_executed,
    never_destroyed,
};

struct order_case
{
    const char* name;
    e_order order;
};

void PrintTo(const order_case& c, std::ostream* out)
{
    *out << c.name;
}

// Every kind is run through every order, so 10 kinds and 5 orders make 50 tests. A new entry needs
// a count that reads 0 before its creation and 1 after.
const kind kinds[] = {
    {"box",
     [](vx_physics_scene& s) -> std::function<void()>
     {
         auto* o = s.create_box({3, 2, 0}, {0.5f, 0.5f, 0.5f}, 1.0f, 0, 0, false, false);
         // Captures the scene by reference and the object by raw pointer, so it may be called only
         // while the scene is alive.
         return [&s, o] { s.destroy_box(o); };
     },
     [](const vx_physics_scene& s) { return s.registry().list<e_physics_list::boxes>().size() - 1; }},
    {"cylinder",
     [](vx_physics_scene& s) -> std::function<void()>
     {
         auto* o = s.create_cylinder({3, 2, 0}, 1.0f, 0.5f, 1.0f, 0, 0, true, 1);
         return [&s, o] { s.destroy_cylinder(o); };
     },
     [](const vx_physics_scene& s) { return s.registry().list<e_physics_list::cylinders>().size(); }},
    {"sphere",
     [](vx_physics_scene& s) -> std::function<void()>
     {
         auto* o = s.create_sphere({3, 2, 0}, 0.5f, 1.0f, 0, 0, true);
         return [&s, o] { s.destroy_sphere(o); };
     },
     [](const vx_physics_scene& s) { return s.registry().list<e_physics_list::spheres>().size(); }},
    {"capsule",
     [](vx_physics_scene& s) -> std::function<void()>
     {
         auto* o = s.create_capsule({3, 2, 0}, 0.3f, 1.0f, 1.0f, 0, 0, false, false, 3);
         return [&s, o] { s.destroy_capsule(o); };
     },
     [](const vx_physics_scene& s) { return s.registry().list<e_physics_list::capsules>().size(); }},
    {"capsule_tree",
     [](vx_physics_scene& s) -> std::function<void()>
     {
         auto* o = s.create_capsule_tree({3, 2, 0}, 0.3f, 4.0f, 0.0f, 0, 0);
         return [&s, o] { s.destroy_capsule_tree(o); };
     },
     [](const vx_physics_scene& s) { return s.registry().list<e_physics_list::capsule_trees>().size(); }},
    {"convex_mesh",
     [](vx_physics_scene& s) -> std::function<void()>
     {
         auto mesh = vx_make_owned<vx_physics_scene_object_convex_mesh>(vx_vec3d(3, 2, 0), 1.0f, 0, 0);
         mesh->pieces.set_count(1);
         mesh->pieces.at(0) = make_cube_piece(0.5f);
         mesh->build();
         // The pointer is taken before the move, which leaves mesh empty.
         auto* o = mesh.get();
         s.create_convex_mesh(std::move(mesh));
         return [&s, o] { s.destroy_convex_mesh(o); };
     },
     [](const vx_physics_scene& s) { return s.registry().list<e_physics_list::convex_meshes>().size(); }},
    {"triangle_meshes",
     [](vx_physics_scene& s) -> std::function<void()>
     {
         vx_physics_mesh_part a = make_floor_part(3, 0, 2, 0);
         vx_physics_mesh_part b = make_floor_part(9, 0, 2, 0);
         // One group with two meshes, created and destroyed as a unit.
         auto* group = s.create_triangle_meshes_prebuilt(make_mesh_group({&a, &b}));
         return [&s, group] { s.destroy_triangle_meshes(group); };
     },
     [](const vx_physics_scene& s)
     { return s.registry().list<e_physics_list::triangle_meshes>().size() / 2; }},
    {"compound",
     [](vx_physics_scene& s) -> std::function<void()>
     {
         auto* o = s.create_compound_shape({3, 2, 0}, 2.0f, 0, 0, false, false);
         vx_mat4d at;
         // Both children are added while the creation is still queued, so the body enters the
         // world complete. The box sits at the body's origin and the sphere 1 m along x.
         o->add_box(at, {0.5f, 0.5f, 0.5f});
         at.set_translation({1, 0, 0});
         o->add_sphere(at, 0.5f);
         return [&s, o] { s.destroy_compound_shape(o); };
     },
     [](const vx_physics_scene& s) { return s.registry().list<e_physics_list::compound_shapes>().size(); }},
    {"ghost",
     [](vx_physics_scene& s) -> std::function<void()>
     {
         auto* o = s.create_ghost(vx_make_owned<btBoxShape>(btVector3(1, 1, 1)), 1, 127);
         return [&s, o] { s.destroy_ghost(o); };
     },
     [](const vx_physics_scene& s) { return s.registry().list<e_physics_list::ghosts>().size(); }},
    {"rope",
     [](vx_physics_scene& s) -> std::function<void()>
     {
         // Left empty, so the rope hangs on no body and its life cycle is tested alone.
         vx_ring_array<vx_physics_rope_anchor> anchors;
         auto* o = s.create_rope({3, 2, 0}, {}, {5, 2, 0}, {}, 4, 1.0f, anchors, 2.0f);
         return [&s, o] { s.destroy_rope(o); };
     },
     [](const vx_physics_scene& s) { return s.registry().list<e_physics_list::ropes>().size(); }},
};

const order_case orders[] = {
    {"same_batch", e_order::same_batch},           {"after_steps", e_order::after_steps},
    {"destroyed_twice", e_order::destroyed_twice}, {"never_executed", e_order::never_executed},
    {"never_destroyed", e_order::never_destroyed},
};

using lifecycle_param = std::tuple<kind, order_case>;

class PhysicsLifecycleTest : public ::testing::TestWithParam<lifecycle_param>
{
};

TEST_P(PhysicsLifecycleTest, CreateAndDestroyLeaveNoTrace)
{
    const auto& [k, o] = GetParam();
    vx_physics_scene scene;
    scene.init_world();
    // Runs whatever init_world has queued, so that the baseline below already includes it.
    scene.execute_events();
    const int objects_before = scene.simulation().world().getNumCollisionObjects();

    const std::function<void()> destroy = k.create(scene);
    switch (o.order)
    {
    case e_order::same_batch:
        // Both commands now wait in the same queue, and the tick runs them back to back, creation
        // first.
        destroy();
        scene.tick_synchronous(nullptr, 60, true);
        EXPECT_EQ(k.count(scene), 0u);
        EXPECT_EQ(scene.simulation().world().getNumCollisionObjects(), objects_before);
        break;
    case e_order::after_steps:
        for (int i = 0; i < 3; ++i)
        {
            scene.tick_synchronous(nullptr, 180, true);
        }
        EXPECT_EQ(k.count(scene), 1u);
        // Greater, not one more: a single creation can add several collision objects, as the
        // two-mesh group does.
        EXPECT_GT(scene.simulation().world().getNumCollisionObjects(), objects_before);
        destroy();
        scene.tick_synchronous(nullptr, 180, true);
        EXPECT_EQ(k.count(scene), 0u);
        EXPECT_EQ(scene.simulation().world().getNumCollisionObjects(), objects_before);
        break;
    case e_order::destroyed_twice:
        // The second command finds nothing: the first one has taken the object.
        scene.execute_events();
        // Both calls are made before either command runs, so the pointer is still good when it is
        // queued. The tick then runs the pair.
        destroy();
        destroy();
        scene.tick_synchronous(nullptr, 60, true);
        EXPECT_EQ(k.count(scene), 0u);
        break;
    case e_order::never_executed:
        // Nothing to check here: the scene goes out of scope with the creation still queued, and
        // the test is that this ends cleanly.
        break;
    case e_order::never_destroyed:
        scene.tick_synchronous(nullptr, 60, true);
        EXPECT_EQ(k.count(scene), 1u);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, PhysicsLifecycleTest,
                         ::testing::Combine(::testing::ValuesIn(kinds), ::testing::ValuesIn(orders)),
                         [](const auto& info) {
                             // Gives names such as box_same_batch. GoogleTest accepts only
                             // letters, digits and underscores here, and the names must be unique.
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });
} // namespace

// ---- Crowds ----

// Moving bodies crowded on one spot: below the share every pair forms; above it each body pairs
// with at most its share of the others, so the pair cache stays in proportion to the count, the
// refusals are counted, and the static floor under the crowd still pairs with every body.
TEST(PhysicsCrowd, EachMovingBodyKeepsItsShareOfPairs)
{
    constexpr std::uint32_t share = vx_physics_simulation::moving_pairs_per_body;
    // One crowd at half the share, where no body can reach its limit, and one at one and a half
    // times the share, where the limit must act.
    for (const std::uint32_t bodies : {share / 2, share * 3 / 2})
    {
        vx_physics_scene scene;
        auto* box = scene.init_world();
        // The floor's top is at -1 + 0.5 = -0.5 and the spheres reach down to -0.8, so each
        // overlaps it from the start. They are 1 mm apart, so they overlap each other too.
        auto* floor = scene.create_box({0, -1, 0}, {50.0f, 0.5f, 50.0f}, 0.0f, 1, 127, false, false);
        for (std::uint32_t i = 0; i < bodies; ++i)
            (void)scene.create_sphere({0.001 * i, -0.3, 0}, 0.5f, 1.0f, 1, 127, true);
        scene.tick_synchronous(nullptr, 60, true);
        // Read after the tick, because a body has a broadphase proxy only once it is in the world.
        const btBroadphaseProxy* floor_proxy = floor->body->getBroadphaseHandle();
        const btBroadphaseProxy* box_proxy = box->body->getBroadphaseHandle();
        const btBroadphasePairArray& all =
            scene.simulation().world().getPairCache()->getOverlappingPairArray();
        std::uint32_t floor_pairs = 0;
        std::uint32_t moving_pairs = 0;
        for (int i = 0; i < all.size(); ++i)
        {
            // A pair may hold its two proxies in either order, so both places are tested. Pairs
            // with the default box, the floor's included, go into neither count.
            const bool floor_pair = all[i].m_pProxy0 == floor_proxy || all[i].m_pProxy1 == floor_proxy;
            const bool box_pair = all[i].m_pProxy0 == box_proxy || all[i].m_pProxy1 == box_proxy;
            floor_pairs += floor_pair && !box_pair ? 1 : 0;
            moving_pairs += !floor_pair && !box_pair ? 1 : 0;
        }
        // The static floor pairs with every body.
        EXPECT_EQ(floor_pairs, bodies);
        if (bodies < share)
        {
            // Every body with every other, each pair once: 4 bodies would make 4 * 3 / 2 = 6.
            EXPECT_EQ(moving_pairs, bodies * (bodies - 1) / 2) << bodies;
            EXPECT_EQ(scene.simulation().refused_pairs(), 0u) << bodies;
            continue;
        }
        // A pair uses up a place in two bodies' shares, hence the half. Were the share 64, 96
        // bodies could form 96 * 95 / 2 = 4,560 pairs but may keep at most 96 * 64 / 2 = 3,072.
        EXPECT_LE(moving_pairs, bodies * share / 2) << bodies;
        // The lower bound is half the upper one, so a limit that refused far too many pairs would
        // fail as well.
        EXPECT_GE(moving_pairs, bodies * share / 4) << bodies;
        EXPECT_GT(scene.simulation().refused_pairs(), 0u) << bodies;
    }
}
