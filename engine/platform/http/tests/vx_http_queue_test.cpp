#include "engine/platform/http/vx_http_queue.h"

#include "engine/platform/http/tests/test_http_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{

// A clock the test sets by hand; with a step, every reading also moves it on.
struct manual_clock
{
    std::atomic<std::uint32_t> now{0};
    std::atomic<std::uint32_t> step{0};
    vx_http_clock function()
    {
        return [this] { return now.fetch_add(step.load()); };
    }
};

// A request that fails before connecting (no loopback host): it finishes as soon as it runs.
void append_refused(vx_http_queue& queue, const char* path)
{
    queue.append_request(vx_string("192.0.2.1"), vx_string(path), 1000, 80);
}

// Pumps the queue until nothing runs any more (or 5 s passed).
void drain(vx_http_queue& queue, vx_worker_thread& worker, const vx_http_queue::result_handler& handler = {})
{
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (queue.running_count() > 0 && std::chrono::steady_clock::now() < give_up)
    {
        queue.update(worker, handler);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST(HttpQueue, ApplicationPolicyPostsOneTaskPer2000Ms)
{
    manual_clock clock;
    clock.now = 1000;
    vx_worker_thread worker(http_worker_name);
    vx_http_queue queue(vx_http_queue_policy::application(), clock.function());
    EXPECT_EQ(queue.last_dispatch_ms(), 1000u);
    append_refused(queue, "/1");
    append_refused(queue, "/2");
    append_refused(queue, "/3");

    struct step
    {
        std::uint32_t now;
        std::uint32_t waiting;
    };
    const step steps[] = {
        {1000, 3}, {2000, 3}, {3000, 3}, {3001, 2}, {3001, 2},
        {5001, 2}, {5002, 1}, {7002, 1}, {7003, 0}, {9999, 0},
    };
    std::vector<std::string> finished;
    const auto record = [&](const vx_http_manager_task& task) { finished.emplace_back(task.path().view()); };
    for (const step& s : steps)
    {
        clock.now = s.now;
        queue.update(worker, record);
        EXPECT_EQ(queue.waiting_count(), s.waiting) << "at " << s.now;
    }
    drain(queue, worker, record);
    EXPECT_EQ(finished, (std::vector<std::string>{"/1", "/2", "/3"}));
}

TEST(HttpQueue, CadenceSurvivesTheClockWrap)
{
    manual_clock clock;
    clock.now = 0xFFFFFF00u;
    vx_worker_thread worker(http_worker_name);
    vx_http_queue queue(vx_http_queue_policy::application(), clock.function());
    append_refused(queue, "/1");
    clock.now = 0xFFFFFF00u + 2000u; // wrapped
    queue.update(worker);
    EXPECT_EQ(queue.waiting_count(), 1u);
    clock.now = 0xFFFFFF00u + 2001u;
    queue.update(worker);
    EXPECT_EQ(queue.waiting_count(), 0u);
    drain(queue, worker);
}

TEST(HttpQueue, TimeOutStartedBeforeTheWrapFiresOnTime)
{
    test_http_server server("", true);
    std::atomic<std::uint32_t> clock{0xFFFFFF00u};
    std::atomic<bool> ticking{false};
    std::atomic<std::uint32_t> last{0};
    // Once ticking, every look at the clock moves it on by 20 ms.
    vx_http_queue queue({0, 0, {}},
                        [&]
                        {
                            const std::uint32_t now = ticking ? clock.fetch_add(20) : clock.load();
                            last = now;
                            return now;
                        });
    vx_worker_thread worker(http_worker_name);
    queue.append_request(vx_string("127.0.0.1"), vx_string("/slow"), 500, server.port());
    ticking = true;
    std::string response;
    const auto record = [&](const vx_http_manager_task& task) { response = task.response().view(); };
    // The time-out can fire before the posting update looks at its tasks: that look answers too.
    queue.update(worker, record);
    drain(queue, worker, record);
    EXPECT_EQ(response, "timeout");
    // The queue's own looks move the clock too; the run saw at least the full 500 ms.
    EXPECT_GE(last.load() - 0xFFFFFF00u, 500u);
}

// Holds its worker until the test opens it.
class gate_task : public vx_thread_task
{
public:
    ~gate_task() override { wait_while_in_flight(); }
    void run() override
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_open; });
    }
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

TEST(HttpQueue, FinishedTaskInTheMiddleLeavesTheOrder)
{
    test_http_server server("", true);
    // The clock stands still, so the silent requests wait until the end moves it on.
    manual_clock clock;
    vx_http_queue queue({0, 0, {}}, clock.function());
    vx_worker_thread slow(http_worker_name);
    vx_worker_thread quick(http_worker_name);
    gate_task gate;
    quick.post(&gate);

    queue.append_request(vx_string("127.0.0.1"), vx_string("/first"), 1000, server.port());
    queue.update(slow);
    append_refused(queue, "/middle");
    queue.update(quick); // waits behind the gate
    queue.append_request(vx_string("127.0.0.1"), vx_string("/last"), 1000, server.port());
    queue.update(slow); // queued behind "/first"
    ASSERT_EQ(queue.running_count(), 3u);
    gate.open();

    std::vector<std::string> finished;
    const auto record = [&](const vx_http_manager_task& task) { finished.emplace_back(task.path().view()); };
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (finished.empty() && std::chrono::steady_clock::now() < give_up)
        queue.update(quick, record);
    EXPECT_EQ(finished, std::vector<std::string>{"/middle"});
    ASSERT_EQ(queue.running_count(), 2u);
    EXPECT_EQ(queue.running_at(0).path(), "/first");
    EXPECT_EQ(queue.running_at(1).path(), "/last");

    // From now on time runs, however late the requests start.
    clock.step = 100;
    drain(queue, slow, record);
    EXPECT_EQ(finished, (std::vector<std::string>{"/middle", "/first", "/last"}));
}

TEST(HttpQueue, TaskCancelledByTheWorkerShutdownFailsWithNoReply)
{
    test_http_server server("", true);
    vx_http_queue queue({0, 0, {}});
    std::optional<vx_worker_thread> worker(std::in_place, http_worker_name);
    queue.append_request(vx_string("127.0.0.1"), vx_string("/busy"), 10000, server.port());
    append_refused(queue, "/never");
    queue.update(*worker);
    ASSERT_EQ(queue.running_count(), 2u);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!server.connected() && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    // The shutdown lets "/busy" finish (the server lets go of it) and cancels "/never".
    // The stop request is not visible from outside; a generous pause lets it land first.
    std::thread shutdown([&] { worker.reset(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    server.release();
    shutdown.join();

    vx_worker_thread other(http_worker_name);
    std::vector<std::string> finished;
    queue.update(other,
                 [&](const vx_http_manager_task& task)
                 {
                     finished.emplace_back(task.path().view());
                     if (task.path() == "/never")
                     {
                         EXPECT_EQ(task.state(), e_task_state::cancelled);
                         EXPECT_EQ(task.status(), e_http_task_status::failed);
                         EXPECT_EQ(task.response().view(), "no reply");
                     }
                 });
    // The cancelled task no longer holds its slot.
    EXPECT_EQ(finished, (std::vector<std::string>{"/busy", "/never"}));
    EXPECT_EQ(queue.running_count(), 0u);
}

TEST(HttpQueue, ClearTakesQueuedTasksOffTheWorkerAndWaitsOnlyForTheRunningOne)
{
    test_http_server server("", true);
    vx_worker_thread worker(http_worker_name);
    vx_http_queue queue({0, 4, {}});
    // The first holds the worker until its 300 ms time-out; the others would hold it 10 s each.
    queue.append_request(vx_string("127.0.0.1"), vx_string("/busy"), 300, server.port());
    for (int i = 0; i < 3; ++i)
        queue.append_request(vx_string("127.0.0.1"), vx_string("/queued"), 10000, server.port());
    queue.append_request(vx_string("127.0.0.1"), vx_string("/waiting"), 10000, server.port());
    (void)queue.post_waiting(worker);
    ASSERT_EQ(queue.running_count(), 4u);
    ASSERT_EQ(queue.waiting_count(), 1u);
    const auto start = std::chrono::steady_clock::now();
    while (!server.connected() && std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    queue.clear(&worker);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(queue.running_count(), 0u);
    EXPECT_EQ(queue.waiting_count(), 0u);
    EXPECT_EQ(worker.queued(), 0u);
}

// A stop never waits for a request's time-out: the clock stands still and the listener never
// answers, so only the abort ends the running request; the queued ones end unrun or at once.
TEST(HttpQueue, ClearAbortsTheRunningRequestAndDeliversNothing)
{
    struct clear_case
    {
        const char* name;
        bool with_worker;
    };
    const clear_case cases[] = {
        {"the worker given: queued tasks are taken off it", true},
        {"no worker given: queued tasks end as soon as they run", false},
    };
    for (const clear_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::optional<silent_http_listener> listener(std::in_place);
        vx_worker_thread worker(http_worker_name);
        vx_http_queue queue({0, 0, {}}, [] { return 0u; });
        for (const char* path : {"/running", "/queued", "/queued", "/queued"})
            queue.append_request(vx_string("127.0.0.1"), vx_string(path), 1000, listener->port());
        ASSERT_EQ(queue.post_waiting(worker), 4u);
        ASSERT_TRUE(listener->wait_accepted(1, std::chrono::seconds(10)));

        ASSERT_TRUE(ends_within([&] { queue.clear(c.with_worker ? &worker : nullptr); },
                                std::chrono::seconds(20), [&] { listener.reset(); }));
        EXPECT_EQ(queue.running_count(), 0u);
        EXPECT_EQ(queue.waiting_count(), 0u);
        // The worker is free for the next task, and no request of the queue reached the listener
        // after the running one.
        append_refused(queue, "/after");
        std::vector<std::string> finished;
        const auto record = [&](const vx_http_manager_task& task)
        { finished.emplace_back(task.path().view()); };
        // The refusal can finish before the posting update looks at its tasks: that look answers too.
        queue.update(worker, record);
        drain(queue, worker, record);
        EXPECT_EQ(finished, std::vector<std::string>{"/after"});
        EXPECT_FALSE(listener->wait_accepted(2, std::chrono::milliseconds(50)));
    }
}

TEST(HttpQueue, ScriptPolicyLimitsTheTasksRunning)
{
    test_http_server server("", true);
    vx_worker_thread worker(http_worker_name);
    vx_http_queue queue({0, 2, {}});
    queue.append_request(vx_string("127.0.0.1"), vx_string("/a"), 100, server.port());
    queue.append_request(vx_string("127.0.0.1"), vx_string("/b"), 100, server.port());
    append_refused(queue, "/c");
    queue.update(worker);
    EXPECT_EQ(queue.running_count(), 2u);
    EXPECT_EQ(queue.waiting_count(), 1u);
    std::vector<std::string> finished;
    const auto record = [&](const vx_http_manager_task& task) { finished.emplace_back(task.path().view()); };
    drain(queue, worker, record);
    queue.update(worker, record);
    EXPECT_EQ(queue.waiting_count(), 0u);
    drain(queue, worker, record);
    // "/c" is posted only once one of the others has finished; after that, "/b" running out of
    // time and "/c" being refused may end in either order.
    ASSERT_EQ(finished.size(), 3u);
    EXPECT_NE(finished.front(), "/c");
    std::sort(finished.begin(), finished.end());
    EXPECT_EQ(finished, (std::vector<std::string>{"/a", "/b", "/c"}));
}

TEST(HttpQueue, QueuePortPolicyReachesItsTasks)
{
    test_http_server server("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    vx_worker_thread worker(http_worker_name);
    vx_http_queue queue({0, 0, {1, 1023}});
    queue.append_request(vx_string("127.0.0.1"), vx_string("/"), 2000, server.port());
    std::string response;
    const auto record = [&](const vx_http_manager_task& task) { response = task.response().view(); };
    // The refusal can finish before the posting update looks at its tasks: that look answers too.
    queue.update(worker, record);
    drain(queue, worker, record);
    EXPECT_EQ(response, "port not allowed");
    server.release();
    EXPECT_FALSE(server.connected());
}

TEST(HttpQueue, DestroyingTheQueueWaitsForItsRunningTasks)
{
    test_http_server server("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    vx_worker_thread worker(http_worker_name);
    {
        vx_http_queue queue({0, 0, {}});
        queue.append_request(vx_string("127.0.0.1"), vx_string("/"), 2000, server.port());
        append_refused(queue, "/refused");
        queue.update(worker);
    }
    EXPECT_TRUE(server.connected());
}

} // namespace

namespace
{

TEST(HttpQueuePolicy, OnePostingPerUpdateAndACappedWaitingList)
{
    vx_worker_thread worker(http_worker_name);
    vx_http_queue_policy policy;
    policy.dispatch_interval_ms = 0;
    policy.max_posts_per_update = 1;
    policy.max_waiting = 2;
    vx_http_queue queue(policy);
    EXPECT_TRUE(queue.append_request(vx_string("192.0.2.1"), vx_string("/1"), 1000, 80));
    EXPECT_TRUE(queue.append_request(vx_string("192.0.2.1"), vx_string("/2"), 1000, 80));
    EXPECT_FALSE(queue.append_request(vx_string("192.0.2.1"), vx_string("/3"), 1000, 80));
    EXPECT_EQ(queue.post_waiting(worker), 1u);
    EXPECT_EQ(queue.waiting_count(), 1u);
    EXPECT_EQ(queue.running_count(), 1u);
    EXPECT_EQ(queue.post_waiting(worker), 1u);
    EXPECT_EQ(queue.waiting_count(), 0u);
    drain(queue, worker);
}

struct refused_target_case
{
    const char* path;
    bool origin_form_only;
    const char* response;
};

TEST(HttpQueuePolicy, TargetsAreCheckedBeforeConnecting)
{
    const refused_target_case cases[] = {
        {"x", true, vx_http_connection::error_bad_target},
        {"/a\r\nHost: other", false, vx_http_connection::error_bad_target},
        {"/a b", false, vx_http_connection::error_bad_target},
    };
    for (const refused_target_case& c : cases)
    {
        test_http_server server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
        vx_worker_thread worker(http_worker_name);
        vx_http_queue_policy policy;
        policy.dispatch_interval_ms = 0;
        policy.origin_form_only = c.origin_form_only;
        vx_http_queue queue(policy);
        queue.append_request(vx_string("127.0.0.1"), vx_string(c.path), 1000, server.port());
        std::string response;
        const auto record = [&](const vx_http_manager_task& task) { response = task.response().view(); };
        queue.update(worker, record);
        drain(queue, worker, record);
        EXPECT_EQ(response, c.response) << c.path;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_FALSE(server.connected()) << c.path;
    }
}

TEST(HttpQueuePolicy, BodiesAboveTheCapFail)
{
    test_http_server server("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + std::string(100, 'a'));
    vx_worker_thread worker(http_worker_name);
    vx_http_queue_policy policy;
    policy.dispatch_interval_ms = 0;
    policy.max_body = 64;
    vx_http_queue queue(policy);
    queue.append_request(vx_string("127.0.0.1"), vx_string("/"), 1000, server.port());
    e_http_task_status status = e_http_task_status::pending;
    const auto record = [&](const vx_http_manager_task& task) { status = task.status(); };
    queue.update(worker, record);
    drain(queue, worker, record);
    EXPECT_EQ(status, e_http_task_status::failed);
}

TEST(HttpOrphans, RunningTasksAreHandedOverAndDeletedOnceDone)
{
    test_http_server silent("", true);
    vx_worker_thread worker(http_worker_name);
    vx_http_orphans orphans;
    {
        vx_http_queue_policy policy;
        policy.dispatch_interval_ms = 0;
        vx_http_queue queue(policy);
        queue.append_request(vx_string("127.0.0.1"), vx_string("/slow"), 200, silent.port());
        queue.append_request(vx_string("127.0.0.1"), vx_string("/never"), 200, silent.port());
        queue.post_waiting(worker);
        queue.hand_over_running(orphans);
        // The queue goes at once: nothing of it waits for the worker.
    }
    EXPECT_EQ(orphans.count(), 2u);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (orphans.count() > 0 && std::chrono::steady_clock::now() < give_up)
    {
        orphans.collect();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(orphans.count(), 0u);
}

// Several orphans on one worker, none ever answered and the clock standing still: the release
// aborts the one running and the ones queued behind it, and leaves the worker free.
TEST(HttpOrphans, ReleaseAbortsEveryOrphanInFlight)
{
    std::optional<silent_http_listener> listener(std::in_place);
    vx_worker_thread worker(http_worker_name);
    vx_http_orphans orphans;
    {
        vx_http_queue_policy policy;
        policy.dispatch_interval_ms = 0;
        vx_http_queue queue(policy, [] { return 0u; });
        for (int i = 0; i < 5; ++i)
            queue.append_request(vx_string("127.0.0.1"), vx_string("/orphan"), 1000, listener->port());
        ASSERT_EQ(queue.post_waiting(worker), 5u);
        queue.hand_over_running(orphans);
    }
    ASSERT_TRUE(listener->wait_accepted(1, std::chrono::seconds(10)));
    EXPECT_EQ(orphans.collect(), 0u);
    EXPECT_EQ(orphans.count(), 5u);

    ASSERT_TRUE(ends_within([&] { orphans.release(); }, std::chrono::seconds(20), [&] { listener.reset(); }));
    EXPECT_EQ(orphans.count(), 0u);
    EXPECT_EQ(worker.queued(), 0u);
    // The queued orphans ended without a connection of their own.
    EXPECT_FALSE(listener->wait_accepted(2, std::chrono::milliseconds(50)));
}

} // namespace
