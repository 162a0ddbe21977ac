// The body's threaded tick task on a real worker: post and wait, replacing a queued task, and
// destroying a body whose task is still queued.

#include "vehicle/bodies/c_scene_vehicle_body.h"

#include "engine/core/random.h"
#include "engine/core/vx_worker_pool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace
{

// Holds the worker until opened, so that tasks posted after it stay queued.
class gate_task final : public vx_thread_task
{
public:
    ~gate_task() override { wait_while_in_flight(); }
    void run() override { opened.get_future().wait(); }
    void open() { opened.set_value(); }

    std::promise<void> opened;
};

vehicle_compartment_step_contexts contexts_of(std::uintptr_t first)
{
    vehicle_compartment_step_contexts contexts;
    for (std::size_t i = 0; i < contexts.contexts.size(); ++i)
    {
        contexts.contexts[i] = reinterpret_cast<const void*>(first + i);
    }
    return contexts;
}

// Opens the gate a little later, from another thread, while the caller is blocked waiting.
std::thread open_later(gate_task& gate)
{
    return std::thread(
        [&gate]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            gate.open();
        });
}

// The lists a water step leaves for the wakes: a fast hull slamming into the sea.
void give_wake_sources(c_scene_vehicle_body& body)
{
    wake_trail_size(body.trail, 500, 10.0f);
    wake_source_point point;
    point.position = {1, 0, 2};
    point.direction = {0, 1, 0};
    point.strength = 1.0f;
    body.compartments.splash_points.push_back(point);
    body.compartments.spray_points.push_back(point);
    body.compartments.linear_velocity = {10, 0, 0};
}

TEST(BodyTickTask, RunsTheWaterStepThenTheWake)
{
    vx_worker_thread worker("vehicle_tick");
    c_scene_vehicle_body body;
    body.wait_tick_task(); // no task yet: returns at once
    ASSERT_TRUE(worker.post(&body.replace_tick_task(contexts_of(0x100))));
    body.wait_tick_task();
    EXPECT_EQ(body.compartments.water_step_count, 1u);
    EXPECT_EQ(body.compartments.last_contexts.contexts, contexts_of(0x100).contexts);

    // The wake steps read the lists the water step left.
    give_wake_sources(body);
    // Without the wake flag only the water step runs.
    ASSERT_TRUE(worker.post(&body.replace_tick_task(contexts_of(0x200), false)));
    body.wait_tick_task();
    EXPECT_EQ(body.compartments.water_step_count, 2u);
    EXPECT_TRUE(body.wake_particles.particles.empty());
    EXPECT_EQ(body.trail.segments.at(0).active, 0);

    ASSERT_TRUE(worker.post(&body.replace_tick_task(contexts_of(0x300))));
    body.wait_tick_task();
    EXPECT_EQ(body.wake_particles.particles.size(), 2u);
    EXPECT_EQ(body.trail.segments.at(0).active, 1);
}

// The tick thread runs a queued task itself while it waits: the wakes' draws come from the body's
// own state, so the thread's sequence (the game's, there) is the same whoever ran the task.
TEST(BodyTickTask, TheWakesLeaveTheRunningThreadsRandomNumbersAlone)
{
    c_scene_vehicle_body body;
    give_wake_sources(body);
    const std::uint32_t body_start = body.wake_random;
    random_seed(99);
    const std::uint32_t thread_state = random_state();
    const std::uint64_t thread_draws = random_draws();
    // The pool's one thread is held, so the task stays queued for this thread to run.
    vx_worker_pool pool("vehicle_tick", 1, false);
    gate_task gate;
    ASSERT_TRUE(pool.post(&gate));
    ASSERT_TRUE(pool.post(&body.replace_tick_task(contexts_of(0x100))));
    EXPECT_TRUE(pool.run_queued_here());
    gate.open();
    body.wait_tick_task();
    EXPECT_EQ(body.trail.segments.at(0).active, 1);
    EXPECT_NE(body.wake_random, body_start) << "the wakes drew";
    EXPECT_EQ(random_state(), thread_state);
    EXPECT_EQ(random_draws(), thread_draws);
}

TEST(BodyTickTask, ReplacingWaitsForTheQueuedTask)
{
    vx_worker_thread worker("vehicle_tick");
    c_scene_vehicle_body body;
    gate_task gate;
    ASSERT_TRUE(worker.post(&gate));
    ASSERT_TRUE(worker.post(&body.replace_tick_task(contexts_of(0x100))));
    std::thread opener = open_later(gate);
    // Blocks until the queued task has run; only then is it deleted.
    c_scene_vehicle_body::threaded_tick_task& next = body.replace_tick_task(contexts_of(0x200));
    opener.join();
    EXPECT_EQ(body.compartments.water_step_count, 1u);
    EXPECT_EQ(body.compartments.last_contexts.contexts, contexts_of(0x100).contexts);
    ASSERT_TRUE(worker.post(&next));
    body.wait_tick_task();
    EXPECT_EQ(body.compartments.water_step_count, 2u);
}

TEST(BodyTickTask, DestroyingTheBodyWaitsForItsQueuedTask)
{
    vx_worker_thread worker("vehicle_tick");
    auto body = std::make_unique<c_scene_vehicle_body>(3);
    gate_task gate;
    ASSERT_TRUE(worker.post(&gate));
    ASSERT_TRUE(worker.post(&body->replace_tick_task(contexts_of(0x100))));
    std::thread opener = open_later(gate);
    // Returns only after the task has run against the living body.
    body.reset();
    opener.join();
    EXPECT_EQ(worker.queued(), 0u);
}

} // namespace
