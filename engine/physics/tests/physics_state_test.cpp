/*
 * Checks how state changes travel from the scene's setters to the Bullet bodies. A setter queues a
 * command, and several also store the new value in the scene object at once; execute_events() then
 * applies the queue to the bodies, and a tick moves them and copies the results back. The tests
 * therefore look at the queue or the object before execute_events() and at the body after it.
 * Forces pass through a limit first, and the threshold commands compare a value with a shared
 * record to decide whether a sleeping body wakes.
 */
#include "engine/physics/tests/physics_test_util.h"
#include "engine/physics/vx_physics_commands_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{

// Used as input alone: NaN never compares equal, so the expected results are all finite.
constexpr float nan_f = std::numeric_limits<float>::quiet_NaN();

// Allows the few units of float rounding that EXPECT_FLOAT_EQ does.
void expect_vec_eq(const vx_vec3& a, const vx_vec3& b)
{
    EXPECT_FLOAT_EQ(a.x, b.x);
    EXPECT_FLOAT_EQ(a.y, b.y);
    EXPECT_FLOAT_EQ(a.z, b.z);
}

// The tight default suits values that a command writes directly. Results of a simulated tick need
// a wider tolerance.
void expect_bt_near(const btVector3& a, const btVector3& b, double tolerance = 1e-9)
{
    EXPECT_NEAR(a.x(), b.x(), tolerance);
    EXPECT_NEAR(a.y(), b.y(), tolerance);
    EXPECT_NEAR(a.z(), b.z(), tolerance);
}

// The last queued command, as the type it should be.
template <typename E>
const E* last_command(const vx_physics_scene& scene)
{
    // Gives null when the last command has another type. The queue must not be empty, and the
    // result is to be read before execute_events() runs the queue.
    return dynamic_cast<const E*>(scene.events().back());
}

class StateFixture : public PhysicsSceneFixture
{
protected:
    // A dynamic unit box (mass 2) well away from everything, made at once.
    vx_physics_scene_object_box* make_box(const vx_vec3d& at = {0, 50, 0}, bool no_forces = false)
    {
        auto* box = scene.create_box(at, {0.5f, 0.5f, 0.5f}, 2.0f, 0, 0, no_forces, false);
        // Gives the box its body and leaves the queue empty, which the tests that count queued
        // commands rely on.
        scene.execute_events();
        return box;
    }

    static void put_to_sleep(vx_physics_scene_object& object)
    {
        // Forces the state directly, without waiting for the body to come to rest. The body must
        // exist already.
        object.body->setActivationState(ISLAND_SLEEPING);
    }
    static bool asleep(const vx_physics_scene_object& object)
    {
        return object.body->getActivationState() == ISLAND_SLEEPING;
    }
};

// ---- Force limit ----

TEST(PhysicsForceClamp, LimitsScalesAndDropsNaN)
{
    struct clamp_case
    {
        vx_vec3 force;
        // The longest result is maximum * scale: with 100 and 4, a force of length 1000 is cut to
        // 400, so (0, 600, 800) becomes (0, 240, 320).
        float maximum;
        float scale;
        vx_vec3 expected;
    };
    // An infinite force has no finite length to cut it by, and the result must be zero and not
    // NaN.
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<clamp_case> cases = {
        {{300, 0, 0}, 100, 2, {200, 0, 0}},
        {{300, 0, 0}, 100, 1, {100, 0, 0}},
        {{-300, 0, 0}, 100, 2, {-200, 0, 0}},
        // Within the limit, or exactly at it: unchanged.
        {{30, -40, 0}, 100, 1, {30, -40, 0}},
        {{60, 80, 0}, 100, 1, {60, 80, 0}},
        // Cut along its own direction.
        {{0, 600, 800}, 100, 1, {0, 60, 80}},
        {{0, 600, 800}, 100, 4, {0, 240, 320}},
        // NaN components become 0, the others stay.
        {{nan_f, 5, 0}, 100, 1, {0, 5, 0}},
        {{nan_f, nan_f, nan_f}, 100, 1, {0, 0, 0}},
        // A zero scale leaves nothing usable.
        {{1, 1, 1}, 100, 0, {0, 0, 0}},
        {{0, 0, 0}, 100, 0, {0, 0, 0}},
        {{inf, 0, 0}, 100, 1, {0, 0, 0}},
    };
    for (const clamp_case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.force.x << ", " << c.force.y << ", " << c.force.z << " max "
                                        << c.maximum << " scale " << c.scale);
        const vx_vec3 out = physics_clamp_force(c.force, c.maximum, c.scale);
        // The tolerance absorbs the rounding of the cut. A NaN result would fail, since no
        // comparison with it holds.
        EXPECT_NEAR(out.x, c.expected.x, 1e-3f);
        EXPECT_NEAR(out.y, c.expected.y, 1e-3f);
        EXPECT_NEAR(out.z, c.expected.z, 1e-3f);
    }
}

// The cut rounds as q / |q| * maximum does, to the bit: forces that land one step of a float
// apart under another order of the same operations.
TEST(PhysicsForceClamp, CutRoundsAsDirectionTimesMaximum)
{
    struct clamp_case
    {
        vx_vec3 force;
        float scale;
        vx_vec3 expected;
    };
    // Both forces are far above the limit of 100, so both take the cutting path, once with scale 1
    // and once with scale 2.
    const std::vector<clamp_case> cases = {
        {{-165.955994f, 994.369629f, 440.649048f}, 1, {-15.0838928f, 90.3791656f, 40.0509949f}},
        {{865.114746f, -999.77124f, -743.751099f}, 2, {114.059898f, -131.813507f, -98.058876f}},
    };
    for (const clamp_case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.force.x << ", " << c.force.y << ", " << c.force.z);
        const vx_vec3 out = physics_clamp_force(c.force, 100.0f, c.scale);
        // Compared exactly, because EXPECT_FLOAT_EQ would accept the one-step difference this test
        // is there to catch.
        EXPECT_EQ(out.x, c.expected.x);
        EXPECT_EQ(out.y, c.expected.y);
        EXPECT_EQ(out.z, c.expected.z);
    }
}

TEST_F(StateFixture, ImpulsePushesQueueWhatTheyShould)
{
    auto* box = make_box();

    // An all-zero force queues nothing at all.
    scene.apply_impulse(box, {0, 0, 0}, {1, 0, 0}, true);
    EXPECT_TRUE(scene.events().empty());

    scene.apply_impulse_clamped(box, {300, 0, 0}, {}, false, 100, 2);
    auto* clamped = last_command<vx_physics_scene::event_set_impulse>(scene);
    // Stops the test before the pointer is read if the last command is of another type.
    ASSERT_NE(clamped, nullptr);
    expect_vec_eq(clamped->force, {200, 0, 0});

    // The NaN is replaced by 0 before the command is queued, so the stored force already has its
    // usable part alone.
    scene.apply_impulse_clamped(box, {nan_f, 3, 0}, {}, false, 100, 1);
    expect_vec_eq(last_command<vx_physics_scene::event_set_impulse>(scene)->force, {0, 3, 0});

    // A NaN force is not zero: queued, but never reaches the body.
    scene.apply_impulse(box, {nan_f, 0, 0}, {}, false);
    ASSERT_NE(last_command<vx_physics_scene::event_set_impulse>(scene), nullptr);
    // Three commands are waiting: (200, 0, 0), (0, 3, 0) and the one with NaN.
    scene.execute_events();
    EXPECT_TRUE(std::isfinite(box->body->getTotalForce().x()));
    // The first push gives 200, the second adds 0 in x and the NaN force is left out. Had it been
    // added, the whole sum would be NaN.
    EXPECT_NEAR(box->body->getTotalForce().x(), 200.0, 1e-9);
}

TEST_F(StateFixture, ForcesAndTorqueAccumulateForTheNextStep)
{
    auto* box = make_box();
    scene.apply_impulse(box, {0, 0, 10}, {1, 0, 0}, false);
    scene.execute_events();
    expect_bt_near(box->body->getTotalForce(), {0, 0, 10});
    // point x force = (1, 0, 0) x (0, 0, 10) = (0, -10, 0)
    expect_bt_near(box->body->getTotalTorque(), {0, -10, 0});

    run_ticks(1);
    // The tick uses up the forces, so a lasting push has to be queued again for every tick.
    expect_bt_near(box->body->getTotalForce(), {0, 0, 0});
    // Read from the scene object and not the body, which shows that the tick copied the new
    // velocity back.
    EXPECT_GT(box->linear_velocity.z, 0.0f);
}

TEST_F(StateFixture, TorqueIsScaledByBothFactors)
{
    auto* box = make_box();
    // The linear factor takes part too: its zero in y removes the torque about y, although the
    // angular factor there is 1.
    scene.set_linear_factor(box, {1, 0, 1});
    scene.set_angular_factor_axes(box, {1, 1, 0.5f});
    scene.apply_torque(box, {2, 3, 4});
    scene.execute_events();
    // By axis: 2 * 1 * 1 = 2, 3 * 0 * 1 = 0 and 4 * 1 * 0.5 = 2.
    expect_bt_near(box->body->getTotalTorque(), {2, 0, 2});
}

// A force and a torque queued before a tick act for the whole tick, whatever the number of
// substeps, and are gone after it.
TEST(PhysicsForceOverATick, ActsForOneTickWhateverTheSubsteps)
{
    // With a tick of 1/60 s these rates mean one, two and three substeps.
    for (const std::uint32_t rate : {60u, 120u, 180u})
    {
        SCOPED_TRACE(rate);
        vx_physics_scene scene;
        scene.init_world();
        auto* box = scene.create_box({0, 50, 0}, {0.5f, 0.5f, 0.5f}, 2.0f, 0, 0, false, true);
        // Without gravity, the queued force and torque are all that changes the speeds.
        scene.set_gravity(box, 0.0f);
        scene.execute_events();
        // The body exists only after the queue has run, so its inertia cannot be read earlier.
        const btVector3 inverse_inertia = box->body->getInvInertiaDiagLocal();
        scene.apply_impulse(box, {4, 0, 0}, {}, false);
        scene.apply_torque(box, {1, 0, 3});
        scene.tick_synchronous(nullptr, rate, true);
        const double tick = 1.0 / 60.0;
        // Turn speed is torque times inverse inertia times time. A unit box of mass 2 has an
        // inertia of 2 / 6, so the inverse is 3, and the torque (1, 0, 3) gives 0.05 about x and
        // 0.15 about z.
        const btVector3 expected_turn(1.0 * inverse_inertia.x() * tick, 0, 3.0 * inverse_inertia.z() * tick);
        expect_bt_near(box->body->getAngularVelocity(), expected_turn, 1e-5);
        // Force over mass times time: 4 / 2 / 60, about 0.033. A force acting in just one of three
        // substeps would give a third of that.
        expect_bt_near(box->body->getLinearVelocity(), {4.0 / 2.0 * tick, 0, 0}, 1e-5);
        // Nothing queued: the body keeps its speeds.
        scene.tick_synchronous(nullptr, rate, true);
        expect_bt_near(box->body->getAngularVelocity(), expected_turn, 1e-5);
        expect_bt_near(box->body->getLinearVelocity(), {4.0 / 2.0 * tick, 0, 0}, 1e-5);
    }
}

TEST_F(StateFixture, NoForcesBodyIgnoresForcesAndTorque)
{
    auto* box = make_box({0, 50, 0}, true);
    // Asleep first, so that any of the three commands waking the box would show.
    put_to_sleep(*box);
    scene.apply_impulse(box, {10, 0, 0}, {}, true);
    // The record is new and the force large, so an ordinary body would wake.
    scene.apply_impulse_threshold(box, {50, 0, 0}, shared_vec3_create(), {}, 100, 1);
    scene.apply_torque(box, {5, 5, 5});
    scene.execute_events();
    expect_bt_near(box->body->getTotalForce(), {0, 0, 0});
    expect_bt_near(box->body->getTotalTorque(), {0, 0, 0});
    EXPECT_TRUE(asleep(*box));

    // With its flags cleared it is an ordinary body again.
    scene.set_collision_flags(box, 0);
    scene.apply_impulse(box, {10, 0, 0}, {}, true);
    scene.execute_events();
    expect_bt_near(box->body->getTotalForce(), {10, 0, 0});
    EXPECT_FALSE(asleep(*box));
}

// ---- Threshold waking ----

TEST_F(StateFixture, ThresholdForceWakesOnlyOnAChange)
{
    struct wake_case
    {
        const char* name;
        vx_vec3 recorded;
        vx_vec3 force;
        bool wakes;
    };
    // Mass 2: inverse mass 0.5, so a change of length above 2 * sqrt(0.7) ~ 1.673 wakes.
    const std::vector<wake_case> cases = {
        {"same force", {10, 0, 0}, {10, 0, 0}, false},
        {"small change", {10, 0, 0}, {11.6f, 0, 0}, false},
        {"large change", {10, 0, 0}, {11.7f, 0, 0}, true},
        {"sideways", {10, 0, 0}, {10, 0, -2}, true},
    };
    // Every case makes its own box, 5 apart, so the unit boxes of earlier cases never touch it.
    double x = 0;
    for (const wake_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* box = make_box({x, 50, 0});
        x += 5;
        vx_shared_ptr<vx_vec3> last = shared_vec3_create();
        // Recorded while awake.
        scene.apply_impulse_threshold(box, c.recorded, last, {}, 1000, 1);
        scene.execute_events();
        expect_vec_eq(*last, c.recorded);

        put_to_sleep(*box);
        // The record keeps the last force applied while awake. Small steps therefore add up
        // against it and wake the body in the end, where a record updated on each push would let
        // the force drift unnoticed.
        scene.apply_impulse_threshold(box, c.force, last, {}, 1000, 1);
        scene.execute_events();
        EXPECT_EQ(!asleep(*box), c.wakes);
        // A sleeping body does not update the record.
        expect_vec_eq(*last, c.recorded);
    }
}

TEST_F(StateFixture, ThresholdForceWithAWeightShareWakesWhenItAndTheWeightDiffer)
{
    struct weight_case
    {
        const char* name;
        vx_vec3 recorded;
        vx_vec3 force;
        bool wakes;
    };
    // Mass 2 under gravity 10: a weight of 20, so with a share of 0.005 an unbalanced force longer
    // than 0.1 wakes, though the change since the record is far below the plain threshold.
    const std::vector<weight_case> cases = {
        {"balanced", {0, 20, 0}, {0, 20, 0}, false},
        {"within the share", {0, 20, 0}, {0, 20.09f, 0}, false},
        {"above the share", {0, 20, 0}, {0, 20.2f, 0}, true},
        {"below the weight", {0, 20, 0}, {0, 19.8f, 0}, true},
        {"sideways", {0, 20, 0}, {0.3f, 20, 0}, true},
        {"no force", {0, 0, 0}, {0, 0, 0}, false},
    };
    double x = 0;
    for (const weight_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* box = make_box({x, 50, 0});
        x += 5;
        vx_shared_ptr<vx_vec3> last = shared_vec3_create();
        // Pushed as an event directly so that the weight share can be given as its last argument.
        // The force goes in without passing through the limit.
        scene.push<vx_physics_scene::event_set_impulse_threshold>(box, c.recorded, last, vx_vec3(), 0.005f);
        scene.execute_events();
        // The first push has run by now and filled the record, so the second one is judged against
        // it.
        put_to_sleep(*box);
        scene.push<vx_physics_scene::event_set_impulse_threshold>(box, c.force, last, vx_vec3(), 0.005f);
        scene.execute_events();
        EXPECT_EQ(!asleep(*box), c.wakes);
        expect_vec_eq(*last, c.recorded);
    }
}

// A hull grounded in water too shallow to float it: the water carries part of its weight and the
// ground the rest. Resting on the ground, it falls asleep and stays asleep under the same force
// (the weight share alone would wake it every tick); a change of force past the plain threshold
// still wakes it, and so does the force once the ground has gone.
TEST_F(StateFixture, ThresholdForceWithAWeightShareLetsABodyRestingOnSomethingSleep)
{
    struct support_case
    {
        const char* name;
        // The force once the box sleeps, and whether the ground goes first.
        vx_vec3 later;
        bool remove_ground;
        bool wakes;
    };
    // Mass 2 under gravity 10: the water carries 8 of the weight of 20.
    const vx_vec3 carried(0, 8, 0);
    // The changes from 8 are 0, 0.5, 2 and 0. Just the 2 passes the plain threshold of 1.673; the
    // last case wakes because nothing holds the remaining 12 any more.
    const std::vector<support_case> cases = {
        {"same force, on the ground", carried, false, false},
        {"a little more, on the ground", {0, 8.5f, 0}, false, false},
        {"a change past the threshold", {0, 10, 0}, false, true},
        {"same force, ground gone", carried, true, true},
    };
    double x = 10;
    for (const support_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Its top is at y = 0.5, and the box made next has its underside there too, so the box
        // starts in contact and does not have to fall.
        auto* ground = scene.create_box({x, 0, 0}, {2, 0.5f, 2}, 0.0f, 0, 0, false, false);
        auto* box = make_box({x, 1.0, 0});
        x += 10;
        vx_shared_ptr<vx_vec3> last = shared_vec3_create();
        int tick = 0;
        // Falling asleep takes time, so the loop runs until it happens, but for no more than 600
        // ticks.
        for (; tick < 600 && !asleep(*box); ++tick)
        {
            // Queued again before every tick, because a force lasts for one tick.
            scene.push<vx_physics_scene::event_set_impulse_threshold>(box, carried, last, vx_vec3(), 0.005f);
            run_ticks(1);
        }
        ASSERT_TRUE(asleep(*box)) << "resting on the ground, it sleeps";
        // Ten seconds more of the same force: still asleep, where it came to rest.
        const btVector3 rest = box->body->getWorldTransform().getOrigin();
        for (int i = 0; i < 600; ++i)
        {
            scene.push<vx_physics_scene::event_set_impulse_threshold>(box, carried, last, vx_vec3(), 0.005f);
            run_ticks(1);
        }
        ASSERT_TRUE(asleep(*box));
        // Checked with the tight default tolerance: a body that woke and settled again in between
        // would be likely to have moved.
        expect_bt_near(box->body->getWorldTransform().getOrigin(), rest);

        if (c.remove_ground)
        {
            // Runs before the force is pushed, so the contact is gone when the command looks for
            // support.
            scene.destroy_box(ground);
            scene.execute_events();
        }
        scene.push<vx_physics_scene::event_set_impulse_threshold>(box, c.later, last, vx_vec3(), 0.005f);
        scene.execute_events();
        EXPECT_EQ(!asleep(*box), c.wakes);
        // Clears the ground for the next case, unless the case has already destroyed it.
        if (!c.remove_ground)
        {
            scene.destroy_box(ground);
        }
        scene.destroy_box(box);
        scene.execute_events();
    }
}

// The same scheme with a single number in place of a force.
TEST_F(StateFixture, ThresholdValueWakesOnlyOnAChange)
{
    auto* box = make_box();
    vx_shared_ptr<float> last = shared_float_create();
    scene.set_activate_threshold(box, 0.5f, last);
    scene.execute_events();
    EXPECT_EQ(*last, 0.5f);

    put_to_sleep(*box);
    // A change of 0.005 is too small to wake the box.
    scene.set_activate_threshold(box, 0.505f, last);
    scene.execute_events();
    EXPECT_TRUE(asleep(*box));
    EXPECT_EQ(*last, 0.5f);

    // Compared with the recorded 0.5 and not with the 0.505 tried before, so the change is 0.02.
    scene.set_activate_threshold(box, 0.52f, last);
    scene.execute_events();
    EXPECT_FALSE(asleep(*box));
}

TEST_F(StateFixture, ThresholdCommandsHoldTheirRecord)
{
    auto* box = make_box();
    vx_shared_ptr<vx_vec3> force_record = shared_vec3_create();
    vx_shared_ptr<float> value_record = shared_float_create();
    EXPECT_EQ(force_record.count(), 1u);
    // Each queued command holds a reference to its record, so a caller may let go of its own
    // before the queue runs.
    scene.apply_impulse_threshold(box, {1, 0, 0}, force_record, {}, 100, 1);
    scene.apply_impulse_threshold(box, {2, 0, 0}, force_record, {}, 100, 1);
    scene.set_activate_threshold(box, 1.0f, value_record);
    // The test's own reference and one for each of the two waiting commands.
    EXPECT_EQ(force_record.count(), 3u);
    EXPECT_EQ(value_record.count(), 2u);
    scene.execute_events();
    // Running the queue drops the commands and their references with them.
    EXPECT_EQ(force_record.count(), 1u);
    EXPECT_EQ(value_record.count(), 1u);
    // The commands ran in the order they were pushed, so the record holds the later force.
    expect_vec_eq(*force_record, {2, 0, 0});

    // Without a record the force is compared with none and nothing is stored.
    put_to_sleep(*box);
    // An empty pointer counts as a recorded force of zero, so the change is 5, above the 1.673
    // that wakes a body of mass 2.
    scene.apply_impulse_threshold(box, {5, 0, 0}, vx_shared_ptr<vx_vec3>(), {}, 100, 1);
    scene.execute_events();
    EXPECT_FALSE(asleep(*box));
}

// ---- Push-time caches and their executes ----

TEST_F(StateFixture, PushesUpdateTheCachedFieldsAtOnce)
{
    auto* box = make_box();
    vx_mat4d moved;
    moved.set_rotation_z(0.5);
    moved.set_translation({1, 60, 2});

    struct cache_case
    {
        const char* name;
        // One call of a setter on the shared box. The cases run in order on that box, and the
        // queue is not executed between them.
        std::function<void()> push;
        // Looks at the scene object alone, since the body does not change until the queue runs.
        std::function<bool()> cached;
    };
    const std::vector<cache_case> cases = {
        {"transform", [&] { scene.set_transform(box, moved); }, [&] { return box->transform == moved; }},
        {"linear velocity",
         [&] {
             scene.set_linear_velocity(box, {1, 2, 3});
         },
         [&] { return box->linear_velocity == vx_vec3(1, 2, 3); }},
        {"angular velocity",
         [&] {
             scene.set_angular_velocity(box, {4, 5, 6});
         },
         [&] { return box->angular_velocity == vx_vec3(4, 5, 6); }},
        {"collision flags", [&] { scene.set_collision_flags(box, 0x801); },
         [&] { return box->collision_flags == 0x801; }},
        {"gravity", [&] { scene.set_gravity(box, 5.0f); }, [&] { return box->gravity == 5.0f; }},
        {"damping", [&] { scene.set_damping(box, 0.25f, 0.5f); },
         [&] { return box->linear_damping == 0.25f && box->angular_damping == 0.5f; }},
        {"mass", [&] { scene.set_mass(box, 4.0f); },
         [&] { return box->mass == 4.0f && box->inverse_mass == 0.25f; }},
        {"mass 0", [&] { scene.set_mass(box, 0.0f); }, [&] { return box->inverse_mass == 0.0f; }},
    };
    for (const cache_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::uint32_t queued = scene.events().size();
        c.push();
        EXPECT_TRUE(c.cached());
        // Exactly one command for each call. The case with mass 0 also shows that the inverse mass
        // becomes 0 and is not the result of a division.
        EXPECT_EQ(scene.events().size(), queued + 1);
    }
}

TEST_F(StateFixture, DampingIsQueuedOnlyWhenItChangesAndClampedInTheBody)
{
    auto* box = make_box();
    // A new box already has zero damping, so nothing changes and nothing is queued.
    scene.set_damping(box, 0.0f, 0.0f);
    EXPECT_TRUE(scene.events().empty());

    scene.set_damping(box, 2.0f, -1.0f);
    // Repeats the values just stored, so it must not add a second command.
    scene.set_damping(box, 2.0f, -1.0f);
    EXPECT_EQ(scene.events().size(), 1u);
    scene.execute_events();
    // The object keeps the values as given, while the body limits them to the range 0 to 1.
    EXPECT_EQ(box->linear_damping, 2.0f);
    EXPECT_EQ(box->angular_damping, -1.0f);
    EXPECT_EQ(box->body->getLinearDamping(), 1.0);
    EXPECT_EQ(box->body->getAngularDamping(), 0.0);

    // The execute reads the object when it runs: the latest values win.
    scene.set_damping(box, 0.1f, 0.2f);
    scene.set_damping(box, 0.3f, 0.4f);
    scene.execute_events();
    // The float 0.3f widened to double is not exactly 0.3, hence the small tolerance.
    EXPECT_NEAR(box->body->getLinearDamping(), 0.3, 1e-7);
    EXPECT_NEAR(box->body->getAngularDamping(), 0.4, 1e-7);
}

TEST_F(StateFixture, CollisionMasksKeepTheBodysOwnGravity)
{
    auto* box = make_box();
    scene.set_gravity(box, 5.0f);
    scene.execute_events();
    expect_bt_near(box->body->getGravity(), {0, -5, 0});

    // Adding a body to a Bullet world gives it the world's gravity, so a mask change that puts the
    // body in again has to set the body's own gravity afterwards.
    scene.set_collision_masks(box, 4, 8);
    scene.execute_events();
    expect_bt_near(box->body->getGravity(), {0, -5, 0});
    EXPECT_EQ(box->gravity, 5.0f);
    EXPECT_EQ(box->collision_group, 4);
    EXPECT_EQ(box->collision_mask, 8);
    ASSERT_NE(box->body->getBroadphaseHandle(), nullptr);
    // The filter that Bullet tests is the one in the broadphase entry, so it has to change
    // together with the object's fields.
    EXPECT_EQ(box->body->getBroadphaseHandle()->m_collisionFilterGroup, 4);
    EXPECT_EQ(box->body->getBroadphaseHandle()->m_collisionFilterMask, 8);

    // And it falls at its own rate.
    const double y0 = box->transform.translation().y;
    run_ticks(60);
    const double fallen = y0 - box->transform.translation().y;
    // One second at 5 gives 2.5, and stepping adds about 0.04. Under a gravity of 10 the fall
    // would be near 5.
    EXPECT_NEAR(fallen, 0.5 * 5.0 * 1.0, 0.1);
}

TEST_F(StateFixture, CollisionMasksZeroCollideWithNothing)
{
    // A ball dropped on the default box falls through it once its group and mask are 0.
    auto* ball = scene.create_sphere({0, 3, 0}, 0.4f, 1.0f, 0, 0, false);
    // The control: the same drop with the default group and mask. The two balls overlap from the
    // start, which does not matter because the first collides with nothing.
    auto* held = scene.create_sphere({0.2, 3, 0.2}, 0.4f, 1.0f, 0, 0, false);
    scene.set_collision_masks(ball, 0, 0);
    run_ticks(90);
    EXPECT_LT(ball->transform.translation().y, -2.0);
    EXPECT_GT(held->transform.translation().y, 0.5);
    // The search returns the size of the array when it finds nothing, so a smaller result means
    // that the body is still in the world.
    EXPECT_TRUE(scene.simulation().world().getCollisionObjectArray().findLinearSearch(ball->body.get()) <
                scene.simulation().world().getCollisionObjectArray().size());
}

TEST_F(StateFixture, VelocitiesWakeAsSpecified)
{
    auto* box = make_box();
    put_to_sleep(*box);
    scene.set_linear_velocity(box, {1, 0, 0});
    scene.execute_events();
    // Setting a linear velocity stores it without waking the body, whereas an angular velocity
    // wakes it.
    EXPECT_TRUE(asleep(*box));
    expect_bt_near(box->body->getLinearVelocity(), {1, 0, 0});

    scene.set_angular_velocity(box, {0, 1, 0});
    scene.execute_events();
    EXPECT_FALSE(asleep(*box));
}

TEST_F(StateFixture, TransformOfAStaticBodyMovesItsBoundsAtOnce)
{
    auto* fixed = scene.create_box({0, 70, 0}, {0.5f, 0.5f, 0.5f}, 0.0f, 0, 0, false, false);
    auto* loose = scene.create_box({10, 70, 0}, {0.5f, 0.5f, 0.5f}, 1.0f, 0, 0, false, false);
    scene.execute_events();
    vx_mat4d up;
    up.set_translation({0, 80, 0});
    scene.set_transform(fixed, up);
    up.set_translation({10, 80, 0});
    scene.set_transform(loose, up);
    scene.execute_events();

    // The static box now spans y from 79.5, with no tick run in between. The dynamic one keeps its
    // old bounds, from 69.5, although its transform has already moved.
    EXPECT_NEAR(fixed->body->getBroadphaseHandle()->m_aabbMin.y(), 79.5, 0.1);
    EXPECT_NEAR(loose->body->getBroadphaseHandle()->m_aabbMin.y(), 69.5, 0.1);
    EXPECT_NEAR(loose->body->getWorldTransform().getOrigin().y(), 80.0, 1e-12);
}

TEST_F(StateFixture, KinematicTargetMovesOnlyNoForcesBodies)
{
    auto* driven = make_box({0, 50, 0}, true);
    auto* plain = make_box({10, 50, 0});
    // Put to sleep so that the effect of the kinematic command, which is to wake it, can be seen.
    put_to_sleep(*plain);
    vx_mat4d target;
    target.set_translation({0, 52, 0});
    scene.set_transform_kinematic(driven, target);
    target.set_translation({10, 52, 0});
    scene.set_transform_kinematic(plain, target);
    run_ticks(1);

    // The no-forces body covers the whole distance of 2 within one tick.
    EXPECT_NEAR(driven->transform.translation().y, 52.0, 0.05);
    // The other body is only woken (and falls).
    EXPECT_LT(plain->transform.translation().y, 50.0);
    EXPECT_FALSE(asleep(*plain));
}

TEST_F(StateFixture, MassZeroMakesTheBodyStatic)
{
    auto* box = make_box();
    scene.set_mass(box, 0.0f);
    // The object has the new inverse mass before the queue runs, but the body turns static only
    // when it does.
    EXPECT_EQ(box->inverse_mass, 0.0f);
    scene.execute_events();
    EXPECT_TRUE(box->body->isStaticObject());
    EXPECT_EQ(box->body->getInvMass(), 0.0);

    // The change works in both directions: a body made static becomes dynamic again, with its
    // inertia worked out from the new mass.
    scene.set_mass(box, 4.0f);
    scene.execute_events();
    EXPECT_FALSE(box->body->isStaticObject());
    EXPECT_NEAR(box->body->getInvMass(), 0.25, 1e-12);
    // A unit box of mass 4: inertia 4 / 6 about each axis.
    EXPECT_NEAR(box->body->getInvInertiaDiagLocal().x(), 1.5, 1e-9);
}

TEST_F(StateFixture, IgnoreListsCountEntries)
{
    auto* a = make_box({0, 50, 0});
    auto* b = make_box({5, 50, 0});
    scene.set_ignore_collision_check(a, b, true);
    scene.set_ignore_collision_check(a, b, true);
    // Takes back one of the two entries, so one is left and the pair is still ignored. Each
    // enabling call needs a disabling one of its own.
    scene.set_ignore_collision_check(a, b, false);
    scene.execute_events();
    EXPECT_EQ(a->body->getNumObjectsWithoutCollision(), 1);
    EXPECT_FALSE(a->body->checkCollideWithOverride(b->body.get()));
    // The other body's list is its own.
    EXPECT_EQ(b->body->getNumObjectsWithoutCollision(), 0);

    scene.set_ignore_collision_check(a, default_box, true);
    // Removes the leftover entry for b along with the new one, whatever their number.
    scene.clear_ignore_collision_checks(a);
    scene.execute_events();
    EXPECT_EQ(a->body->getNumObjectsWithoutCollision(), 0);
    EXPECT_TRUE(a->body->checkCollideWithOverride(b->body.get()));
}

// A dying body leaves every other body's ignore list: the list would otherwise keep its address,
// and a body made later at that address would be ignored too.
TEST_F(StateFixture, DestroyedBodyLeavesOtherBodiesIgnoreLists)
{
    auto* a = make_box({0, 50, 0});
    auto* b = make_box({5, 50, 0});
    auto* c = make_box({10, 50, 0});
    scene.set_ignore_collision_check(a, b, true);
    // A second entry for the same body: destroying b has to remove every copy, not just the first
    // one found.
    scene.set_ignore_collision_check(a, b, true);
    scene.set_ignore_collision_check(a, c, true);
    scene.set_ignore_collision_check(c, b, true);
    scene.execute_events();
    // The address is noted beforehand to show below that the one entry left is the right one.
    const btCollisionObject* kept = c->body.get();

    scene.destroy_box(b);
    scene.execute_events();
    // Of the three entries b, b and c, one remains. Index 0 is read next, so an empty list must
    // stop the test here.
    ASSERT_EQ(a->body->getNumObjectsWithoutCollision(), 1);
    EXPECT_EQ(a->body->getObjectWithoutCollision(0), kept);
    EXPECT_EQ(c->body->getNumObjectsWithoutCollision(), 0);
}

TEST_F(StateFixture, SimpleSettersReachTheBody)
{
    auto* box = make_box();
    // Activation restarts the deactivation time: first.
    scene.set_active(box);
    scene.set_friction(box, 0.75f);
    scene.set_ccd(box, 0.3f);
    scene.set_gravity(box, 3.0f);
    scene.set_deactivation_time(box, 1.5f);
    scene.set_sleeping_thresholds(box, 0.2f, 0.3f);
    scene.set_angular_factor(box, 0.5f);
    scene.set_linear_factor(box, {1, 0, 1});
    scene.execute_events();

    const btRigidBody& body = *box->body;
    EXPECT_EQ(body.getFriction(), 0.75);
    // The motion threshold is a fixed 0.08, and the value passed to set_ccd becomes the swept
    // sphere radius.
    EXPECT_EQ(body.getCcdMotionThreshold(), btScalar(0.08f));
    EXPECT_NEAR(body.getCcdSweptSphereRadius(), 0.3, 1e-7);
    expect_bt_near(body.getGravity(), {0, -3, 0});
    EXPECT_EQ(body.getDeactivationTime(), 1.5);
    EXPECT_NEAR(body.getLinearSleepingThreshold(), 0.2, 1e-7);
    EXPECT_NEAR(body.getAngularSleepingThreshold(), 0.3, 1e-7);
    expect_bt_near(body.getAngularFactor(), {0.5, 0.5, 0.5});
    expect_bt_near(body.getLinearFactor(), {1, 0, 1});
    // The per-axis inverse mass follows the linear factor.
    expect_bt_near(body.getInvMass() * body.getLinearFactor(), {0.5, 0, 0.5});
}

// Every state command, pushed for one object.
void push_every_state_command(vx_physics_scene& scene, vx_physics_scene_object* object,
                              vx_physics_scene_object* other)
{
    vx_mat4d t;
    t.set_translation({1, 2, 3});
    // These local references end with this function, before the queue runs, so the commands' own
    // references must keep the records alive.
    const vx_shared_ptr<vx_vec3> last_force = shared_vec3_create();
    const vx_shared_ptr<float> last_value = shared_float_create();
    scene.set_transform(object, t);
    scene.set_transform_kinematic(object, t);
    scene.set_friction(object, 0.1f);
    scene.set_collision_flags(object, 0);
    scene.set_collision_masks(object, 1, 127);
    scene.set_ignore_collision_check(object, other, true);
    // The object also appears as the one to be ignored, so a missing body is met in both
    // positions.
    scene.set_ignore_collision_check(other, object, true);
    scene.clear_ignore_collision_checks(object);
    scene.set_ccd(object, 0.2f);
    scene.set_linear_velocity(object, {1, 0, 0});
    scene.set_angular_velocity(object, {0, 1, 0});
    scene.apply_impulse(object, {1, 0, 0}, {}, true);
    scene.apply_impulse_clamped(object, {1, 0, 0}, {}, true, 100, 1);
    scene.apply_impulse_threshold(object, {1, 0, 0}, last_force, {}, 100, 1);
    scene.apply_torque(object, {0, 0, 1});
    scene.set_damping(object, 0.5f, 0.5f);
    scene.set_gravity(object, 3.0f);
    scene.set_active(object);
    scene.set_activate(object);
    scene.set_activate_threshold(object, 1.0f, last_value);
    scene.set_deactivation_time(object, 1.0f);
    scene.set_sleeping_thresholds(object, 0.1f, 0.1f);
    scene.set_angular_factor(object, 1.0f);
    scene.set_angular_factor_axes(object, {1, 1, 1});
    scene.set_linear_factor(object, {1, 1, 1});
    scene.set_mass(object, 3.0f);
}

TEST_F(StateFixture, CommandsForAnObjectWithoutABodyDoNothing)
{
    auto* live = make_box();
    // Never built: a handle that no create command carried.
    vx_physics_scene_object_box unbuilt({0, 0, 0}, {1, 1, 1}, 1.0f, 0, 0, false, false);
    // Already taken down: its destroy command runs first.
    auto* dying = scene.create_box({20, 50, 0}, {0.5f, 0.5f, 0.5f}, 1.0f, 0, 0, false, false);
    scene.execute_events();
    // The scene still lists the object, but its body is now null. The body itself lives until the
    // end of the test.
    vx_owned_ptr<vx_physics_rigid_body> taken = std::move(dying->body);
    // The world refers to the body by plain pointer, so it has to be taken out before its new
    // owner destroys it.
    scene.simulation().world().removeRigidBody(taken.get());

    push_every_state_command(scene, &unbuilt, live);
    push_every_state_command(scene, dying, live);
    // The setters get a null object here, so a null handle must be accepted when pushing as well
    // as when executing.
    push_every_state_command(scene, nullptr, live);
    // Now the live box is the target, and the object without a body is the one it should ignore.
    push_every_state_command(scene, live, &unbuilt);
    run_ticks(1);
    // No command may create a body as a side effect.
    EXPECT_EQ(unbuilt.body, nullptr);
    EXPECT_EQ(live->body->getNumObjectsWithoutCollision(), 0);
}

} // namespace
