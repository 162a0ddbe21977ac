#include "engine/core/thread.h"

#include "engine/platform/threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace
{

using namespace std::chrono_literals;

// A gate that tasks wait at until the test opens it.
class gate
{
public:
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    void pass()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

// Records "start X" and "end X" around its run, optionally waiting at a gate in between.
class log_task : public vx_thread_task
{
public:
    log_task(std::string name, std::vector<std::string>& log, std::mutex& log_mutex, gate* wait_at = nullptr)
        : m_name(std::move(name)), m_log(log), m_log_mutex(log_mutex), m_gate(wait_at)
    {
    }
    ~log_task() override { wait_while_in_flight(); }

    void run() override
    {
        add("start " + m_name);
        started = true;
        if (m_gate != nullptr)
            m_gate->pass();
        thread_name = platform::current_thread_name();
        add("end " + m_name);
        ++runs;
    }

    std::atomic<bool> started{false};
    std::atomic<int> runs{0};
    std::string thread_name;

private:
    void add(const std::string& line)
    {
        std::lock_guard lock(m_log_mutex);
        m_log.push_back(line);
    }

    std::string m_name;
    std::vector<std::string>& m_log;
    std::mutex& m_log_mutex;
    gate* m_gate;
};

void wait_until(const std::atomic<bool>& flag)
{
    while (!flag.load())
        std::this_thread::sleep_for(1ms);
}

class Worker : public ::testing::Test
{
protected:
    std::vector<std::string> m_log;
    std::mutex m_log_mutex;

    std::unique_ptr<log_task> make(const char* name, gate* g = nullptr)
    {
        return std::make_unique<log_task>(name, m_log, m_log_mutex, g);
    }
    std::vector<std::string> log()
    {
        std::lock_guard lock(m_log_mutex);
        return m_log;
    }
};

TEST_F(Worker, RunsTasksOneAtATimeInPostingOrder)
{
    vx_worker_thread worker("vehicle_save");
    EXPECT_EQ(worker.name().view(), "vehicle_save");
    auto a = make("A"), b = make("B"), c = make("C");
    EXPECT_EQ(a->state(), e_task_state::pending);
    worker.post(a.get());
    worker.post(b.get());
    worker.post(c.get());
    c->wait();
    b->wait();
    a->wait();
    EXPECT_EQ(log(), (std::vector<std::string>{"start A", "end A", "start B", "end B", "start C", "end C"}));
    for (auto* t : {a.get(), b.get(), c.get()})
    {
        EXPECT_EQ(t->state(), e_task_state::done);
        EXPECT_FALSE(t->in_flight());
        EXPECT_EQ(t->thread_name, "vehicle_save") << "the worker names its thread";
    }
}

TEST_F(Worker, ASleepingWorkerWakesForAPostedTaskAndTasksCanBePostedAgain)
{
    vx_worker_thread worker("streaming");
    std::this_thread::sleep_for(20ms);
    auto a = make("A");
    for (int round = 1; round <= 3; ++round)
    {
        worker.post(a.get());
        a->wait();
        EXPECT_EQ(a->state(), e_task_state::done);
        EXPECT_EQ(a->runs.load(), round);
    }
}

TEST_F(Worker, DestroyingLetsTheRunningTaskFinishAndCancelsTheQueue)
{
    gate g;
    auto a = make("A", &g), b = make("B"), c = make("C");
    auto worker = std::make_unique<vx_worker_thread>("physics");
    worker->post(a.get());
    worker->post(b.get());
    worker->post(c.get());
    wait_until(a->started);

    std::atomic<int> woken_with_cancel{0};
    std::thread waiter(
        [&]
        {
            b->wait();
            if (b->state() == e_task_state::cancelled)
                ++woken_with_cancel;
        });
    std::thread opener(
        [&]
        {
            std::this_thread::sleep_for(30ms);
            g.open();
        });
    worker.reset();
    opener.join();
    waiter.join();

    EXPECT_EQ(a->state(), e_task_state::done);
    EXPECT_EQ(b->state(), e_task_state::cancelled);
    EXPECT_EQ(c->state(), e_task_state::cancelled);
    EXPECT_EQ(woken_with_cancel.load(), 1);
    EXPECT_EQ(b->runs.load() + c->runs.load(), 0) << "cancelled tasks never run";
    EXPECT_FALSE(b->in_flight());
    EXPECT_EQ(log(), (std::vector<std::string>{"start A", "end A"}));
}

TEST_F(Worker, DeletingAQueuedTaskWaitsUntilTheWorkerIsDoneWithIt)
{
    gate g;
    auto a = make("A", &g);
    vx_worker_thread worker("vehicle_tick");
    auto b = std::make_unique<vx_thread_task>();
    worker.post(a.get());
    worker.post(b.get());
    wait_until(a->started);

    std::atomic<bool> deleted{false};
    std::thread deleter(
        [&]
        {
            b.reset();
            deleted = true;
        });
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(deleted.load());
    g.open();
    deleter.join();
    EXPECT_TRUE(deleted.load());
}

TEST_F(Worker, QueueReleasesItsStorageWhenDrained)
{
    gate g;
    auto blocker = make("blocker", &g);
    vx_worker_thread worker("http");
    worker.post(blocker.get());
    wait_until(blocker->started);
    std::vector<std::unique_ptr<vx_thread_task>> tasks;
    for (int i = 0; i < 40; ++i)
    {
        tasks.push_back(std::make_unique<vx_thread_task>());
        worker.post(tasks.back().get());
    }
    EXPECT_EQ(worker.queued(), 40u);
    EXPECT_EQ(worker.queue_capacity(), 64u);
    g.open();
    for (auto& t : tasks)
        t->wait();
    // The last pop runs just before the last task is marked done.
    EXPECT_EQ(worker.queued(), 0u);
    EXPECT_EQ(worker.queue_capacity(), 0u);
}

// A task that posts a follow-up task to the same worker from inside its run.
class chaining_task : public vx_thread_task
{
public:
    chaining_task(vx_worker_thread& worker, vx_thread_task& next) : m_worker(worker), m_next(next) {}
    ~chaining_task() override { wait_while_in_flight(); }
    void run() override { m_worker.post(&m_next); }

private:
    vx_worker_thread& m_worker;
    vx_thread_task& m_next;
};

TEST_F(Worker, ARunningTaskMayPostToItsOwnWorker)
{
    vx_worker_thread worker("streaming");
    auto next = make("next");
    chaining_task first(worker, *next);
    worker.post(&first);
    first.wait();
    next->wait();
    EXPECT_EQ(next->state(), e_task_state::done);
}

TEST_F(Worker, PriorityTaskRaisesTheWorkerThread)
{
    vx_worker_thread worker("physics");
    int before = 0;
    int after = 0;
    class probe : public vx_thread_task
    {
    public:
        explicit probe(int& out) : m_out(out) {}
        ~probe() override { wait_while_in_flight(); }
        void run() override
        {
            m_out = getpriority(PRIO_PROCESS, static_cast<id_t>(platform::current_thread_id()));
        }

    private:
        int& m_out;
    };
    probe first(before);
    vx_thread_task_set_priority raise;
    probe second(after);
    worker.post(&first);
    worker.post(&raise);
    worker.post(&second);
    second.wait();
    EXPECT_EQ(raise.state(), e_task_state::done);
    EXPECT_LE(after, before);
}

// ---- thread objects

class counting_thread : public vx_thread_object
{
public:
    counting_thread() { m_name = "network"; }
    ~counting_thread() override { stop(); }

    std::atomic<int> starts{0};
    std::atomic<int> loops{0};
    std::atomic<int> stops{0};
    std::string seen_name;

protected:
    void on_thread_start() override
    {
        seen_name = platform::current_thread_name();
        ++starts;
    }
    void on_thread_loop() override { ++loops; }
    void on_thread_stop() override { ++stops; }
};

TEST(ThreadObject, RunsStartLoopAndStopHooks)
{
    counting_thread t;
    EXPECT_FALSE(t.started());
    t.start();
    EXPECT_TRUE(t.started());
    while (t.loops.load() < 10)
        std::this_thread::sleep_for(1ms);
    t.stop();
    EXPECT_EQ(t.starts.load(), 1);
    EXPECT_EQ(t.stops.load(), 1);
    EXPECT_EQ(t.seen_name, "network");
    const int loops = t.loops.load();
    std::this_thread::sleep_for(10ms);
    EXPECT_EQ(t.loops.load(), loops) << "no pass after the stop";

    // A stopped object may be started again.
    t.start();
    t.stop();
    EXPECT_EQ(t.starts.load(), 2);
    EXPECT_EQ(t.stops.load(), 2);
}

class sleeping_thread : public vx_thread_object
{
public:
    sleeping_thread() { m_name = "ocean_waves"; }
    ~sleeping_thread() override { stop(); }
};

TEST(ThreadObject, BaseLoopSleepsAndStops)
{
    sleeping_thread t;
    t.start();
    std::this_thread::sleep_for(5ms);
    t.stop();
    SUCCEED();
}

TEST(ThreadNames, OverlongNamesAreAcceptedQuietly)
{
    std::string seen;
    std::thread t(
        [&]
        {
            set_current_thread_name("a_very_long_worker_thread_name");
            seen = platform::current_thread_name();
        });
    t.join();
    EXPECT_EQ(seen, "a_very_long_wor");
}

} // namespace
