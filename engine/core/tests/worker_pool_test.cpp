// The worker pool: tasks run side by side on its threads, each poster waits for its own task, a
// task in flight is refused, a queued one can be withdrawn, and destruction cancels the queue.

#include "engine/core/tests/counting_task.h"
#include "engine/core/tests/gate_task.h"
#include "engine/core/vx_worker_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace
{

// A task that notes the thread it ran on; `on_waiter` says whether a waiter may run it.
class thread_noting_task final : public vx_thread_task
{
public:
    explicit thread_noting_task(bool on_waiter) : m_on_waiter(on_waiter) {}
    ~thread_noting_task() override { wait_while_in_flight(); }
    void run() override { ran_on = std::this_thread::get_id(); }
    [[nodiscard]] bool runs_on_waiter() const override { return m_on_waiter; }

    std::thread::id ran_on;

private:
    bool m_on_waiter;
};

TEST(VxWorkerPool, AWaiterRunsTheQueuedTasksThatMayRunOnItFromTheBack)
{
    vx_worker_pool pool("vehicle_tick", 1);
    gate_task gate;
    ASSERT_TRUE(pool.post(&gate));
    gate.wait_running();
    // Queued behind the busy thread: may, may not, may, may.
    std::array<thread_noting_task, 4> tasks{thread_noting_task(true), thread_noting_task(false),
                                            thread_noting_task(true), thread_noting_task(true)};
    for (thread_noting_task& task : tasks)
        ASSERT_TRUE(pool.post(&task));
    std::vector<std::size_t> order;
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(pool.run_queued_here());
        for (std::size_t t = 0; t < tasks.size(); ++t)
        {
            if (tasks[t].ran_on == std::this_thread::get_id() &&
                std::find(order.begin(), order.end(), t) == order.end())
                order.push_back(t);
        }
        EXPECT_EQ(order.size(), static_cast<std::size_t>(i + 1));
    }
    EXPECT_EQ(order, (std::vector<std::size_t>{3, 2, 0}));
    // Only the one that may not is left, for the pool's thread.
    EXPECT_FALSE(pool.run_queued_here());
    EXPECT_EQ(pool.queued(), 1u);
    for (const std::size_t t : order)
    {
        EXPECT_FALSE(tasks[t].in_flight());
        EXPECT_EQ(tasks[t].state(), e_task_state::done);
    }
    gate.open();
    tasks[1].wait_while_in_flight();
    EXPECT_EQ(tasks[1].state(), e_task_state::done);
    EXPECT_NE(tasks[1].ran_on, std::this_thread::get_id());
}

TEST(VxWorkerPool, TasksRunSideBySideOnItsThreads)
{
    vx_worker_pool pool("vehicle_tick", 3);
    EXPECT_EQ(pool.thread_count(), 3u);
    // Three gates held at once: each runs on a thread of its own.
    std::array<gate_task, 3> gates;
    for (gate_task& gate : gates)
        ASSERT_TRUE(pool.post(&gate));
    for (gate_task& gate : gates)
        gate.wait_running();
    // A fourth task waits in the queue until a thread is free.
    counting_task queued;
    ASSERT_TRUE(pool.post(&queued));
    EXPECT_EQ(pool.queued(), 1u);
    EXPECT_FALSE(pool.post(&queued)) << "a task in flight is refused";
    gates[1].open();
    queued.wait();
    EXPECT_EQ(queued.state(), e_task_state::done);
    EXPECT_EQ(queued.runs.load(), 1);
    for (gate_task& gate : gates)
        gate.open();
}

TEST(VxWorkerPool, AtLeastOneThreadAndManyTasksEachRunOnce)
{
    vx_worker_pool pool("vehicle_tick", 0);
    EXPECT_EQ(pool.thread_count(), 1u);
    vx_worker_pool wide("vehicle_tick", 4);
    std::array<counting_task, 64> tasks;
    for (int round = 0; round < 3; ++round)
    {
        for (counting_task& task : tasks)
            ASSERT_TRUE(wide.post(&task));
        for (counting_task& task : tasks)
            task.wait_while_in_flight();
    }
    for (const counting_task& task : tasks)
        EXPECT_EQ(task.runs.load(), 3);
}

TEST(VxWorkerPool, TasksPostedUnderAHoldAllRunAndTheFirstDoesNotWaitForItsEnd)
{
    vx_worker_pool pool("vehicle_tick", 3);
    std::array<counting_task, 40> tasks;
    for (int round = 0; round < 3; ++round)
    {
        {
            const vx_worker_pool::held_wakes outer(pool);
            {
                const vx_worker_pool::held_wakes inner(pool);
                for (counting_task& task : tasks)
                    ASSERT_TRUE(pool.post(&task));
                // The first post of a hold wakes a thread.
                tasks.front().wait();
            }
            // The second post woke no thread; every thread may have gone back to sleep.
        }
        for (counting_task& task : tasks)
            task.wait_while_in_flight();
    }
    for (const counting_task& task : tasks)
        EXPECT_EQ(task.runs.load(), 3);
}

TEST(VxWorkerPool, WithdrawAndDestructionCancelOnlyQueuedTasks)
{
    gate_task gate;
    counting_task withdrawn;
    counting_task left;
    {
        vx_worker_pool pool("vehicle_tick", 1);
        ASSERT_TRUE(pool.post(&gate));
        gate.wait_running();
        ASSERT_TRUE(pool.post(&withdrawn));
        ASSERT_TRUE(pool.post(&left));
        EXPECT_FALSE(pool.withdraw(&gate)) << "a running task stays";
        EXPECT_TRUE(pool.withdraw(&withdrawn));
        EXPECT_FALSE(pool.withdraw(&withdrawn));
        EXPECT_EQ(withdrawn.state(), e_task_state::cancelled);
        EXPECT_FALSE(withdrawn.in_flight());
        gate.open();
        gate.wait_while_in_flight();
        // The pool goes while `left` may still be queued: it either ran or was cancelled.
    }
    EXPECT_FALSE(left.in_flight());
    EXPECT_EQ(gate.state(), e_task_state::done);
    EXPECT_EQ(withdrawn.runs.load(), 0);
    EXPECT_EQ(left.runs.load() == 1, left.state() == e_task_state::done);
}

TEST(VxWorkerPool, DestructionLetsRunningTasksFinishAndCancelsTheQueue)
{
    auto pool = std::make_unique<vx_worker_pool>("vehicle_tick", 2);
    std::array<gate_task, 2> gates;
    for (gate_task& gate : gates)
        ASSERT_TRUE(pool->post(&gate));
    for (gate_task& gate : gates)
        gate.wait_running();
    std::array<counting_task, 3> queued;
    for (counting_task& task : queued)
        ASSERT_TRUE(pool->post(&task));
    // The gates open while the pool is being destroyed: its threads have been asked to stop.
    std::thread opener(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            for (gate_task& gate : gates)
                gate.open();
        });
    pool.reset();
    opener.join();
    for (const gate_task& gate : gates)
        EXPECT_EQ(gate.state(), e_task_state::done);
    for (const counting_task& task : queued)
    {
        EXPECT_FALSE(task.in_flight());
        EXPECT_EQ(task.state(), e_task_state::cancelled);
        EXPECT_EQ(task.runs.load(), 0);
    }
}

} // namespace

// A task that notes its place among the tasks that ran.
class ordered_task final : public vx_thread_task
{
public:
    ordered_task(std::atomic<int>& next, int& place) : m_next(next), m_place(place) {}
    ~ordered_task() override { wait_while_in_flight(); }
    void run() override { m_place = m_next++; }

private:
    std::atomic<int>& m_next;
    int& m_place;
};

// Five ordered tasks, none run yet (place -1), and a pool of one thread held by a running gate.
struct ordered_tasks
{
    ordered_tasks()
    {
        for (std::size_t i = 0; i < tasks.size(); ++i)
            tasks[i] = std::make_unique<ordered_task>(next, places[i]);
        EXPECT_TRUE(pool.post(&gate));
        gate.wait_running();
    }

    std::atomic<int> next{0};
    std::array<int, 5> places{-1, -1, -1, -1, -1};
    std::array<std::unique_ptr<ordered_task>, 5> tasks;
    gate_task gate;
    vx_worker_pool pool{"vehicle_tick", 1};
};

TEST(VxWorkerPool, TasksPostedFirstRunAheadOfTheQueueOldestFirstAndCanBeWithdrawn)
{
    ordered_tasks ordered;
    auto& places = ordered.places;
    auto& tasks = ordered.tasks;
    gate_task& gate = ordered.gate;
    vx_worker_pool& pool = ordered.pool;
    // Queued behind the running gate: two ordinary, then three ahead of them.
    ASSERT_TRUE(pool.post(tasks[0].get()));
    ASSERT_TRUE(pool.post(tasks[1].get()));
    ASSERT_TRUE(pool.post_first(tasks[2].get()));
    ASSERT_TRUE(pool.post_first(tasks[3].get()));
    ASSERT_TRUE(pool.post_first(tasks[4].get()));
    EXPECT_FALSE(pool.post_first(tasks[0].get())) << "a task in flight is refused";
    EXPECT_EQ(pool.queued(), 5u);
    EXPECT_TRUE(pool.withdraw(tasks[3].get()));
    EXPECT_EQ(tasks[3]->state(), e_task_state::cancelled);
    EXPECT_EQ(pool.queued(), 4u);
    gate.open();
    for (const std::unique_ptr<ordered_task>& task : tasks)
        task->wait_while_in_flight();
    EXPECT_EQ(places, (std::array<int, 5>{2, 3, 0, -1, 1}));
}

// A batch keeps its posts until flushed; batches of several threads at once, held or not, queue
// every task once.
TEST(VxWorkerPool, ABatchQueuesItsPostsTogetherWhenFlushed)
{
    gate_task gate;
    vx_worker_pool pool("vehicle_tick", 1);
    ASSERT_TRUE(pool.post(&gate));
    gate.wait_running();
    std::array<counting_task, 3> kept;
    {
        vx_worker_pool::batch batch(pool);
        for (counting_task& task : kept)
            ASSERT_TRUE(batch.post(&task));
        EXPECT_FALSE(batch.post(&kept[1])) << "a kept task is in flight";
        EXPECT_FALSE(pool.post(&kept[0])) << "a kept task is in flight for the pool too";
        EXPECT_EQ(pool.queued(), 0u) << "nothing is queued before the flush";
        batch.flush();
        EXPECT_EQ(pool.queued(), 3u);
    }
    gate.open();
    for (counting_task& task : kept)
        task.wait_while_in_flight();
    for (const counting_task& task : kept)
        EXPECT_EQ(task.runs.load(), 1);

    for (const bool held : {false, true})
    {
        constexpr int posters = 4;
        constexpr int each = 40;
        std::vector<counting_task> tasks(posters * each);
        vx_worker_pool wide("vehicle_tick", 3);
        {
            std::optional<vx_worker_pool::held_wakes> hold;
            if (held)
                hold.emplace(wide);
            std::vector<std::thread> threads;
            for (int t = 0; t < posters; ++t)
            {
                threads.emplace_back(
                    [&, t]
                    {
                        vx_worker_pool::batch batch(wide);
                        for (int i = 0; i < each; ++i)
                        {
                            EXPECT_TRUE(batch.post(&tasks[t * each + i]));
                            if (i % 16 == 15)
                                batch.flush();
                        }
                    });
            }
            for (std::thread& thread : threads)
                thread.join();
        }
        for (counting_task& task : tasks)
            task.wait_while_in_flight();
        for (const counting_task& task : tasks)
            ASSERT_EQ(task.runs.load(), 1) << (held ? "held" : "not held");
    }
}

TEST(VxWorkerPool, TasksGatheredUnderAHoldCountAsQueuedCanBeWithdrawnAndRunAtItsEnd)
{
    gate_task gate;
    std::array<counting_task, 3> tasks;
    vx_worker_pool pool("vehicle_tick", 1);
    ASSERT_TRUE(pool.post(&gate));
    gate.wait_running();
    {
        const vx_worker_pool::held_wakes hold(pool);
        for (counting_task& task : tasks)
            ASSERT_TRUE(pool.post(&task));
        EXPECT_FALSE(pool.post(&tasks[2])) << "a gathered task is in flight";
        EXPECT_EQ(pool.queued(), 3u);
        EXPECT_TRUE(pool.withdraw(&tasks[2]));
        EXPECT_EQ(tasks[2].state(), e_task_state::cancelled);
        EXPECT_EQ(pool.queued(), 2u);
    }
    gate.open();
    for (counting_task& task : tasks)
        task.wait_while_in_flight();
    EXPECT_EQ(tasks[0].runs.load(), 1);
    EXPECT_EQ(tasks[1].runs.load(), 1);
    EXPECT_EQ(tasks[2].runs.load(), 0);
}

TEST(VxWorkerPool, TasksPostedFirstTogetherKeepTheirOrderAndStopAtOneInFlight)
{
    ordered_tasks ordered;
    auto& places = ordered.places;
    auto& tasks = ordered.tasks;
    gate_task& gate = ordered.gate;
    vx_worker_pool& pool = ordered.pool;
    ASSERT_TRUE(pool.post(tasks[0].get()));
    // The third is in flight already: the first two are queued, the rest is not.
    const std::array<vx_thread_task*, 4> together{tasks[1].get(), tasks[2].get(), tasks[0].get(),
                                                  tasks[3].get()};
    EXPECT_EQ(pool.post_first(together.data(), static_cast<std::uint32_t>(together.size())), 2u);
    EXPECT_FALSE(tasks[3]->in_flight());
    ASSERT_TRUE(pool.post_first(tasks[4].get()));
    EXPECT_EQ(pool.queued(), 4u);
    EXPECT_EQ(pool.post_first(together.data(), 0), 0u);
    gate.open();
    for (const std::unique_ptr<ordered_task>& task : tasks)
        task->wait_while_in_flight();
    EXPECT_EQ(places, (std::array<int, 5>{3, 0, 1, -1, 2}));
}

// Threads that spin after a task, briefly or longer than the test, take every task posted while
// they spin or after they fell asleep, and tasks posted first together wake enough threads to run
// side by side, each on a thread of its own.
TEST(VxWorkerPool, ThreadsSpinningBetweenTasksTakeEveryTaskAndWakeForTasksPostedTogether)
{
    constexpr std::uint32_t threads = 4;
    for (const std::uint32_t spin_us : {0u, 200u, 100000u})
    {
        vx_worker_pool pool("physics_solve", threads, false, spin_us);
        std::array<counting_task, 48> tasks;
        std::array<vx_thread_task*, 16> together{};
        for (std::size_t i = 0; i < together.size(); ++i)
            together[i] = &tasks[i];
        for (int round = 0; round < 6; ++round)
        {
            // Odd rounds start after any spin of 200 us is over.
            if (round % 2 == 1)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            ASSERT_EQ(pool.post_first(together.data(), static_cast<std::uint32_t>(together.size())),
                      together.size());
            for (std::size_t i = together.size(); i < tasks.size(); ++i)
                ASSERT_TRUE(pool.post(&tasks[i]));
            for (counting_task& task : tasks)
                task.wait_while_in_flight();
            std::array<gate_task, threads> gates;
            std::array<vx_thread_task*, threads> gate_tasks{};
            for (std::size_t i = 0; i < gates.size(); ++i)
                gate_tasks[i] = &gates[i];
            ASSERT_EQ(pool.post_first(gate_tasks.data(), threads), threads);
            for (gate_task& gate : gates)
                gate.wait_running();
            for (gate_task& gate : gates)
                gate.open();
        }
        for (const counting_task& task : tasks)
            EXPECT_EQ(task.runs.load(), 6) << "spin " << spin_us;
        EXPECT_EQ(pool.queued(), 0u);
    }
}
