/*
 * Drives a worker that runs posted tasks one by one on its own thread, and a thread object that
 * calls start, loop and stop hooks on a thread of its own. Gates hold a task inside run() so that
 * the queue behind it stands still while a test posts, withdraws or destroys, and mutex-guarded
 * logs then show the order of events. One rule recurs: a derived task must wait, and a derived
 * thread object must stop, in its own destructor, because its thread may still be using the
 * members.
 */
#include "engine/core/vx_worker_thread.h"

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
    // A gate never closes again, so a task that arrives after the opening passes at once.
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    void pass()
    {
        std::unique_lock lock(m_mutex);
        // The predicate handles both an opening that came before the wait and a wakeup without
        // cause.
        m_changed.wait(lock, [&] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

// Records events in order; a member whose destructor records when the object's members go.
class event_log
{
public:
    void add(const std::string& event)
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(event);
    }
    // Returns a copy, so the caller can read it without the lock while threads go on adding.
    std::vector<std::string> events()
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_events;
};

// Members are destroyed after the derived destructor's body and before the base destructor, so
// this entry falls between the two.
struct members_gone_marker
{
    event_log& log;
    ~members_gone_marker() { log.add("members gone"); }
};

// Records "start X" and "end X" around its run, optionally waiting at a gate in between.
class log_task : public vx_thread_task
{
public:
    log_task(std::string name, std::vector<std::string>& log, std::mutex& log_mutex, gate* wait_at = nullptr)
        : m_name(std::move(name)), m_log(log), m_log_mutex(log_mutex), m_gate(wait_at)
    {
    }
    // Waits here and not in the base, since by the time the base destructor runs the name and the
    // other members are gone.
    ~log_task() override { wait_while_in_flight(); }

    void run() override
    {
        add("start " + m_name);
        // Set before the gate, so a test that sees it knows the task has left the queue and is
        // inside run().
        started = true;
        if (m_gate != nullptr)
            m_gate->pass();
        thread_name = platform::current_thread_name();
        add("end " + m_name);
        ++runs;
    }

    std::atomic<bool> started{false};
    std::atomic<int> runs{0};
    // A plain string written by the worker's thread; read it only after wait() has returned.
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
    // The log and its mutex belong to the fixture and so outlive the tasks and workers, which are
    // locals of each test.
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
    // Waits for the last task first, so the other two waits meet tasks that are already done and
    // must return at once.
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
    // Gives the worker time to find its queue empty and go to sleep, so that the post has to wake
    // it.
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
    // Without this wait, A could still be queued when the worker goes and would be cancelled with
    // the others.
    wait_until(a->started);

    std::atomic<int> woken_with_cancel{0};
    // A thread waiting for B must be released by the cancellation, as B never runs.
    std::thread waiter(
        [&]
        {
            b->wait();
            if (b->state() == e_task_state::cancelled)
                ++woken_with_cancel;
        });
    // reset() below blocks until A has finished, so another thread has to open the gate.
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

TEST_F(Worker, WithdrawTakesBackOnlyAQueuedTask)
{
    gate g;
    auto a = make("A", &g), b = make("B"), c = make("C"), stranger = make("D");
    vx_worker_thread worker("vehicle_save");
    worker.post(a.get());
    worker.post(b.get());
    worker.post(c.get());
    wait_until(a->started);

    // The running task and one never posted here stay as they are.
    EXPECT_FALSE(worker.withdraw(a.get()));
    EXPECT_FALSE(worker.withdraw(stranger.get()));
    EXPECT_TRUE(worker.withdraw(b.get()));
    EXPECT_FALSE(worker.withdraw(b.get()));
    EXPECT_EQ(b->state(), e_task_state::cancelled);
    EXPECT_FALSE(b->in_flight());
    // A is running and B was taken back, which leaves only C.
    EXPECT_EQ(worker.queued(), 1u);
    // A withdrawn task may be posted again.
    EXPECT_TRUE(worker.post(b.get()));
    g.open();
    b->wait();
    c->wait();
    EXPECT_EQ(log(), (std::vector<std::string>{"start A", "end A", "start C", "end C", "start B", "end B"}));
}

TEST_F(Worker, DeletingAQueuedTaskWaitsUntilTheWorkerIsDoneWithIt)
{
    gate g;
    auto a = make("A", &g);
    vx_worker_thread worker("vehicle_tick");
    // A plain base task has no derived members to protect, so its own destructor does the waiting.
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
    // A is held at the gate with B queued behind it, so the deletion cannot have finished by now,
    // however long the pause.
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
    // The blocker has already left the queue to run, so it is not counted.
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
    // This would hang if the worker held its queue lock while running a task, since post needs the
    // queue as well.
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
    // Once first is done, next is certain to have been posted, so the wait after this one has a
    // real run to wait for.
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
            // On Linux the nice value belongs to the thread, so a thread id is passed here, and a
            // lower value means a higher priority.
            m_out = getpriority(PRIO_PROCESS, static_cast<id_t>(platform::current_thread_id()));
        }

    private:
        int& m_out;
    };
    probe first(before);
    vx_thread_task_set_priority raise;
    probe second(after);
    // The probes run on the same worker just before and just after the raise, so they read the
    // same thread's value twice.
    worker.post(&first);
    worker.post(&raise);
    worker.post(&second);
    second.wait();
    EXPECT_EQ(raise.state(), e_task_state::done);
    // Equal is accepted because a process without the privilege may not lower its nice value.
    EXPECT_LE(after, before);
}

TEST_F(Worker, ATaskInFlightIsRefused)
{
    gate g;
    auto a = make("A", &g), b = make("B");
    vx_worker_thread worker("physics");
    vx_worker_thread other("vehicle_tick");
    ASSERT_TRUE(worker.post(a.get()));
    wait_until(a->started);
    ASSERT_TRUE(worker.post(b.get()));

    // Running (A) and queued (B), on this worker or another one.
    EXPECT_FALSE(worker.post(a.get()));
    EXPECT_FALSE(other.post(a.get()));
    EXPECT_FALSE(worker.post(b.get()));
    EXPECT_FALSE(other.post(b.get()));
    EXPECT_FALSE(worker.post(nullptr));
    EXPECT_EQ(worker.queued(), 1u);
    EXPECT_EQ(other.queued(), 0u);

    g.open();
    b->wait();
    // A single run each shows that the refused posts left no second entry behind.
    EXPECT_EQ(a->runs.load(), 1);
    EXPECT_EQ(b->runs.load(), 1);
    // A finished task may be posted again.
    EXPECT_TRUE(worker.post(b.get()));
    b->wait();
    EXPECT_EQ(b->runs.load(), 2);
}

TEST_F(Worker, PostersRacingForOneTaskQueueItOnce)
{
    gate g;
    auto blocker = make("blocker", &g), second_blocker = make("second blocker", &g), shared = make("shared");
    vx_worker_thread first("streaming");
    vx_worker_thread second("http");
    ASSERT_TRUE(first.post(blocker.get()));
    ASSERT_TRUE(second.post(second_blocker.get()));
    // Both workers hold their blocker, so their queues hold only what the posters add.
    wait_until(blocker->started);
    wait_until(second_blocker->started);
    std::atomic<int> accepted{0};
    // Even-numbered posters use one worker and odd-numbered ones the other, so a lock inside each
    // queue would not be enough: the claim has to hold across both workers.
    std::vector<std::thread> posters;
    for (int i = 0; i < 8; ++i)
        posters.emplace_back([&, i]
                             { accepted += (i % 2 == 0 ? first : second).post(shared.get()) ? 1 : 0; });
    for (auto& t : posters)
        t.join();
    EXPECT_EQ(accepted.load(), 1);
    // The sum is checked because either worker may have won the race.
    EXPECT_EQ(first.queued() + second.queued(), 1u);
    g.open();
    shared->wait();
    // Destroying the task after its one run is safe: no second queue entry points at it.
    shared.reset();
    // The shared task may have run on either worker, so wait for the blocker before counting.
    blocker->wait();
    EXPECT_EQ(blocker->runs.load(), 1);
    // The worker without the shared task may still be inside its blocker.
    second_blocker->wait();
}

// A derived task whose run is still using its members when another thread destroys it.
class busy_task : public vx_thread_task
{
public:
    busy_task(event_log& log, gate& wait_at) : m_marker{log}, m_log(log), m_gate(wait_at) {}
    ~busy_task() override { wait_while_in_flight(); }

    void run() override
    {
        started = true;
        m_gate.pass();
        // Uses a member after the gate, so the vector has to exist until run() returns; the wait
        // in the destructor ensures that.
        m_values.assign(64, 7);
        m_log.add("run end");
    }

    std::atomic<bool> started{false};

private:
    // Declared before m_values and so destroyed after it, as members go in reverse order.
    members_gone_marker m_marker;
    event_log& m_log;
    gate& m_gate;
    std::vector<int> m_values;
};

TEST(WorkerLifetime, DerivedTaskDestroyedWhileRunningOutlivesItsRun)
{
    event_log log;
    gate g;
    vx_worker_thread worker("vehicle_save");
    auto task = std::make_unique<busy_task>(log, g);
    auto raise = std::make_unique<vx_thread_task_set_priority>();
    ASSERT_TRUE(worker.post(task.get()));
    ASSERT_TRUE(worker.post(raise.get()));
    wait_until(task->started);

    std::thread destroyer(
        [&]
        {
            raise.reset();
            task.reset();
        });
    std::this_thread::sleep_for(20ms);
    // Logged before the gate opens, so "run end" cannot come ahead of it.
    log.add("opening");
    g.open();
    destroyer.join();
    EXPECT_EQ(log.events(), (std::vector<std::string>{"opening", "run end", "members gone"}));
}

#ifndef NDEBUG
// Forgets to wait in its own destructor.
class forgetful_task : public vx_thread_task
{
public:
    explicit forgetful_task(gate& wait_at) : m_gate(wait_at) {}
    // Nobody opens this gate, so the task is sure to be in flight when it is destroyed.
    void run() override { m_gate.pass(); }

private:
    gate& m_gate;
};

TEST(WorkerLifetimeDeathTest, BaseDestructorRefusesADerivedTaskStillInFlight)
{
    // This style starts the test program afresh for the child instead of only forking, which
    // matters because the statement starts threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            gate g;
            vx_worker_thread worker("forgetful");
            auto task = std::make_unique<forgetful_task>(g);
            worker.post(task.get());
            task.reset();
        },
        "must wait while it is in flight");
}
#endif

// ---- thread objects

class counting_thread : public vx_thread_object
{
public:
    // Set before start(), so the thread already bears the name when its start hook reads it.
    counting_thread() { m_name = "network"; }
    ~counting_thread() override { stop(); }

    std::atomic<int> starts{0};
    std::atomic<int> loops{0};
    std::atomic<int> stops{0};
    // Written on the thread in the start hook and read by the test after stop() has returned.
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
    // Stopping at once must still run both hooks, however few loop passes fit in between.
    t.stop();
    EXPECT_EQ(t.starts.load(), 2);
    EXPECT_EQ(t.stops.load(), 2);
}

// Runs the base loop body and counts its passes.
class sleeping_thread : public vx_thread_object
{
public:
    sleeping_thread() { m_name = "ocean_waves"; }
    ~sleeping_thread() override { stop(); }

    std::atomic<int> loops{0};

protected:
    void on_thread_loop() override
    {
        // The base body does the sleeping; calling it from here lets the test count its passes.
        vx_thread_object::on_thread_loop();
        ++loops;
    }
};

TEST(ThreadObject, BaseLoopSleepsBetweenPassesAndStops)
{
    sleeping_thread t;
    const auto begin = std::chrono::steady_clock::now();
    t.start();
    while (t.loops.load() < 3)
        std::this_thread::sleep_for(1ms);
    t.stop();
    const auto elapsed_ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin)
            .count();
    // Every pass of the base body sleeps at least 1 ms, so the thread never spins.
    EXPECT_LE(t.loops.load(), elapsed_ms + 1);
    const int loops = t.loops.load();
    std::this_thread::sleep_for(5ms);
    EXPECT_EQ(t.loops.load(), loops) << "stop joined the thread";
}

// A derived thread object whose loop body is still busy with its members when it is destroyed.
class busy_thread : public vx_thread_object
{
public:
    explicit busy_thread(event_log& log) : m_marker{log}, m_log(log) { m_name = "update"; }
    // Returns only when the current pass and the stop hook are over, and only then are m_values
    // and the marker destroyed.
    ~busy_thread() override { stop(); }

    std::atomic<bool> in_loop{false};

protected:
    void on_thread_loop() override
    {
        m_log.add("loop begin");
        in_loop = true;
        // Keeps the pass busy long enough for the test to see in_loop and begin destroying the
        // object in the middle of it.
        std::this_thread::sleep_for(20ms);
        m_values.push_back(static_cast<int>(m_values.size()));
        m_log.add("loop end");
    }
    void on_thread_stop() override { m_log.add("stop"); }

private:
    members_gone_marker m_marker;
    event_log& m_log;
    std::vector<int> m_values;
};

TEST(ThreadObject, DerivedObjectDestroyedWhileBusyStopsBeforeItsMembersGo)
{
    event_log log;
    {
        busy_thread t(log);
        t.start();
        while (!t.in_loop.load())
            std::this_thread::sleep_for(1ms);
    }
    const auto events = log.events();
    ASSERT_GE(events.size(), 4u);
    // More passes may have run before the stop, so the events are checked from the end.
    EXPECT_EQ(events[events.size() - 3], "loop end") << "the busy pass finished first";
    EXPECT_EQ(events[events.size() - 2], "stop");
    EXPECT_EQ(events.back(), "members gone");
}

#ifndef NDEBUG
// Forgets to stop its thread: the base destructor must not quietly join it after the members went.
class forgetful_thread : public vx_thread_object
{
public:
    forgetful_thread() { m_name = "forgetful"; }

protected:
    void on_thread_loop() override { m_values.push_back(1); }

private:
    std::vector<int> m_values;
};

TEST(ThreadObjectDeathTest, BaseDestructorRefusesADerivedObjectThatStillRuns)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            forgetful_thread t;
            t.start();
        },
        "must stop its thread in its own destructor");
}
#endif

TEST(ThreadNames, OverlongNamesAreAcceptedQuietly)
{
    std::string seen;
    // Uses a thread of its own, so the test runner's thread keeps its name.
    std::thread t(
        [&]
        {
            set_current_thread_name("a_very_long_worker_thread_name");
            seen = platform::current_thread_name();
        });
    t.join();
    // Linux keeps 15 characters and a terminator for a thread name, so the 30 characters given are
    // cut to the first 15.
    EXPECT_EQ(seen, "a_very_long_wor");
}

} // namespace
