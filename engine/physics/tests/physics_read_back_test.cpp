/*
 * Bodies are given a known state straight in Bullet, the read-back copies it into the scene
 * objects' own transform and velocities, and the copies are compared with what the bodies hold.
 * The order is fixed: create the objects, run the queued events, write the Bullet state, read
 * back, compare. No test steps the simulation, so gravity and damping cannot change the values set
 * by hand and exact comparison is possible. The later tests carry the read-back matrix on, through
 * the quaternion conversions and through an archive into a second body.
 */
#include "engine/core/math/vx_mat.h"
#include "engine/physics/tests/physics_test_util.h"
#include "engine/physics/vx_physics_commands_state.h"
#include "engine/physics/vx_physics_read_back.h"
#include "engine/serialise/formats/physics_object_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

// The sign of the dot product tells whether b lies in the opposite half of quaternion space, and b
// is then negated before comparing. Thus (0, 0, 0, 1) and (0, 0, 0, -1) compare equal. The default
// tolerance suits single-precision components.
void expect_quat_near(const vx_quat& a, const vx_quat& b, float tolerance = 1e-6f)
{
    // q and -q are the same rotation.
    const float sign = (a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w) < 0.0f ? -1.0f : 1.0f;
    EXPECT_NEAR(a.x, sign * b.x, tolerance);
    EXPECT_NEAR(a.y, sign * b.y, tolerance);
    EXPECT_NEAR(a.z, sign * b.z, tolerance);
    EXPECT_NEAR(a.w, sign * b.w, tolerance);
}

using ReadBackFixture = PhysicsSceneFixture;

// Many bodies of several kinds, read back side by side on the physics threads: every object
// holds its own body's state, from the first list's first to the last list's last.
TEST_F(ReadBackFixture, ManyBodiesOfEveryKindEachReadTheirOwnBody)
{
    std::vector<vx_physics_scene_object*> objects;
    for (int i = 0; i < 300; ++i)
    {
        const vx_vec3d at{3.0 * i, 50.0, 0.0};
        objects.push_back(scene.create_box(at, {0.5f, 0.5f, 0.5f}, 1.0f, 0, 0, false, false));
        objects.push_back(scene.create_sphere(at + vx_vec3d{0, 0, 5}, 0.5f, 1.0f, 0, 0, false));
        objects.push_back(
            scene.create_capsule(at + vx_vec3d{0, 0, 10}, 0.3f, 1.0f, 1.0f, 0, 0, false, false, 1));
    }
    scene.execute_events();
    // The 300 rounds make 900 objects, and the added 1 stands for the scene's default box, which
    // is also in the lists. If the threshold is ever raised past 901 this stops the test, which
    // would otherwise no longer exercise the threaded path.
    ASSERT_GE(objects.size() + 1, vx_physics_registry::bodies_read_side_by_side);
    // Each body's state is derived from its index, so an object that received a neighbour's state
    // fails. Object 4, for example, gets origin (4, -2, 7), linear velocity (1, 1, -2) and angular
    // velocity (0, 0.5, 0).
    for (std::size_t i = 0; i < objects.size(); ++i)
    {
        btTransform t;
        t.setIdentity();
        t.setRotation(btQuaternion(btVector3(1, 2, 3).normalized(), 0.001 * static_cast<double>(i)));
        t.setOrigin({static_cast<double>(i), -0.5 * static_cast<double>(i), 7.0});
        objects[i]->body->setWorldTransform(t);
        objects[i]->body->setLinearVelocity({0.25 * static_cast<double>(i), 1.0, -2.0});
        objects[i]->body->setAngularVelocity({0.0, 0.125 * static_cast<double>(i), 0.0});
        // The cached copies are spoiled on purpose. No body has its origin at (-1, -1, -1) or a
        // zero linear velocity, so an object the read-back skipped cannot pass by chance.
        objects[i]->transform.set_translation({-1, -1, -1});
        objects[i]->linear_velocity = {};
        objects[i]->angular_velocity = {};
    }
    scene.registry().read_back_bodies();
    for (std::size_t i = 0; i < objects.size(); ++i)
    {
        SCOPED_TRACE(i);
        const btRigidBody& body = *objects[i]->body;
        // Exact equality holds because the expected value goes through the conversion helpers from
        // the same body, so rounding to the engine's types is the same on both sides.
        EXPECT_EQ(objects[i]->transform, vx_mat4d_from_bt_transform(body.getWorldTransform()));
        EXPECT_EQ(objects[i]->linear_velocity, vx_vec3_from_bt(body.getLinearVelocity()));
        EXPECT_EQ(objects[i]->angular_velocity, vx_vec3_from_bt(body.getAngularVelocity()));
    }
}

TEST_F(ReadBackFixture, BodyAtRestAtTheOriginReadsBackAsIdentity)
{
    auto* box = scene.create_box({0, 0, 0}, {0.5f, 0.5f, 0.5f}, 1.0f, 0, 0, false, false);
    scene.execute_events();
    // These values differ from the body's state, so the checks below pass only if the read-back
    // overwrites them.
    box->transform.set_translation({9, 9, 9});
    box->linear_velocity = {1, 1, 1};
    read_back_object_list(scene.registry().list<e_physics_list::boxes>());
    EXPECT_EQ(box->transform, vx_mat4d());
    EXPECT_EQ(box->linear_velocity, vx_vec3());
    EXPECT_EQ(box->angular_velocity, vx_vec3());
}

TEST_F(ReadBackFixture, QuarterTurnAboutYReadsBackColumnForColumn)
{
    auto* box = scene.create_box({3, 40, -2}, {0.5f, 0.5f, 0.5f}, 1.0f, 0, 0, false, false);
    scene.execute_events();
    btTransform turned;
    turned.setIdentity();
    // A quarter turn about +Y takes the x axis to (0, 0, -1). A transposed copy would give +1
    // instead of -1 at row 2, column 0, so this rotation tells rows from columns.
    turned.setRotation(btQuaternion(btVector3(0, 1, 0), SIMD_HALF_PI));
    turned.setOrigin({3, 40, -2});
    box->body->setWorldTransform(turned);
    box->body->setLinearVelocity({0.5, -1.25, 2});
    box->body->setAngularVelocity({0, 3, 0});
    read_back_object_list(scene.registry().list<e_physics_list::boxes>());

    const vx_mat4d& m = box->get_transform();
    // The basis's first column (0, 0, -1) is the matrix's first column.
    EXPECT_NEAR(m.at(0, 0), 0.0, 1e-12);
    EXPECT_NEAR(m.at(1, 0), 0.0, 1e-12);
    EXPECT_NEAR(m.at(2, 0), -1.0, 1e-12);
    EXPECT_EQ(m.translation(), (vx_vec3d{3, 40, -2}));
    // Flat indices 3, 7, 11 and 15 are the bottom row, since the translation (3, 40, -2) does not
    // appear in them. They must be exactly 0, 0, 0, 1 for the matrix to stay affine.
    EXPECT_EQ(m[3], 0.0);
    EXPECT_EQ(m[7], 0.0);
    EXPECT_EQ(m[11], 0.0);
    EXPECT_EQ(m[15], 1.0);
    EXPECT_EQ(box->linear_velocity, (vx_vec3{0.5f, -1.25f, 2.0f}));
    EXPECT_EQ(box->get_angular_velocity(), (vx_vec3{0, 3, 0}));
}

// One Bullet rotation, one engine rotation: the read-back matrix, the direct conversion and the
// archive's conversion of the read-back matrix all give the same quaternion.
TEST_F(ReadBackFixture, EveryPathGivesTheSameRotation)
{
    auto* box = scene.create_box({0, 40, 0}, {0.5f, 0.5f, 0.5f}, 1.0f, 0, 0, false, false);
    scene.execute_events();
    // The last two angles, 2.5 and 3.1, make the matrix trace 1 + 2cos(angle) negative, about
    // -0.60 and -1.00. Matrix-to-quaternion formulas commonly switch to the largest diagonal
    // element there, while the quarter turns have trace 1.
    const std::vector<btQuaternion> rotations = {
        btQuaternion(btVector3(0, 1, 0), SIMD_HALF_PI),
        btQuaternion(btVector3(0, 0, 1), SIMD_HALF_PI),
        btQuaternion(btVector3(1, 2, 3).normalized(), 2.5),
        btQuaternion(btVector3(-1, 0.5, 0.25).normalized(), 3.1),
    };
    for (const btQuaternion& rotation : rotations)
    {
        btTransform t;
        t.setIdentity();
        t.setRotation(rotation);
        t.setOrigin({0, 40, 0});
        box->body->setWorldTransform(t);
        read_back_object_list(scene.registry().list<e_physics_list::boxes>());

        const vx_quat expected(static_cast<float>(rotation.x()), static_cast<float>(rotation.y()),
                               static_cast<float>(rotation.z()), static_cast<float>(rotation.w()));
        const vx_mat3 cached = box->transform.to_mat3();
        expect_quat_near(vx_quat_from_mat3(cached), expected);
        expect_quat_near(vx_quat_from_bt_rotation(box->body->getWorldTransform().getBasis()), expected);
        expect_quat_near(vx_quat_from_bt_basis(vx_bt_basis_from_columns(box->transform)), expected);

        // The cached matrix turns a vector as Bullet's basis does.
        const btVector3 v(0.3, -0.4, 0.5);
        // The vector has three different components with mixed signs, so a swapped axis or a
        // flipped sign shows up in the result.
        const btVector3 bt_turned = t.getBasis() * v;
        const vx_vec3d turned = box->transform.transform_direction({0.3, -0.4, 0.5});
        EXPECT_NEAR(turned.x, bt_turned.x(), 1e-12);
        EXPECT_NEAR(turned.y, bt_turned.y(), 1e-12);
        EXPECT_NEAR(turned.z, bt_turned.z(), 1e-12);
    }
}

TEST_F(ReadBackFixture, StoredStateRestoresTheSameBodyRotation)
{
    // Written from the read-back, read into another body and applied through the scene.
    auto* source = scene.create_box({0, 40, 0}, {0.5f, 0.5f, 0.5f}, 1.0f, 0, 0, false, false);
    // The target starts 10 units away and unrotated, so its matching state at the end can only
    // have come from the archive.
    auto* target = scene.create_box({10, 40, 0}, {0.5f, 0.5f, 0.5f}, 1.0f, 0, 0, false, false);
    scene.execute_events();
    btTransform t;
    t.setIdentity();
    t.setRotation(btQuaternion(btVector3(1, 2, 3).normalized(), 2.5));
    t.setOrigin({1, 42, 3});
    source->body->setWorldTransform(t);
    source->body->setLinearVelocity({1, 2, 3});
    source->body->setAngularVelocity({0, 0.5, 0});
    // The archive is written from the object's cached state, so the values just set on the Bullet
    // body must be read back first.
    read_back_object_list(scene.registry().list<e_physics_list::boxes>());

    for (e_archive_mode mode : {e_archive_mode::binary, e_archive_mode::xml})
    {
        SCOPED_TRACE(static_cast<int>(mode));
        vx_archive writer(mode, true);
        writer.serialise_child(
            writer.root(), "object",
            [&](vx_xml_node* node) { serialise_object_state(scene, writer, node, "physics", *source); },
            false);
        vx_array<std::uint8_t> bytes;
        ASSERT_TRUE(writer.copy_output(bytes));

        vx_archive reader(mode, false);
        ASSERT_TRUE(reader.load_input(bytes));
        reader.serialise_child(reader.root(), "object",
                               [&](vx_xml_node* node)
                               { serialise_object_state(scene, reader, node, "physics", *target); });
        // Loading reaches the target's body through the scene's queue, so the body is compared
        // only after the events have run.
        scene.execute_events();

        const btMatrix3x3& a = source->body->getWorldTransform().getBasis();
        const btMatrix3x3& b = target->body->getWorldTransform().getBasis();
        for (int r = 0; r < 3; ++r)
        {
            for (int c = 0; c < 3; ++c)
            {
                EXPECT_NEAR(a[r][c], b[r][c], 1e-5) << r << "," << c;
            }
        }
        // One component stands for each vector, chosen to differ from the start: height 42 against
        // 40, and velocities that were zero at creation.
        EXPECT_NEAR(target->body->getWorldTransform().getOrigin().y(), 42.0, 1e-5);
        EXPECT_NEAR(target->body->getLinearVelocity().z(), 3.0, 1e-6);
        EXPECT_NEAR(target->body->getAngularVelocity().y(), 0.5, 1e-6);
    }
}

} // namespace
