// The scene: world set-up, the default box, the command queue, the step protocol, read-back.

#include "engine/core/vx_worker_thread.h"
#include "engine/physics/tests/physics_test_util.h"
#include "engine/physics/vx_physics_commands_state.h"
#include "engine/physics/vx_physics_step_task.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Needs a body that is already in the world: neither the body nor its broadphase handle is
// checked, and both are missing until the queued creation has run. Call it after execute_events().
const btBroadphaseProxy& proxy(const vx_physics_scene_object& object)
{
    return *object.body->getBroadphaseHandle();
}

TEST_F(PhysicsSceneFixture, WorldIsSetUpAsTheGameExpects)
{
    // Asserted rather than expected, because the checks below go through world().
    ASSERT_TRUE(scene.simulation().has_world());
    EXPECT_EQ(scene.simulation().world().getGravity(), btVector3(0, -10, 0));
    // Equality is exact, so the literal's type matters: with a double btScalar, 0.05f widens to a
    // value slightly different from 0.05.
    EXPECT_EQ(scene.simulation().world().getSolverInfo().m_linearSlop, btScalar(0.05f));
    EXPECT_EQ(scene.simulation().soft_body_world_info().m_gravity, btVector3(0, -10, 0));
    EXPECT_EQ(scene.simulation().soft_body_world_info().air_density, btScalar(1.2));
    // A Bullet global shared by all worlds in the process, not a setting of this world.
    EXPECT_EQ(gContactAddedCallback, &vx_physics_simulation::on_contact_added);
}

TEST_F(PhysicsSceneFixture, DefaultBoxIsAStaticUnitCubeFilteredAsStatic)
{
    ASSERT_NE(default_box, nullptr);
    EXPECT_EQ(scene.default_box(), default_box);
    // Queued by init_world: no body until the queue runs.
    EXPECT_FALSE(default_box->body);
    // The one queued command is the creation of the default box.
    EXPECT_EQ(scene.events().size(), 1u);

    scene.execute_events();
    ASSERT_EQ(scene.registry().list<e_physics_list::boxes>().size(), 1u);
    // The pointer handed out before the queue ran stays the object's address once it is
    // registered.
    EXPECT_EQ(scene.registry().list<e_physics_list::boxes>().at(0).get(), default_box);
    ASSERT_TRUE(default_box->body);
    EXPECT_TRUE(default_box->body->isStaticObject());
    // Bullet's static group is 2, and the mask is 127 with that bit cleared: 127 - 2 = 125. As 125
    // & 2 is 0, static bodies are not paired with each other.
    EXPECT_EQ(proxy(*default_box).m_collisionFilterGroup, 2);
    EXPECT_EQ(proxy(*default_box).m_collisionFilterMask, 125);
    EXPECT_EQ(default_box->local_aabb_min.y, -0.5);
    EXPECT_EQ(default_box->local_aabb_max.y, 0.5);
    // The back pointer lets code that holds just a Bullet body reach its scene object.
    EXPECT_EQ(default_box->body->getUserPointer(), default_box);
}

TEST_F(PhysicsSceneFixture, DefaultFilteringDependsOnMassAndExplicitFiltersAreKept)
{
    // A group and mask of 0, 0 ask for the default filter, which is chosen by mass: 1.0 gives
    // 1/127, and 0.0 in the next call gives the static pair 2/125.
    auto* dynamic = scene.create_box({5, 5, 0}, {0.5f, 0.5f, 0.5f}, 1.0f, 0, 0, false, false);
    auto* fixed = scene.create_box({9, 5, 0}, {0.5f, 0.5f, 0.5f}, 0.0f, 0, 0, false, false);
    // A non-zero pair is passed to Bullet unchanged, although the mass of 1 would otherwise have
    // given 1/127.
    auto* custom = scene.create_sphere({12, 5, 0}, 0.5f, 1.0f, 4, 64, false);
    scene.execute_events();
    EXPECT_EQ(proxy(*dynamic).m_collisionFilterGroup, 1);
    EXPECT_EQ(proxy(*dynamic).m_collisionFilterMask, 127);
    EXPECT_EQ(proxy(*fixed).m_collisionFilterGroup, 2);
    EXPECT_EQ(proxy(*fixed).m_collisionFilterMask, 125);
    EXPECT_EQ(proxy(*custom).m_collisionFilterGroup, 4);
    EXPECT_EQ(proxy(*custom).m_collisionFilterMask, 64);
    // The cached filter stays as given.
    EXPECT_EQ(dynamic->collision_group, 0);
}

// The default box's top face is at y = 0.5: a body dropped on it rests with its lowest point
// there, sunk by the solver's linear slop (0.05), the depth at which resting contacts settle.
struct drop_case
{
    const char* name;
    bool sphere;
    // Half the edge for a box, the radius for a sphere. Either way it is the distance from the
    // centre to the lowest point of an unrotated body.
    float size;
};

void PrintTo(const drop_case& c, std::ostream* out)
{
    *out << c.name;
}

class PhysicsDropTest : public PhysicsSceneFixture, public ::testing::WithParamInterface<drop_case>
{
};

TEST_P(PhysicsDropTest, BodyDroppedOnTheDefaultBoxRestsOnItsTop)
{
    const drop_case& c = GetParam();
    vx_physics_scene_object* body = nullptr;
    if (c.sphere)
    {
        body = scene.create_sphere({0, 3, 0}, c.size, 1.0f, 0, 0, false);
    }
    else
    {
        body = scene.create_box({0, 3, 0}, {c.size, c.size, c.size}, 1.0f, 0, 0, false, false);
    }
    // Both the fall and the settling must be over by the end of these ticks, since the checks
    // below describe a body at rest.
    run_ticks(240);
    // Element 13 is the y translation of the column-major matrix. For the box of size 0.25 the
    // centre should settle near 0.70, which puts the bottom at 0.45.
    const double bottom = body->transform[13] - c.size;
    // The tolerance is smaller than the slop: 0.44 to 0.46 passes, while a body resting exactly on
    // the face at 0.5 would fail.
    EXPECT_NEAR(bottom, 0.5 - 0.05, 0.01) << c.name;
    EXPECT_NEAR(body->linear_velocity.y, 0.0f, 0.05f) << c.name;
    // Read back from Bullet: cached transform and the body agree.
    EXPECT_EQ(body->transform, vx_mat4d_from_bt_transform(body->body->getWorldTransform()));
}

INSTANTIATE_TEST_SUITE_P(Shapes, PhysicsDropTest,
                         ::testing::Values(drop_case{"box", false, 0.25f}, drop_case{"sphere", true, 0.3f}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Step protocol ----

struct substep_log
{
    int calls = 0;
    std::vector<btScalar> steps;
};

// Bullet calls this once per internal substep, with that substep's length. The log arrives through
// the world's user info, so the pointer given to init_world() must be a substep_log that outlives
// the world.
void log_substep(btDynamicsWorld* world, btScalar time_step)
{
    auto* log = static_cast<substep_log*>(world->getWorldUserInfo());
    ++log->calls;
    log->steps.push_back(time_step);
}

struct rate_case
{
    std::uint32_t rate;
    bool authority;
    // Substeps expected in one tick, not in the whole run.
    int substeps;
    float substep;
};

void PrintTo(const rate_case& c, std::ostream* out)
{
    *out << c.rate << (c.authority ? " Hz with authority" : " Hz without authority");
}

class PhysicsRateTest : public ::testing::TestWithParam<rate_case>
{
};

// A tick covers 1/60 s in each case: at 180 the authority runs 3 substeps of 1/180 s, while
// without authority the rate is ignored and one substep of 1/60 s runs.
TEST_P(PhysicsRateTest, EachTickRunsRateOver60SubstepsOnTheAuthorityElseOne)
{
    const rate_case& c = GetParam();
    substep_log log;
    vx_physics_scene scene;
    scene.init_world(&log, &log_substep);
    for (int tick = 0; tick < 30; ++tick)
    {
        // Counting per tick, not just in total, catches time carried over between ticks. Bullet
        // accumulates leftover time, so a rounding error could give one tick no substep and a
        // later one two, with the same sum.
        const int before = log.calls;
        scene.tick_synchronous(nullptr, c.rate, c.authority);
        ASSERT_EQ(log.calls - before, c.substeps) << "tick " << tick;
        EXPECT_EQ(scene.last_substeps(), c.substeps);
    }
    for (btScalar h : log.steps)
    {
        // Compared exactly: the expected value is a float quotient widened to btScalar, so a step
        // length computed in double precision would differ where btScalar is double.
        EXPECT_EQ(h, btScalar(c.substep));
    }
}

// Test names must be unique within the suite. Each rate occurs twice, so the suffix is needed:
// Rate120Authority and Rate120Client.
INSTANTIATE_TEST_SUITE_P(
    Rates, PhysicsRateTest,
    ::testing::Values(rate_case{60, true, 1, 1.0f / 60.0f}, rate_case{120, true, 2, 1.0f / 120.0f},
                      rate_case{180, true, 3, 1.0f / 180.0f}, rate_case{60, false, 1, 1.0f / 60.0f},
                      rate_case{120, false, 1, 1.0f / 60.0f}, rate_case{180, false, 1, 1.0f / 60.0f}),
    [](const ::testing::TestParamInfo<rate_case>& info)
    { return "Rate" + std::to_string(info.param.rate) + (info.param.authority ? "Authority" : "Client"); });

TEST(PhysicsStepProtocol, OverlappedTicksOnThePhysicsWorkerRunEveryStepAndCommand)
{
    // Declared before the worker and the scene, and so destroyed after them: the substep callback
    // writes to it from the worker thread.
    substep_log log;
    // Declared before the scene so that it is destroyed after it. The scene's teardown may still
    // have to wait for a step on this thread.
    vx_worker_thread worker("physics");
    vx_physics_scene scene;
    scene.init_world(&log, &log_substep);

    vx_physics_scene_object_box* late = nullptr;
    for (int tick = 0; tick < 20; ++tick)
    {
        // Collects the step posted by the previous tick before this tick touches the world. On
        // tick 0 nothing has been posted yet.
        scene.tick_begin_overlapped();
        if (tick == 5)
        {
            // Queued between begin and end, so the command runs before this tick's step is posted
            // and the new body takes part in that step.
            late = scene.create_box({3, 10, 0}, {0.5f, 0.5f, 0.5f}, 1.0f, 0, 0, false, false);
        }
        scene.tick_end_overlapped(worker, 180, true);
        // Commands may be queued while the step runs; they run after it.
        if (tick == 10)
        {
            // The command names no ghost. What matters here is that something can be pushed while
            // a step is out.
            scene.set_transform_ghost(nullptr, vx_mat4d());
            // Pending means posted and not yet waited for. It holds even if the worker has already
            // finished, so the check does not depend on timing.
            EXPECT_TRUE(scene.step_pending());
        }
    }
    // The step of the last tick is still out when the loop ends. The first wait collects it and
    // returns true, and the second finds nothing to wait for.
    EXPECT_TRUE(scene.wait_for_step());
    EXPECT_FALSE(scene.wait_for_step());
    // Running commands and reading back both touch the world, so they must come after the wait.
    scene.execute_events();
    scene.read_back();

    // 20 ticks at rate 180 with authority make 60 substeps. The counter is a plain int written by
    // the worker, so it is read only after the wait.
    EXPECT_EQ(log.calls, 20 * 3);
    ASSERT_NE(late, nullptr);
    ASSERT_TRUE(late->body);
    // Created before the step of tick 5: fell for 15 ticks (a quarter of a second).
    EXPECT_LT(late->transform[13], 10.0 - 0.2);
    // In 0.25 s under a gravity of 10, free fall gives a speed of about 2.5 and a drop of about
    // 0.31, so both limits leave room for the integrator's error.
    EXPECT_LT(late->linear_velocity.y, -1.0f);
}

TEST(PhysicsStepProtocol, ACommandQueuedDuringAStepIsReadBackAfterIt)
{
    vx_worker_thread worker("physics");
    vx_physics_scene scene;
    scene.init_world();
    // Empties the queue of the default box's creation, so that the box made below is the only
    // command left for the next tick.
    scene.execute_events();

    scene.tick_end_overlapped(worker, 60, true);
    auto* box = scene.create_box({0, 20, 0}, {0.5f, 0.5f, 0.5f}, 1.0f, 0, 0, false, false);
    // Creation returns the object at once but leaves the world alone. The body is made when the
    // queue runs, which cannot happen during the step.
    EXPECT_FALSE(box->body);
    // Waits for the step and then runs the commands queued meanwhile, so the body exists when this
    // returns.
    scene.tick_begin_overlapped();
    ASSERT_TRUE(box->body);
    // Exactly 20: the body was made after the step ended, so gravity has not yet acted on it.
    EXPECT_EQ(box->transform[13], 20.0);
}

TEST(PhysicsStepProtocol, SceneTeardownWaitsForAPostedStep)
{
    // Counts the substeps of the posted step, on the worker.
    std::atomic<int> substeps = 0;
    // Captures nothing, so that it converts to the plain function pointer Bullet takes. The
    // counter travels as the world's user info instead.
    const auto count = [](btDynamicsWorld* world, btScalar)
    { static_cast<std::atomic<int>*>(world->getWorldUserInfo())->fetch_add(1); };
    // Lives outside the inner block, so the scene is torn down while the worker still runs.
    vx_worker_thread worker("physics");
    {
        vx_physics_scene scene;
        scene.init_world(&substeps, count);
        // A column of spheres gives the step some work, which makes it likely that teardown begins
        // while the step is still running.
        for (int i = 0; i < 50; ++i)
        {
            scene.create_sphere({0, 2.0 + i, 0}, 0.4f, 1.0f, 0, 0, false);
        }
        // The bodies must be in the world before the post, because queued commands may not run
        // once a step is out.
        scene.execute_events();
        // No wait follows: the scene's destructor at the end of this block has to do the waiting.
        ASSERT_TRUE(scene.post_step(worker, 180, true));
    }
    // The whole step (three substeps at 180) ran before the world was torn down.
    EXPECT_EQ(substeps.load(), 3);
}

// A second post before the wait is refused in every build type: the worker would otherwise hold
// the step task twice, and two steps of one world would overlap.
TEST(PhysicsStepProtocol, ASecondPostBeforeTheWaitIsRefused)
{
    std::atomic<int> substeps = 0;
    const auto count = [](btDynamicsWorld* world, btScalar)
    { static_cast<std::atomic<int>*>(world->getWorldUserInfo())->fetch_add(1); };
    physics_log_capture log;
    vx_worker_thread worker("physics");
    vx_physics_scene scene;
    scene.init_world(&substeps, count);
    scene.execute_events();

    ASSERT_TRUE(scene.post_step(worker, 60, true));
    // The refusal returns false and leaves the first step as it was: still pending, and still to
    // be collected by one wait.
    EXPECT_FALSE(scene.post_step(worker, 60, true));
    EXPECT_TRUE(scene.step_pending());
    EXPECT_TRUE(scene.wait_for_step());
    // One substep is what a single step at rate 60 runs. A second step let through would make this
    // 2.
    EXPECT_EQ(substeps.load(), 1);
    // The refused post logs one line; the accepted post and the wait log none.
    EXPECT_EQ(log.lines.size(), 1u);
    // Once waited for, the next post goes through.
    EXPECT_TRUE(scene.post_step(worker, 60, true));
    EXPECT_TRUE(scene.wait_for_step());
    EXPECT_EQ(substeps.load(), 2);
}

TEST(PhysicsStepProtocol, APostBeforeTheWorldExistsIsRefused)
{
    physics_log_capture log;
    vx_worker_thread worker("physics");
    vx_physics_scene scene;
    // Without init_world() there is no world to step. The refused post leaves nothing pending, so
    // the wait below returns false instead of blocking.
    EXPECT_FALSE(scene.post_step(worker, 60, true));
    EXPECT_FALSE(scene.step_pending());
    EXPECT_FALSE(scene.wait_for_step());
}

#ifndef NDEBUG
using PhysicsStepProtocolDeathTest = ::testing::Test;

// Built only without NDEBUG, which removes the assertions being tested. A suite name ending in
// DeathTest makes GoogleTest run it ahead of the other suites.
TEST_F(PhysicsStepProtocolDeathTest, TouchingTheWorldBetweenPostAndWaitAsserts)
{
    // This style starts the test binary afresh for the child process. A plain fork copies only the
    // calling thread, which is unreliable in a program that uses worker threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The worker, scene and post are made inside the lambda, so they exist in the child process
    // that is expected to die.
    const auto touch = [](int what)
    {
        vx_worker_thread worker("physics");
        vx_physics_scene scene;
        scene.init_world();
        scene.post_step(worker, 60, true);
        if (what == 0)
        {
            scene.execute_events();
        }
        else
        {
            scene.read_back();
        }
    };
    // The pattern is matched against the child's error output, so the assertion text must mention
    // wait_for_step; a crash for another reason does not pass.
    EXPECT_DEATH(touch(0), "wait_for_step");
    EXPECT_DEATH(touch(1), "wait_for_step");
}
#endif

// ---- The command queue ----

class recording_event final : public vx_physics_scene::event
{
public:
    // The parameters hide the members of the same name: in log(log) the outer name is the member
    // and the inner one the argument.
    recording_event(std::vector<int>& log, int id, int spawn) : log(log), id(id), spawn(spawn) {}
    // Logs the negated id, so one list shows both when a command ran and when it was deleted. Ids
    // must be non-zero for the two to differ.
    ~recording_event() override { log.push_back(-id); }
    void execute(vx_physics_scene& scene) override
    {
        log.push_back(id);
        if (spawn != 0)
        {
            // Pushes onto the queue that is being run. The new command has a spawn of 0, so the
            // chain ends there.
            scene.push<recording_event>(log, spawn, 0);
        }
    }

    // Held by reference and written by the destructor, so the vector must outlive the scene that
    // owns the queued command.
    std::vector<int>& log;
    int id;
    // Id of the command to push when this one runs, or 0 for none.
    int spawn;
};

TEST_F(PhysicsSceneFixture, CommandsRunInPushOrderIncludingThoseQueuedByACommand)
{
    // Runs the default box's creation first, so the batch below holds just the recorded commands.
    scene.execute_events();
    std::vector<int> log;
    scene.push<recording_event>(log, 1, 3);
    scene.push<recording_event>(log, 2, 0);
    scene.execute_events();
    // 3 was queued by 1 and ran in the same pass; all are deleted after the batch, whose block
    // stays for the next tick's commands.
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3, -1, -2, -3}));
    EXPECT_EQ(scene.events().size(), 0u);
    EXPECT_EQ(scene.events().capacity(), 32u);
}

TEST_F(PhysicsSceneFixture, ABurstOfCommandsFreesItsBlockAfterTheBatch)
{
    std::vector<int> log;
    // One command more than the queue keeps room for, so the block must be released once the batch
    // is done.
    const std::uint32_t burst = vx_physics_event_queue::kept_slots + 1;
    for (std::uint32_t i = 0; i < burst; ++i)
        scene.push<recording_event>(log, 1, 0);
    scene.execute_events();
    EXPECT_EQ(scene.events().size(), 0u);
    EXPECT_EQ(scene.events().capacity(), 0u);
    // Each recorded command logs twice, once when run and once when deleted. The default box's
    // creation is still in this batch, but writes nothing here.
    EXPECT_EQ(log.size(), 2u * burst);
}

// The commands of a busy tick: boxes made in the batch itself and then pushed, thrusts with
// their records (some bodies asleep), plain impulses, velocities, ghosts moved, a box taken down.
// `after_each` runs after every push.
struct busy_tick_result
{
    // One entry for each box left at the end: 11, as the last of the 12 is destroyed.
    std::vector<vx_mat4d> transforms;
    // One entry for each of the 12 boxes, including the destroyed one, since the records are held
    // apart from the boxes.
    std::vector<vx_vec3> records;
};

// The callback sets the batching: one that does nothing lets commands pile up, while one that runs
// execute_events() makes each command a batch of its own. All else must stay the same in both runs
// for their results to be comparable.
template <typename AfterEach>
busy_tick_result run_busy_tick(AfterEach after_each)
{
    vx_physics_scene scene;
    scene.init_world();
    scene.execute_events();
    std::vector<vx_physics_scene_object_box*> boxes;
    for (int i = 0; i < 12; ++i)
    {
        // The boxes stand 3 apart and are 1 wide, and each has its own height and mass, so results
        // mixed up between boxes would show.
        boxes.push_back(
            scene.create_box({i * 3.0, 20.0 + i, 0.0}, {0.5f, 0.5f, 0.5f}, 1.0f + i, 0, 0, false, false));
        after_each(scene);
    }
    auto* ghost = scene.create_ghost(vx_make_owned<btSphereShape>(0.5), 1, 127);
    after_each(scene);
    std::vector<vx_shared_ptr<vx_vec3>> records;
    for (std::size_t i = 0; i < boxes.size(); ++i)
        records.push_back(shared_vec3_create());
    for (int round = 0; round < 3; ++round)
    {
        for (std::size_t i = 0; i < boxes.size(); ++i)
        {
            // Varies the values by round and box, so that a lost or reordered command changes the
            // outcome. Round 1, box 2 gives f = 9 and a first vector of (9, 31, 4.5).
            const float f = static_cast<float>(round * 7 + i);
            // The same record is passed for a box in each round, so a later thrust can overwrite
            // what an earlier one stored.
            scene.apply_impulse_threshold(boxes[i], {f, 40.0f - f, 0.5f * f}, records[i],
                                          {0.1f, 0.0f, f * 0.01f}, 100.0f, 1.0f);
            after_each(scene);
            scene.apply_impulse(boxes[i], {0.0f, f, 1.0f}, {0.0f, 0.2f, 0.0f}, (i % 2) == 0);
            after_each(scene);
            if (i % 3 == 0)
            {
                scene.set_angular_velocity(boxes[i], {0.0f, 0.1f * f, 0.0f});
                after_each(scene);
            }
        }
        vx_mat4d at;
        at.set_translation({round * 1.0, 5.0, 0.0});
        scene.set_transform_ghost(ghost, at);
        after_each(scene);
        if (round == 0)
        {
            // Bodies put to sleep before the later rounds' thrusts.
            scene.execute_events();
            // The bodies must exist here, hence the execute_events() above even in the batched
            // run. Boxes 0, 2, 4 and so on are put to sleep and the odd ones stay awake, so both
            // kinds meet the later thrusts.
            for (std::size_t i = 0; i < boxes.size(); i += 2)
                boxes[i]->body->setActivationState(ISLAND_SLEEPING);
        }
    }
    // In the batched run this box still has thrusts waiting in the same batch. They must run
    // before its removal, or they would reach a deleted object.
    scene.destroy_box(boxes.back());
    after_each(scene);
    // Drops the pointer, which dangles once the destroy command has run; the loop below reads each
    // box that is left.
    boxes.pop_back();
    // Runs what the batched run still has queued. In the other run the queue is already empty.
    scene.execute_events();
    for (int tick = 0; tick < 3; ++tick)
        scene.tick_synchronous(nullptr, 60, true);
    busy_tick_result result;
    for (vx_physics_scene_object_box* box : boxes)
        result.transforms.push_back(box->get_transform());
    for (const vx_shared_ptr<vx_vec3>& record : records)
        result.records.push_back(*record);
    return result;
}

TEST(PhysicsCommandBatch, ALongBatchEndsAsCommandsRunOneByOne)
{
    const busy_tick_result batched = run_busy_tick([](vx_physics_scene&) {});
    const busy_tick_result single = run_busy_tick([](vx_physics_scene& scene) { scene.execute_events(); });
    ASSERT_EQ(batched.transforms.size(), single.transforms.size());
    for (std::size_t i = 0; i < batched.transforms.size(); ++i)
    {
        // Compares bits, not values within a tolerance: batching must keep even the order of
        // floating-point additions, and 0.0 and -0.0 count as different.
        EXPECT_EQ(
            std::memcmp(batched.transforms[i].m, single.transforms[i].m, sizeof(batched.transforms[i].m)), 0)
            << "box " << i;
    }
    ASSERT_EQ(batched.records.size(), single.records.size());
    for (std::size_t i = 0; i < batched.records.size(); ++i)
    {
        EXPECT_EQ(std::memcmp(&batched.records[i], &single.records[i], sizeof(vx_vec3)), 0) << "record " << i;
    }
    // The thrusts moved the boxes and the awake ones recorded their last force.
    EXPECT_NE(batched.transforms[1].translation().y, 21.0);
    // Box 1 has an odd index, so it was not put to sleep, and it was created at y = 20 + 1 = 21.
    EXPECT_NE(batched.records[1].x, 0.0f);
}

TEST(PhysicsSceneTeardown, UnexecutedCommandsAreDeletedWithoutRunning)
{
    std::vector<int> log;
    {
        vx_physics_scene scene;
        scene.init_world();
        // If this ran it would log 7 and push 8, so a lone -7 shows that it was deleted without
        // running and that 8 was never made.
        scene.push<recording_event>(log, 7, 8);
    }
    EXPECT_EQ(log, (std::vector<int>{-7}));
}

TEST(PhysicsSceneTeardown, ASceneWithoutAWorldTearsDown)
{
    // The destructor must cope with init_world() never having been called.
    vx_physics_scene scene;
    EXPECT_EQ(scene.default_box(), nullptr);
}

TEST_F(PhysicsSceneFixture, DestroyingTheFirstOfThreeBoxesMovesTheLastIntoItsPlace)
{
    scene.execute_events();
    auto* first = scene.create_box({5, 0, 0}, {0.5f, 0.5f, 0.5f}, 0.0f, 0, 0, false, false);
    auto* second = scene.create_box({7, 0, 0}, {0.5f, 0.5f, 0.5f}, 0.0f, 0, 0, false, false);
    auto* third = scene.create_box({9, 0, 0}, {0.5f, 0.5f, 0.5f}, 0.0f, 0, 0, false, false);
    scene.execute_events();
    // The default box comes first, so the list is default, first, second, third.
    ASSERT_EQ(scene.registry().list<e_physics_list::boxes>().size(), 4u);

    int calls = 0;
    first->user_data = &calls;
    // The callback captures nothing and gets its counter through the user pointer, which must stay
    // valid until the destroy command has run.
    first->add_destroy_callback(&calls,
                                [](void* user, vx_physics_scene&, vx_physics_scene_object& object)
                                {
                                    ++*static_cast<int*>(user);
                                    // Called before the body leaves the world.
                                    EXPECT_NE(object.body->getBroadphaseHandle(), nullptr);
                                });
    scene.destroy_box(first);
    // Cleared by the destroy call itself. The object can still be read here because it is deleted
    // only when the queue runs.
    EXPECT_EQ(first->user_data.load(), nullptr);
    scene.execute_events();
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(scene.registry().list<e_physics_list::boxes>().size(), 3u);
    EXPECT_EQ(scene.registry().list<e_physics_list::boxes>().at(0).get(), default_box);
    // The last entry fills the gap: removing index 1 from default, first, second, third leaves
    // default, third, second. Indices into this list are therefore not stable across a removal.
    EXPECT_EQ(scene.registry().list<e_physics_list::boxes>().at(1).get(), third);
    EXPECT_EQ(scene.registry().list<e_physics_list::boxes>().at(2).get(), second);
    // The body has left the Bullet world too, not just the registry.
    EXPECT_EQ(scene.simulation().world().getNumCollisionObjects(), 3);
}

TEST_F(PhysicsSceneFixture, DestroyingABoxThisSceneNeverMadeOnlyClearsItsUserData)
{
    // Lives on the stack and was never registered, so a scene that queued its destruction would
    // end up deleting memory it does not own.
    vx_physics_scene_object_box stranger({0, 0, 0}, {1, 1, 1}, 1.0f, 0, 0, false, false);
    int record = 0;
    stranger.user_data = &record;
    scene.destroy_box(&stranger);
    EXPECT_EQ(stranger.user_data.load(), nullptr);
    scene.execute_events();
    // Just the default box, whose creation ran in this pass.
    EXPECT_EQ(scene.registry().list<e_physics_list::boxes>().size(), 1u);
}

TEST_F(PhysicsSceneFixture, RemovedDestroyCallbackIsNotCalled)
{
    auto* box = scene.create_box({5, 5, 0}, {0.5f, 0.5f, 0.5f}, 1.0f, 0, 0, false, false);
    int calls = 0;
    const vx_physics_destroy_listener::handler_fn count =
        [](void* user, vx_physics_scene&, vx_physics_scene_object&) { ++*static_cast<int*>(user); };
    box->add_destroy_callback(&calls, count);
    box->add_destroy_callback(&calls, count);
    // The same pair was added twice and one removal takes away one entry, so a single call
    // remains.
    box->remove_destroy_callback(&calls, count);
    scene.destroy_box(box);
    scene.execute_events();
    EXPECT_EQ(calls, 1);
}

TEST_F(PhysicsSceneFixture, CreationFlagsPerKindAndCapsuleRadiusClamp)
{
    // The last flag means different things by kind: for the sphere it keeps the body awake, while
    // the cylinder's flag below sets no-forces.
    auto* sphere = scene.create_sphere({20, 0, 0}, 0.5f, 1.0f, 0, 0, true);
    auto* cylinder = scene.create_cylinder({24, 0, 0}, 2.0f, 0.5f, 1.0f, 0, 0, true, 2);
    auto* tree = scene.create_capsule_tree({28, 0, 0}, 0.3f, 4.0f, 0.0f, 0, 0);
    auto* capsule = scene.create_capsule({32, 0, 0}, 0.001f, 1.0f, 1.0f, 0, 0, false, true, 2);
    // The object keeps the radius as given until the creation command runs; only then is it raised
    // to 0.01, in both the object and its shape.
    EXPECT_EQ(capsule->radius, 0.001f);
    scene.execute_events();

    EXPECT_EQ(capsule->radius, 0.01f);
    EXPECT_EQ(capsule->shape->getRadius(), btScalar(0.01f));
    EXPECT_EQ(capsule->body->getActivationState(), DISABLE_DEACTIVATION);
    EXPECT_FALSE(sphere->no_forces);
    EXPECT_EQ(sphere->body->getCollisionFlags() & physics_no_forces_flag, 0);
    EXPECT_EQ(sphere->body->getActivationState(), DISABLE_DEACTIVATION);
    EXPECT_NE(cylinder->body->getCollisionFlags() & physics_no_forces_flag, 0);
    EXPECT_NE(cylinder->body->getActivationState(), DISABLE_DEACTIVATION);
    EXPECT_FALSE(tree->no_forces);
    EXPECT_FALSE(tree->keep_awake);
    EXPECT_EQ(tree->axis, 0);
    EXPECT_EQ(scene.registry().list<e_physics_list::capsule_trees>().size(), 1u);
    EXPECT_EQ(scene.registry().list<e_physics_list::capsules>().size(), 1u);
}

struct cylinder_case
{
    // The game's own axis code, not a Bullet index: 1 is x, 3 is z, and the other codes tried
    // here, 0 and 7, fall back to y.
    std::int32_t axis;
    btVector3 half_extents;
    int up_axis;
};

void PrintTo(const cylinder_case& c, std::ostream* out)
{
    *out << "axis " << c.axis;
}

class PhysicsCylinderTest : public PhysicsSceneFixture, public ::testing::WithParamInterface<cylinder_case>
{
};

TEST_P(PhysicsCylinderTest, CylinderShapeFollowsItsAxisCode)
{
    const cylinder_case& c = GetParam();
    // A height of 2 and a radius of 0.5 give a half extent of 1.0 along the chosen axis and 0.5
    // across it.
    auto* cylinder = scene.create_cylinder({4, 4, 4}, 2.0f, 0.5f, 1.0f, 0, 0, false, c.axis);
    scene.execute_events();
    ASSERT_TRUE(cylinder->shape);
    // Bullet stores the extents less the collision margin, so the margin has to be added back to
    // get the requested size.
    const btVector3 half = cylinder->shape->getHalfExtentsWithMargin();
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(half[i], c.half_extents[i], 1e-12) << "axis " << i;
    }
    EXPECT_EQ(cylinder->shape->getUpAxis(), c.up_axis);
}

INSTANTIATE_TEST_SUITE_P(Axes, PhysicsCylinderTest,
                         ::testing::Values(cylinder_case{1, btVector3(1.0, 0.5, 0.5), 0},
                                           cylinder_case{3, btVector3(0.5, 0.5, 1.0), 2},
                                           cylinder_case{7, btVector3(0.5, 1.0, 0.5), 1},
                                           cylinder_case{0, btVector3(0.5, 1.0, 0.5), 1}),
                         [](const ::testing::TestParamInfo<cylinder_case>& info)
                         { return "Axis" + std::to_string(info.param.axis); });

TEST_F(PhysicsSceneFixture, CompoundChildrenAddedBeforeTheBatchEnterTheWorldWithIt)
{
    auto* compound = scene.create_compound_shape({10, 5, 0}, 2.0f, 0, 0, false, true);
    vx_mat4d left;
    left.set_translation({-1, 0, 0});
    vx_mat4d right;
    right.set_translation({1, 0, 0});
    // Added while the creation is still queued, so the body's inertia and bounds are worked out
    // with both children present.
    compound->add_box(left, {0.5f, 0.5f, 0.5f});
    compound->add_sphere(right, 0.5f);
    scene.execute_events();

    ASSERT_TRUE(compound->body);
    EXPECT_EQ(compound->shape->getNumChildShapes(), 2);
    EXPECT_EQ(compound->box_children.size(), 1u);
    EXPECT_EQ(compound->sphere_children.size(), 1u);
    // The box centred at x = -1 reaches -1.5 and the sphere centred at x = 1 reaches 1.5.
    EXPECT_NEAR(compound->local_aabb_min.x, -1.5, 1e-12);
    EXPECT_NEAR(compound->local_aabb_max.x, 1.5, 1e-12);
    EXPECT_GT(compound->body->getLocalInertia().y(), 0.0);
    EXPECT_EQ(compound->body->getActivationState(), DISABLE_DEACTIVATION);
    // The mass is 2, so the inverse is 0.5.
    EXPECT_EQ(compound->inverse_mass, 0.5f);
}

TEST_F(PhysicsSceneFixture, PreparedCompoundChildrenAreTakenOnlyByAnEmptyCompound)
{
    vx_mat4d left;
    left.set_translation({-1, 0, 0});
    vx_mat4d right;
    right.set_translation({1, 0, 0});
    // Builds a new set on each call, because a successful take empties the set it is given.
    const auto prepared = [&]
    {
        auto children = std::make_unique<vx_physics_compound_children>();
        children->add_box(left, {0.5f, 0.5f, 0.5f});
        children->add_owned_child(right, vx_owned_ptr<btCollisionShape>(new btSphereShape(0.5)));
        return children;
    };

    // Made apart from the scene, taken right after the create call: the body is made with them.
    auto* compound = scene.create_compound_shape({10, 5, 0}, 2.0f, 0, 0, false, true);
    std::unique_ptr<vx_physics_compound_children> children = prepared();
    EXPECT_EQ(children->child_count(), 2);
    // Must come before the queue runs: once the body exists, its shape is fixed.
    ASSERT_TRUE(compound->take_children(std::move(*children)));
    // Reading after the move is deliberate: a successful take must leave the source empty.
    EXPECT_EQ(children->child_count(), 0);
    EXPECT_FALSE(compound->take_children(std::move(*prepared()))) << "a compound with children keeps them";
    scene.execute_events();
    ASSERT_TRUE(compound->body);
    EXPECT_EQ(compound->shape->getNumChildShapes(), 2);
    EXPECT_EQ(compound->box_children.size(), 1u);
    EXPECT_EQ(compound->owned_children.size(), 1u);
    EXPECT_NEAR(compound->local_aabb_min.x, -1.5, 1e-12);
    EXPECT_NEAR(compound->local_aabb_max.x, 1.5, 1e-12);
    EXPECT_GT(compound->body->getLocalInertia().y(), 0.0);

    // One that already has its body keeps the shape the body was made with.
    auto* late = scene.create_compound_shape({0, 5, 0}, 1.0f, 0, 0, false, false);
    late->add_box(left, {0.5f, 0.5f, 0.5f});
    scene.execute_events();
    // Refused, so the shape keeps the one child it had when its body was made.
    EXPECT_FALSE(late->take_children(std::move(*prepared())));
    EXPECT_EQ(late->shape->getNumChildShapes(), 1);
}

TEST_F(PhysicsSceneFixture, ReadBackConvertsTheBasisColumnByColumn)
{
    auto* box = scene.create_box({0, 10, 0}, {0.5f, 0.5f, 0.5f}, 0.0f, 0, 0, false, false);
    scene.execute_events();
    // A quarter turn about y: the basis's first column is (0, 0, -1).
    btTransform turned(btQuaternion(btVector3(0, 1, 0), SIMD_HALF_PI), btVector3(1, 2, 3));
    // Set on the Bullet body directly, past the queue, so only read_back() can bring it into the
    // cached transform.
    box->body->setWorldTransform(turned);
    scene.read_back();
    // Indices are row, then column. A swapped conversion would give the transpose and turn both
    // signs round.
    EXPECT_NEAR(box->transform.at(2, 0), -1.0, 1e-12);
    EXPECT_NEAR(box->transform.at(0, 2), 1.0, 1e-12);
    // Elements 3 and 15 belong to the bottom row, which Bullet's transform does not have, so the
    // conversion must fill in 0 and 1.
    EXPECT_EQ(box->transform[3], 0.0);
    EXPECT_EQ(box->transform[15], 1.0);
    EXPECT_EQ(box->transform.translation(), vx_vec3d(1, 2, 3));
    const btTransform back = mat4d_to_bt_transform(box->transform);
    // Exact equality: the basis must survive the round trip without losing precision.
    EXPECT_TRUE(back.getBasis() == turned.getBasis());
}

TEST_F(PhysicsSceneFixture, TriangleMeshGroupBookkeeping)
{
    scene.execute_events();
    // A group without parts is still recorded at once, but has no objects to create and so queues
    // nothing.
    auto* empty = scene.create_triangle_meshes_prebuilt(vx_make_owned<vx_physics_mesh_group>());
    EXPECT_EQ(scene.registry().list<e_physics_list::mesh_groups>().size(), 1u);
    EXPECT_EQ(scene.events().size(), 0u);

    vx_physics_mesh_group unknown;
    // A group the scene does not know is ignored, and no command is queued.
    scene.destroy_triangle_meshes(&unknown);
    EXPECT_EQ(scene.events().size(), 0u);

    vx_physics_mesh_part a = make_floor_part(50, 0, 5, 0);
    vx_physics_mesh_part b = make_floor_part(70, 0, 5, 0);
    auto* group = scene.create_triangle_meshes_prebuilt(make_mesh_group({&a, &b}));
    // One creation command for each part.
    EXPECT_EQ(scene.events().size(), 2u);
    scene.execute_events();
    ASSERT_EQ(scene.registry().list<e_physics_list::triangle_meshes>().size(), 2u);
    EXPECT_EQ(scene.registry().list<e_physics_list::triangle_meshes>().at(0).get(), group->objects.at(0));
    // The expected 40 is both flags together: 8 for the material callback and 32 for the disabled
    // visualisation.
    const int flags = group->objects.at(0)->body->getCollisionFlags();
    EXPECT_EQ(flags & (btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK |
                       btCollisionObject::CF_DISABLE_VISUALIZE_OBJECT),
              40);
    // The group's bounds are the union of its parts: the floor around x = 50 starts at 45 and the
    // one around 70 ends at 75.
    EXPECT_EQ(group->bounds_min.x, 45.0);
    EXPECT_EQ(group->bounds_max.x, 75.0);

    int record = 0;
    group->objects.at(1)->user_data = &record;
    // The group pointer must not be used after this call, so the checks below go through the
    // registry.
    scene.destroy_triangle_meshes(group);
    // The record goes at once, the objects when the queue runs.
    EXPECT_EQ(scene.registry().list<e_physics_list::mesh_groups>().size(), 1u);
    EXPECT_EQ(scene.registry().list<e_physics_list::mesh_groups>().at(0).get(), empty);
    EXPECT_EQ(scene.registry().list<e_physics_list::triangle_meshes>().at(1)->user_data.load(), nullptr);
    scene.execute_events();
    EXPECT_EQ(scene.registry().list<e_physics_list::triangle_meshes>().size(), 0u);
}
} // namespace
