// The body's threaded tick task on a real worker: post and wait, replacing a queued task, and
// destroying a body whose task is still queued.

#include "vehicle/bodies/c_scene_vehicle_body.h"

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

TEST(BodyTickTask, RunsTheWaterStepThenTheWake)
{
    vx_worker_thread worker("vehicle_tick");
    c_scene_vehicle_body body;
    body.wait_tick_task(); // no task yet: returns at once
    ASSERT_TRUE(worker.post(&body.replace_tick_task(contexts_of(0x100))));
    body.wait_tick_task();
    EXPECT_EQ(body.compartments.water_step_count, 1u);
    EXPECT_EQ(body.compartments.last_contexts.contexts, contexts_of(0x100).contexts);

    // The wake steps read the lists the water step left: a fast hull slamming into the sea.
    wake_trail_size(body.trail, 500, 10.0f);
    wake_source_point point;
    point.position = {1, 0, 2};
    point.direction = {0, 1, 0};
    point.strength = 1.0f;
    body.compartments.splash_points.push_back(point);
    body.compartments.spray_points.push_back(point);
    body.compartments.linear_velocity = {10, 0, 0};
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
