/*
 * Checks the physics scene's constraints, from the motion they allow down to the Bullet objects
 * behind them. The usual test places a static box with a dynamic one below it, queues a create
 * command that hands back a record at once, then queues changes to that record. Queued commands
 * take effect in execute_events or in the next run_ticks, so record->constraint is read after one
 * of these. Tests of motion step the scene and compare poses, speeds and read-back values; the
 * others compare Bullet's getters, the scene's lists and the world's constraint count.
 */
#include "engine/physics/tests/physics_test_util.h"
#include "engine/physics/vx_physics_commands_constraints.h"
#include "engine/physics/vx_physics_commands_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{

vx_mat4d frame_at(double x, double y, double z)
{
    // Starts as the identity, so the frame keeps its body's own axes: with these frames a slider
    // moves along x and a hinge turns about z.
    vx_mat4d m;
    m.set_translation({x, y, z});
    return m;
}

// Contact points between two bodies in the dispatcher's manifolds.
int contact_points(vx_physics_scene& scene, const vx_physics_scene_object& a,
                   const vx_physics_scene_object& b)
{
    // Counts points, not manifolds, because Bullet can keep a manifold for a pair whose bounds
    // overlap while it holds no contact at all.
    int points = 0;
    for (int i = 0; i < scene.simulation().dispatcher().getNumManifolds(); ++i)
    {
        const btPersistentManifold* manifold = scene.simulation().dispatcher().getManifoldByIndexInternal(i);
        // Bullet picks which body of a pair comes first, so both orders have to be matched.
        const bool ab = manifold->getBody0() == a.body.get() && manifold->getBody1() == b.body.get();
        const bool ba = manifold->getBody0() == b.body.get() && manifold->getBody1() == a.body.get();
        if (ab || ba)
        {
            points += manifold->getNumContacts();
        }
    }
    return points;
}

// Adds one jointed pair to the scene fixture. Call make_pair before using either pointer or
// body_position, since both pointers start out null.
class ConstraintFixture : public PhysicsSceneFixture
{
protected:
    // A static unit box at `at` and a dynamic one (mass 1) 2 m below it, 1 m apart.
    void make_pair(const vx_vec3d& at)
    {
        // Mass 0 makes the box static in Bullet, so the joint can pull on it without moving it.
        anchor = scene.create_box(at, {0.5f, 0.5f, 0.5f}, 0.0f, 0, 0, false, false);
        // With `at` at y = 20 the upper box ends at 19.5 and this one, centred on 18, starts at
        // 18.5. The gap keeps contacts out of the joint tests. An anchor frame at (0, -2, 0) falls
        // exactly on this box's centre.
        body = scene.create_box({at.x, at.y - 2.0, at.z}, {0.5f, 0.5f, 0.5f}, 1.0f, 0, 0, false, true);
    }

    [[nodiscard]] vx_vec3d body_position() const { return body->get_transform().translation(); }

    // Both point at the latest pair: a second make_pair overwrites them and leaves the earlier
    // boxes in the scene.
    vx_physics_scene_object_box* anchor = nullptr;
    vx_physics_scene_object_box* body = nullptr;
};

// The tolerance holds for each coordinate separately, not for the distance between the points.
void expect_near(const vx_vec3d& a, const vx_vec3d& b, double tolerance)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// ---- How each kind holds its two bodies ----

TEST_F(ConstraintFixture, FixedHoldsTheBodyInPlace)
{
    make_pair({10, 20, 0});
    scene.create_constraint_fixed(anchor, body, frame_at(0, -2, 0), vx_mat4d(), 1);
    // The record has been queued but not built yet. Commands run in the order they were queued, so
    // the joint exists before the body gets its speed.
    scene.set_linear_velocity(body, {2.0f, 1.0f, 0.0f});
    scene.set_angular_velocity(body, {1.0f, 2.0f, 3.0f});
    // Two seconds: without the joint, 2 m/s alone would carry the box 4 m along x, far outside the
    // tolerance.
    run_ticks(120);
    expect_near(body_position(), {10, 18, 0}, 0.05);
    // The three columns are the body's axes in world space, so comparing them with the identity's
    // checks that it has not turned.
    for (int c = 0; c < 3; ++c)
    {
        expect_near(body->get_transform().column3(c), vx_mat4d().column3(c), 0.02);
    }
}

TEST_F(ConstraintFixture, HingeTurnsAboutItsAxisOnly)
{
    make_pair({20, 20, 0});
    vx_physics_constraint* hinge =
        scene.create_constraint_hinge(anchor, body, frame_at(0, -2, 0), vx_mat4d(), 1);
    // Spins about all three axes so that the hinge has two of them to cancel. The pivot is the
    // body's centre, where gravity has no lever arm, so the turn about z is not disturbed by the
    // weight.
    scene.set_angular_velocity(body, {2.0f, 3.0f, 4.0f});
    run_ticks(30);

    const vx_vec3 spin = body->get_angular_velocity();
    EXPECT_NEAR(spin.x, 0.0f, 0.05f);
    EXPECT_NEAR(spin.y, 0.0f, 0.05f);
    EXPECT_GT(std::fabs(spin.z), 1.0f);
    // The axis (z) keeps its direction, the pivot its place.
    expect_near(body->get_transform().column3(2), {0, 0, 1}, 0.02);
    expect_near(body_position(), {20, 18, 0}, 0.02);
    // The read-back angle is the turn about z.
    const vx_vec3d x_axis = body->get_transform().column3(0);
    // Rules out a match of zero with zero in the next check.
    EXPECT_GT(std::fabs(hinge->get_position()), 0.1f);
    // Magnitudes are compared, which leaves the sign convention of the hinge angle open. At 4
    // rad/s for half a second the turn is at most about 2 rad, below the half turn where atan2
    // would wrap.
    EXPECT_NEAR(std::fabs(hinge->get_position()), std::fabs(std::atan2(x_axis.y, x_axis.x)), 0.02);
}

TEST_F(ConstraintFixture, SliderMovesAlongItsAxisOnly)
{
    make_pair({30, 20, 0});
    vx_physics_constraint* slider =
        scene.create_constraint_slider(anchor, body, frame_at(0, -2, 0), vx_mat4d(), 1);
    // The x part runs along the slider's axis and should survive; the y and z parts and the whole
    // spin should be cancelled.
    scene.set_linear_velocity(body, {3.0f, 2.0f, 1.0f});
    scene.set_angular_velocity(body, {1.0f, 1.0f, 1.0f});
    run_ticks(30);

    const vx_vec3d p = body_position();
    // 3 m/s for half a second gives about 1.5 m of travel, so half a metre proves the axis is free
    // without depending on the exact speed.
    EXPECT_GT(p.x, 30.5);
    EXPECT_NEAR(p.y, 18.0, 0.02);
    EXPECT_NEAR(p.z, 0.0, 0.02);
    for (int c = 0; c < 3; ++c)
    {
        expect_near(body->get_transform().column3(c), vx_mat4d().column3(c), 0.02);
    }
    // The read-back position is the offset along the axis, as the last step's solver saw it
    // (before the body's last move of 3 m/s x 1/60 s).
    EXPECT_NEAR(slider->get_position(), p.x - 30.0 - 0.05, 0.01);
}

TEST_F(ConstraintFixture, BallSocketKeepsThePivotsTogether)
{
    make_pair({40, 20, 0});
    // Both pivots name the same world point, the middle of the gap: 20 - 1 = 19 from the anchor
    // and 18 + 1 = 19 from the body. The joint therefore starts with no error to correct.
    scene.create_constraint_ball_socket(anchor, body, {0, -1, 0}, {0, 1, 0}, 1);
    scene.set_linear_velocity(body, {4.0f, 0.0f, 2.0f});
    run_ticks(60);

    // Carries the body's own pivot into world space with its current pose, so the check holds
    // however far the body has swung.
    const vx_vec3d pivot = body->get_transform().transform_point({0, 1, 0});
    expect_near(pivot, {40, 19, 0}, 0.05);
    // It swings: the body itself has moved.
    EXPECT_GT(std::fabs(body_position().x - 40.0) + std::fabs(body_position().z), 0.2);
}

TEST_F(ConstraintFixture, ConeTwistKeepsThePivotsTogether)
{
    make_pair({50, 20, 0});
    // Both frames meet at y = 19, as in the ball socket test. No collision argument is passed for
    // this kind.
    scene.create_constraint_cone_twist(anchor, body, frame_at(0, -1, 0), frame_at(0, 1, 0));
    scene.set_linear_velocity(body, {0.0f, 0.0f, 3.0f});
    run_ticks(60);
    expect_near(body->get_transform().transform_point({0, 1, 0}), {50, 19, 0}, 0.05);
}

TEST_F(ConstraintFixture, MotorsReachTheirTargetWithinTheirMaximum)
{
    // One motor to try: how to switch it on, which joint it needs, and the speed it should settle
    // at.
    struct motor_case
    {
        const char* name;
        std::function<void(vx_physics_scene&, vx_physics_constraint*)> power;
        bool hinge;
        // In m/s for the slider and rad/s for the hinge.
        float target;
        // Largest speed change one tick of 1/60 s allows.
        float per_tick;
    };
    // Unit box of mass 1: inertia 1/6 about each axis.
    const std::vector<motor_case> cases = {
        {"slider force 50, target 10",
         [](vx_physics_scene& s, vx_physics_constraint* c)
         { s.set_constraint_slider_power(c, true, 50.0f, 10.0f); },
         false, 10.0f, 50.0f / 60.0f},
        {"hinge impulse 0.05, target 2",
         [](vx_physics_scene& s, vx_physics_constraint* c)
         { s.set_constraint_hinge_power(c, true, 0.05f, 2.0f); },
         true, 2.0f, 0.05f * 6.0f},
    };
    double x = 60;
    for (const motor_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        make_pair({x, 20, 0});
        x += 10;
        vx_physics_constraint* joint =
            c.hinge ? scene.create_constraint_hinge(anchor, body, frame_at(0, -2, 0), vx_mat4d(), 1)
                    : scene.create_constraint_slider(anchor, body, frame_at(0, -2, 0), vx_mat4d(), 1);
        c.power(scene, joint);
        // Reads the fixture's body pointer at each call, so it follows the pair made in this pass.
        // The sign is dropped because only the size of the speed is tested.
        const auto speed = [&]
        { return c.hinge ? std::fabs(body->get_angular_velocity().z) : std::fabs(body->linear_velocity.x); };

        run_ticks(1);
        EXPECT_GT(speed(), 0.0f);
        // A motor that ignored its maximum would jump to the target in this first tick. The extra
        // 1% absorbs rounding.
        EXPECT_LE(speed(), c.per_tick * 1.01f);
        float fastest = speed();
        // Two seconds is far more than either motor needs, so the last speed is the settled one,
        // while the running maximum catches an overshoot on the way.
        for (int tick = 0; tick < 120; ++tick)
        {
            run_ticks(1);
            fastest = std::max(fastest, speed());
        }
        EXPECT_NEAR(speed(), c.target, c.target * 0.02f);
        EXPECT_LE(fastest, c.target * 1.02f);
    }
}

TEST_F(ConstraintFixture, DisabledCollisionsLeaveNoContactFromTheFirstStep)
{
    // One way to join two boxes that already touch, and whether their contact should survive it.
    struct joint_case
    {
        const char* name;
        std::function<void(vx_physics_scene&, vx_physics_scene_object*, vx_physics_scene_object*)> join;
        bool contact;
    };
    // The pivots meet at y = 19.6 where the boxes are created (20 - 0.4 and 19.2 + 0.4), so the
    // joint holds them in their overlap. A contact that vanishes has then been removed, not pulled
    // apart.
    const vx_mat4d up = frame_at(0, 0.4, 0);
    const vx_mat4d down = frame_at(0, -0.4, 0);
    // The lambdas hold `down` and `up` by reference, so both frames must outlive this table.
    const std::vector<joint_case> cases = {
        {"fixed", [&](auto& s, auto* a, auto* b) { s.create_constraint_fixed(a, b, down, up, 1); }, false},
        {"ball socket",
         [&](auto& s, auto* a, auto* b) {
             s.create_constraint_ball_socket(a, b, {0, -0.4, 0}, {0, 0.4, 0}, 1);
         },
         false},
        {"cone twist (always)",
         [&](auto& s, auto* a, auto* b) { s.create_constraint_cone_twist(a, b, down, up); }, false},
        {"slider", [&](auto& s, auto* a, auto* b) { s.create_constraint_slider(a, b, down, up, 1); }, false},
        {"hinge", [&](auto& s, auto* a, auto* b) { s.create_constraint_hinge(a, b, down, up, 1); }, false},
        {"hinge colliding", [&](auto& s, auto* a, auto* b) { s.create_constraint_hinge(a, b, down, up, 0); },
         true},
    };
    double x = 100;
    for (const joint_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Two boxes overlapping by 0.2 m, touching before the joint exists.
        auto* top = scene.create_box({x, 20, 0}, {0.5f, 0.5f, 0.5f}, 0.0f, 0, 0, false, false);
        auto* bottom = scene.create_box({x, 19.2, 0}, {0.5f, 0.5f, 0.5f}, 1.0f, 0, 0, false, true);
        x += 10;
        // Lets Bullet build the contact first. The joint then has to get rid of an existing
        // contact, which is harder than preventing a new one.
        run_ticks(1);
        // Without a contact here the cases expecting none would pass without testing anything.
        ASSERT_GT(contact_points(scene, *top, *bottom), 0);
        c.join(scene, top, bottom);
        // A single tick, since a contact that lingers for one step after the joint is made is
        // exactly what this test looks for.
        run_ticks(1);
        EXPECT_EQ(contact_points(scene, *top, *bottom) > 0, c.contact);
    }
}

// ---- Parameter commands ----

TEST_F(ConstraintFixture, SliderParametersReachTheConstraint)
{
    make_pair({0, 50, 0});
    vx_physics_constraint* record =
        scene.create_constraint_slider(anchor, body, frame_at(0, -2, 0), vx_mat4d(), 1);
    scene.set_constraint_slider_linear_limits(record, -1.0f, 2.0f);
    scene.set_constraint_slider_power(record, true, 50.0f, 10.0f);
    scene.set_constraint_slider_power_angular(record, true, 5.0f, 1.5f);
    // Runs the queue without stepping, so the getters below show what the commands set, untouched
    // by the solver.
    scene.execute_events();

    // The record holds its constraint through a general pointer. The cast is valid because this
    // record was made as a slider.
    auto* slider = static_cast<btSliderConstraint*>(record->constraint.get());
    ASSERT_NE(slider, nullptr);
    // Exact comparison works because these values have exact float forms; values such as 0.6 need
    // a tolerance once widened to double.
    EXPECT_EQ(slider->getLowerLinLimit(), -1.0);
    EXPECT_EQ(slider->getUpperLinLimit(), 2.0);
    EXPECT_TRUE(slider->getPoweredLinMotor());
    EXPECT_EQ(slider->getMaxLinMotorForce(), 50.0);
    EXPECT_EQ(slider->getTargetLinMotorVelocity(), 10.0);
    EXPECT_TRUE(slider->getPoweredAngMotor());
    EXPECT_EQ(slider->getMaxAngMotorForce(), 5.0);
    EXPECT_EQ(slider->getTargetAngMotorVelocity(), 1.5);
}

TEST(PhysicsSliderLimits, AngularLimitsStayARange)
{
    // A pair of limits in radians as a caller gives them, and the pair expected back.
    struct limit_case
    {
        float lower;
        float upper;
        double expect_lower;
        double expect_upper;
    };
    const double pi = SIMD_PI;
    const double two_pi = SIMD_2_PI;
    // Wrapping each end separately would fail several rows. For -4 .. 4 it would give 2.28 ..
    // -2.28, an inverted pair. For -3.5 .. 2 the lower end moves to 2.78 and the upper end must
    // move along to 8.28 to keep the width of 5.5.
    const std::vector<limit_case> cases = {
        {-1.0f, 1.0f, -1.0, 1.0},
        // A full turn or more: free, not inverted.
        {-4.0f, 4.0f, -pi, pi},
        {0.0f, 7.0f, -pi, pi},
        // Past the half turn on both sides: moved by a whole turn.
        {4.0f, 5.0f, 4.0 - two_pi, 5.0 - two_pi},
        {-3.5f, -3.0f, -3.5 + two_pi, -3.0 + two_pi},
        // Across the half turn: the width is kept from the wrapped lower limit.
        {3.0f, 3.5f, 3.0, 3.5},
        {-3.5f, 2.0f, -3.5 + two_pi, 2.0 + two_pi},
        // An inverted pair (no limit) stays inverted.
        {1.0f, -1.0f, 1.0, -1.0},
        {4.0f, 3.0f, 3.0, 4.0 - two_pi},
    };
    for (const limit_case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.lower << " .. " << c.upper);
        const auto [lower, upper] = slider_angular_limits(c.lower, c.upper);
        EXPECT_NEAR(lower, c.expect_lower, 1e-6);
        EXPECT_NEAR(upper, c.expect_upper, 1e-6);
        // The order of the ends carries meaning: lower above upper stands for no limit. Wrapping 4
        // .. 3 end by end would yield -2.28 .. 3, a real limit, so the expected pair is 3 ..
        // -2.28.
        EXPECT_EQ(lower <= upper, c.lower <= c.upper);
    }
}

TEST_F(ConstraintFixture, SliderAngularRangePastHalfTurnIsKept)
{
    make_pair({10, 50, 0});
    vx_physics_constraint* record =
        scene.create_constraint_slider(anchor, body, frame_at(0, -2, 0), vx_mat4d(), 1);
    // The range is 8 rad wide, more than the 6.28 of a whole turn, so it should leave the slider
    // free to turn.
    scene.set_constraint_slider_angular_limits(record, -4.0f, 4.0f);
    scene.execute_events();
    auto* slider = static_cast<btSliderConstraint*>(record->constraint.get());
    EXPECT_LE(slider->getLowerAngLimit(), slider->getUpperAngLimit());

    // The slider's own axis (x) may now turn freely.
    scene.set_angular_velocity(body, {2.0f, 0.0f, 0.0f});
    run_ticks(30);
    EXPECT_GT(std::fabs(body->get_angular_velocity().x), 1.5f);
}

TEST_F(ConstraintFixture, ConeTwistParametersReachTheConstraint)
{
    make_pair({20, 50, 0});
    vx_physics_constraint* record =
        scene.create_constraint_cone_twist(anchor, body, frame_at(0, -1, 0), frame_at(0, 1, 0));
    // The create call takes no collision flag for this kind, yet its record still has to report
    // collisions as disabled.
    EXPECT_EQ(record->disable_collisions, 1);
    // The arguments are the two swing spans, the twist span, the softness and the bias factor. All
    // five differ, so two swapped ones would show below.
    scene.set_constraint_cone_twist_limits(record, 0.5f, 0.6f, 0.7f, 0.8f, 0.2f);
    scene.set_constraint_cone_twist_damping(record, 0.25f);
    scene.set_constraint_cone_twist_power(record, true, 4.0f, vx_quat());
    scene.execute_events();

    auto* cone = static_cast<btConeTwistConstraint*>(record->constraint.get());
    ASSERT_NE(cone, nullptr);
    EXPECT_NEAR(cone->getSwingSpan1(), 0.5, 1e-6);
    EXPECT_NEAR(cone->getSwingSpan2(), 0.6, 1e-6);
    EXPECT_NEAR(cone->getTwistSpan(), 0.7, 1e-6);
    EXPECT_NEAR(cone->getLimitSoftness(), 0.8, 1e-6);
    EXPECT_NEAR(cone->getBiasFactor(), 0.2, 1e-6);
    // Not among the command's arguments, so it has to come out as 1.
    EXPECT_EQ(cone->getRelaxationFactor(), 1.0);
    EXPECT_NEAR(cone->getDamping(), 0.25, 1e-6);
    EXPECT_TRUE(cone->isMotorEnabled());
    EXPECT_EQ(cone->getMaxMotorImpulse(), 4.0);
    // The maximum of 4 is meant as a plain impulse, not one scaled by the body's inertia.
    EXPECT_FALSE(cone->isMaxMotorImpulseNormalized());
}

TEST_F(ConstraintFixture, HingeParametersReachTheConstraint)
{
    make_pair({30, 50, 0});
    vx_physics_constraint* record =
        scene.create_constraint_hinge(anchor, body, frame_at(0, -2, 0), vx_mat4d(), 1);
    scene.set_constraint_hinge_angular_limits(record, -1.0f, 1.0f);
    scene.set_constraint_hinge_power(record, true, 100.0f, 2.0f);
    scene.execute_events();

    auto* hinge = static_cast<btHingeConstraint*>(record->constraint.get());
    ASSERT_NE(hinge, nullptr);
    EXPECT_NEAR(hinge->getLowerLimit(), -1.0, 1e-6);
    EXPECT_NEAR(hinge->getUpperLimit(), 1.0, 1e-6);
    // The command passes neither softness nor bias. The expected values go through float first
    // because 0.9f widened to double is not equal to 0.9.
    EXPECT_EQ(hinge->getLimitSoftness(), btScalar(0.9f));
    EXPECT_EQ(hinge->getLimitBiasFactor(), btScalar(0.3f));
    EXPECT_TRUE(hinge->getEnableAngularMotor());
    // Maximum first, then the target velocity.
    EXPECT_EQ(hinge->getMaxMotorImpulse(), 100.0);
    EXPECT_EQ(hinge->getMotorTargetVelocity(), 2.0);
}

TEST_F(ConstraintFixture, FrameCommandsChangeOnlyTheBulletSide)
{
    make_pair({40, 50, 0});
    vx_physics_constraint* fixed =
        scene.create_constraint_fixed(anchor, body, frame_at(0, -2, 0), vx_mat4d(), 1);
    vx_physics_constraint* hinge =
        scene.create_constraint_hinge(anchor, body, frame_at(0, -2, 0), vx_mat4d(), 1);
    scene.set_constraint_fixed_frames(fixed, frame_at(0, -3, 0), frame_at(1, 0, 0));
    scene.set_constraint_hinge_frames(hinge, frame_at(0, -4, 0), frame_at(0, 0, 1));
    // No step follows, so the two joints, whose new frames contradict each other, never pull on
    // the body.
    scene.execute_events();

    // The record still has the frames it was created with; code that reads them does not see a
    // later frame command.
    EXPECT_EQ(fixed->frame_a, frame_at(0, -2, 0));
    EXPECT_EQ(fixed->frame_b, vx_mat4d());
    EXPECT_EQ(hinge->frame_a, frame_at(0, -2, 0));
    // The fixed joint is built on Bullet's six-degree spring constraint, so this cast has to
    // change with that choice.
    auto* six = static_cast<btGeneric6DofSpring2Constraint*>(fixed->constraint.get());
    EXPECT_EQ(six->getFrameOffsetA().getOrigin(), btVector3(0, -3, 0));
    EXPECT_EQ(six->getFrameOffsetB().getOrigin(), btVector3(1, 0, 0));
    auto* bt_hinge = static_cast<btHingeConstraint*>(hinge->constraint.get());
    EXPECT_EQ(bt_hinge->getFrameOffsetA().getOrigin(), btVector3(0, -4, 0));
    EXPECT_EQ(bt_hinge->getFrameOffsetB().getOrigin(), btVector3(0, 0, 1));
}

TEST_F(ConstraintFixture, BallSocketPivotAndFeedback)
{
    make_pair({50, 50, 0});
    vx_physics_constraint* record =
        scene.create_constraint_ball_socket(anchor, body, {0, -1, 0}, {0, 1, 0}, 1);
    scene.set_constraint_ball_socket_pivot_a(record, {0.0f, -1.5f, 0.0f});
    scene.set_constraint_ball_socket_feedback(record, true);
    scene.set_linear_velocity(body, {0.0f, 0.0f, 3.0f});
    run_ticks(5);

    auto* ball = static_cast<btPoint2PointConstraint*>(record->constraint.get());
    EXPECT_EQ(ball->getPivotInA(), btVector3(0, -1.5, 0));
    EXPECT_TRUE(ball->needsFeedback());
    // The joint turns the swinging body: its impulse is read back after every step, all rows
    // together, so never less than the row Bullet solved last.
    EXPECT_GT(std::fabs(record->applied_impulse), 0.0f);
    // The length of the whole impulse cannot be below that of one of its parts. The small factor
    // covers rounding when the double is narrowed to float.
    EXPECT_GE(record->applied_impulse * 1.0001f, static_cast<float>(std::fabs(ball->getAppliedImpulse())));
    // The record keeps the pivot it was made with.
    EXPECT_EQ(record->pivot_a, (vx_vec3d{0, -1, 0}));
}

// A steady pull on the hanging body, through the pivot so it does not swing, is carried by the
// joint whatever its direction: the read-back impulse is the pull times the substep.
TEST_F(ConstraintFixture, BallSocketFeedbackCarriesAPullAlongEveryAxis)
{
    // A constant pull and the step rate to apply it at; 240 steps a second makes four substeps of
    // each tick.
    struct pull_case
    {
        const char* name;
        vx_vec3 force;
        std::uint32_t rate;
    };
    const pull_case cases[] = {
        {"along x", {600.0f, 0.0f, 0.0f}, 60},
        {"along y", {0.0f, -600.0f, 0.0f}, 60},
        {"along z", {0.0f, 0.0f, 600.0f}, 60},
        {"slanted", {300.0f, 200.0f, -400.0f}, 60},
        {"along x, 4 substeps", {600.0f, 0.0f, 0.0f}, 240},
    };
    double x = 100.0;
    for (const pull_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const double at = x;
        x += 20.0;
        make_pair({at, 50, 0});
        // With gravity off the pull is the joint's sole load, so the expected reading needs no
        // term for the weight.
        scene.set_gravity(body, 0.0f);
        vx_physics_constraint* record =
            scene.create_constraint_ball_socket(anchor, body, {0, -1, 0}, {0, 1, 0}, 1);
        scene.set_constraint_ball_socket_feedback(record, true);
        for (int tick = 0; tick < 30; ++tick)
        {
            // The offset (0, 1, 0) puts the pull on the pivot itself, so it has no lever arm about
            // the joint. It is queued again before each tick to keep the load steady.
            scene.apply_impulse(body, c.force, {0.0f, 1.0f, 0.0f}, true);
            run_ticks(1, c.rate);
        }
        // The reading covers one substep: 600 / 60 = 10 along an axis, 600 / 240 = 2.5 with four
        // substeps, and 538.5 / 60, about 8.98, for the slanted pull.
        const float expected = c.force.length() / static_cast<float>(c.rate);
        EXPECT_NEAR(record->applied_impulse, expected, expected * 0.05f);
        expect_near(body_position(), {at, 48, 0}, 0.05);
        // Off: nothing more is read back.
        scene.set_constraint_ball_socket_feedback(record, false);
        // A marker value that any further read-back would overwrite during the next tick.
        record->applied_impulse = -1.0f;
        run_ticks(1);
        EXPECT_EQ(record->applied_impulse, -1.0f);
        EXPECT_EQ(record->constraint->getJointFeedback(), nullptr);
    }
}

// Every parameter command, pushed for one record.
void push_every_parameter(vx_physics_scene& scene, vx_physics_constraint* record)
{
    // The record may be null, unbuilt or of another kind. It is just passed along here and not
    // dereferenced.
    scene.set_constraint_slider_linear_limits(record, -1.0f, 1.0f);
    scene.set_constraint_slider_angular_limits(record, -1.0f, 1.0f);
    scene.set_constraint_slider_power(record, true, 1.0f, 1.0f);
    scene.set_constraint_slider_power_angular(record, true, 1.0f, 1.0f);
    scene.set_constraint_cone_twist_limits(record, 0.1f, 0.1f, 0.1f, 1.0f, 0.3f);
    scene.set_constraint_cone_twist_damping(record, 0.1f);
    scene.set_constraint_cone_twist_power(record, true, 1.0f, vx_quat());
    scene.set_constraint_fixed_frames(record, vx_mat4d(), vx_mat4d());
    scene.set_constraint_ball_socket_pivot_a(record, {1.0f, 1.0f, 1.0f});
    scene.set_constraint_ball_socket_feedback(record, true);
    scene.set_constraint_hinge_angular_limits(record, -1.0f, 1.0f);
    scene.set_constraint_hinge_power(record, true, 1.0f, 1.0f);
    scene.set_constraint_hinge_frames(record, vx_mat4d(), vx_mat4d());
}

TEST_F(ConstraintFixture, ParametersWithoutAMatchingConstraintDoNothing)
{
    make_pair({60, 50, 0});
    // Never built: object B missing.
    vx_physics_constraint* unbuilt =
        scene.create_constraint_hinge(anchor, nullptr, vx_mat4d(), vx_mat4d(), 1);
    // Taken down with its body: B is destroyed first.
    auto* doomed = scene.create_box({60, 40, 0}, {0.5f, 0.5f, 0.5f}, 1.0f, 0, 0, false, false);
    vx_physics_constraint* orphan = scene.create_constraint_slider(anchor, doomed, vx_mat4d(), vx_mat4d(), 1);
    // Of another kind than most commands: only the slider commands fit it.
    vx_physics_constraint* slider =
        scene.create_constraint_slider(anchor, body, frame_at(0, -2, 0), vx_mat4d(), 1);
    // The joint has to be built before its body goes, hence one flush here and another after the
    // destroy command.
    scene.execute_events();
    scene.destroy_box(doomed);
    scene.execute_events();
    // The record outlives its joint: destroying a body empties record->constraint but leaves the
    // record usable.
    ASSERT_FALSE(orphan->constraint);

    // The cast gives the null entry the same type as the others; a bare nullptr would stop the
    // list's element type from being deduced.
    for (vx_physics_constraint* record :
         {unbuilt, orphan, slider, static_cast<vx_physics_constraint*>(nullptr)})
    {
        push_every_parameter(scene, record);
    }
    run_ticks(2);
    EXPECT_FALSE(unbuilt->constraint);
    EXPECT_FALSE(orphan->constraint);
    auto* bt_slider = static_cast<btSliderConstraint*>(slider->constraint.get());
    // Shows that the queue really ran: the slider commands took effect on the one record they fit.
    EXPECT_TRUE(bt_slider->getPoweredLinMotor());
    EXPECT_EQ(bt_slider->getLowerLinLimit(), -1.0);
}

// ---- Lists ----

TEST_F(ConstraintFixture, RecordWithAMissingObjectIsListedWithoutAConstraint)
{
    make_pair({70, 50, 0});
    // Taken as a baseline, so the later checks ask whether the joint commands changed the count.
    const int constraints_before = scene.simulation().world().getNumConstraints();
    vx_physics_constraint* record =
        scene.create_constraint_slider(anchor, nullptr, vx_mat4d(), vx_mat4d(), 1);
    run_ticks(3);
    ASSERT_EQ(scene.registry().list<e_physics_list::slider_constraints>().size(), 1u);
    EXPECT_EQ(scene.registry().list<e_physics_list::slider_constraints>().at(0).get(), record);
    EXPECT_FALSE(record->constraint);
    // A joint that could not be built must not be linked to the object that does exist either.
    EXPECT_TRUE(anchor->constraints.empty());
    // Reading the position of a record without a constraint gives 0.
    EXPECT_EQ(record->get_position(), 0.0f);
    EXPECT_EQ(scene.simulation().world().getNumConstraints(), constraints_before);

    scene.destroy_constraint_slider(record);
    scene.execute_events();
    EXPECT_EQ(scene.registry().list<e_physics_list::slider_constraints>().size(), 0u);
    // The only record gone: the list's block is released.
    EXPECT_EQ(scene.registry().list<e_physics_list::slider_constraints>().capacity(), 0u);
    EXPECT_EQ(scene.simulation().world().getNumConstraints(), constraints_before);
}

TEST_F(ConstraintFixture, DestroyRemovesTheJointEverywhere)
{
    make_pair({80, 50, 0});
    // One joint of each kind on the same pair. The indices matter, because each destroy command
    // below must get the record of its own kind.
    vx_physics_constraint* records[5] = {
        scene.create_constraint_fixed(anchor, body, frame_at(0, -2, 0), vx_mat4d(), 1),
        scene.create_constraint_ball_socket(anchor, body, {0, -1, 0}, {0, 1, 0}, 1),
        scene.create_constraint_cone_twist(anchor, body, frame_at(0, -1, 0), frame_at(0, 1, 0)),
        scene.create_constraint_slider(anchor, body, frame_at(0, -2, 0), vx_mat4d(), 1),
        scene.create_constraint_hinge(anchor, body, frame_at(0, -2, 0), vx_mat4d(), 1),
    };
    scene.execute_events();
    EXPECT_EQ(scene.simulation().world().getNumConstraints(), 5);
    // Each body lists the joints attached to it, so removal has to clear three places: the world,
    // both bodies and the list of that kind.
    EXPECT_EQ(anchor->constraints.size(), 5u);
    EXPECT_EQ(body->constraints.size(), 5u);

    scene.destroy_constraint_fixed(records[0]);
    scene.destroy_constraint_ball_socket(records[1]);
    scene.destroy_constraint_cone_twist(records[2]);
    scene.destroy_constraint_slider(records[3]);
    scene.destroy_constraint_hinge(records[4]);
    // A record not in its list (a hinge destroyed as a slider) is left alone.
    scene.destroy_constraint_slider(records[4]);
    scene.execute_events();
    EXPECT_EQ(scene.simulation().world().getNumConstraints(), 0);
    EXPECT_TRUE(anchor->constraints.empty());
    EXPECT_TRUE(body->constraints.empty());
    const vx_physics_registry& registry = scene.registry();
    EXPECT_TRUE(registry.list<e_physics_list::fixed_constraints>().empty());
    EXPECT_TRUE(registry.list<e_physics_list::ball_socket_constraints>().empty());
    EXPECT_TRUE(registry.list<e_physics_list::cone_twist_constraints>().empty());
    EXPECT_TRUE(registry.list<e_physics_list::slider_constraints>().empty());
    EXPECT_TRUE(registry.list<e_physics_list::hinge_constraints>().empty());
}

TEST_F(ConstraintFixture, DestroyingTheFirstOfThreeMovesTheLastIntoItsPlace)
{
    // Hinges without bodies are enough here, since a record is listed even when no constraint can
    // be built for it.
    vx_physics_constraint* first = scene.create_constraint_hinge(nullptr, nullptr, vx_mat4d(), vx_mat4d(), 0);
    vx_physics_constraint* second =
        scene.create_constraint_hinge(nullptr, nullptr, vx_mat4d(), vx_mat4d(), 0);
    vx_physics_constraint* third = scene.create_constraint_hinge(nullptr, nullptr, vx_mat4d(), vx_mat4d(), 0);
    scene.execute_events();
    scene.destroy_constraint_hinge(first);
    scene.execute_events();
    ASSERT_EQ(scene.registry().list<e_physics_list::hinge_constraints>().size(), 2u);
    // The list goes from first, second, third to third, second. Removal does not keep the order,
    // so an index into the list is not valid across a destroy.
    EXPECT_EQ(scene.registry().list<e_physics_list::hinge_constraints>().at(0).get(), third);
    EXPECT_EQ(scene.registry().list<e_physics_list::hinge_constraints>().at(1).get(), second);
}

TEST_F(ConstraintFixture, UnrunCreateCommandDeletesItsRecord)
{
    make_pair({90, 50, 0});
    // Runs the commands that create the boxes, so the hinge command is the sole one left in the
    // queue when it is counted below.
    scene.execute_events();
    // Left in the queue when the scene goes: the leak checker sees the record and Bullet
    // constraint freed.
    scene.create_constraint_hinge(anchor, body, frame_at(0, -2, 0), vx_mat4d(), 1);
    // The hinge command is deliberately never run. The count confirms that it is still waiting
    // when the test ends and the fixture is torn down.
    EXPECT_EQ(scene.events().size(), 1u);
}

} // namespace
