#pragma once
// vx_http_queue: an owner's HTTP tasks, waiting and running. The owner appends tasks and pumps the
// queue from its own thread: update posts waiting tasks to the "http" worker as the queue's policy
// allows and collects the finished ones.

#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_worker_thread.h"
#include "engine/platform/http/vx_http_manager_task.h"
#include "engine/platform/http/vx_http_orphans.h"

#include <cstdint>
#include <functional>

// The name of the platform's worker that runs every HTTP task.
inline constexpr const char* http_worker_name = "http";

// How a queue posts its tasks.
struct vx_http_queue_policy
{
    // A task is posted only when more than this many ms passed since the last posting (then one per
    // update); 0 posts without cadence.
    std::uint32_t dispatch_interval_ms = 2000;
    // Most tasks posted and not yet collected; 0 for no limit.
    std::uint32_t max_running = 0;
    // The ports the queue's tasks may reach.
    vx_http_port_policy ports;
    // Most tasks posted by one update; 0 for no limit.
    std::uint32_t max_posts_per_update = 0;
    // Most tasks waiting; an append beyond is refused. 0 for no limit.
    std::uint32_t max_waiting = 0;
    // Request targets must start with "/" (anything else fails before a connection).
    bool origin_form_only = false;
    // Caps each response body (a longer one fails the task); 0 keeps the connection's default.
    std::uint32_t max_body = 0;

    // The application's queue: one posting every 2000 ms, any port.
    [[nodiscard]] static vx_http_queue_policy application() { return {}; }
};

class vx_http_queue
{
public:
    // Receives each finished task once, before the queue destroys it.
    using result_handler = std::function<void(const vx_http_manager_task&)>;

    // The time of the last posting starts at the clock's present value.
    explicit vx_http_queue(vx_http_queue_policy policy = vx_http_queue_policy::application(),
                           vx_http_clock clock = {});
    vx_http_queue(const vx_http_queue&) = delete;
    vx_http_queue& operator=(const vx_http_queue&) = delete;
    // Destroys every task; a task still in flight is waited for.
    ~vx_http_queue();

    // Takes the task (its request set) into `waiting`; it gets the queue's port policy and clock.
    // False (the task destroyed) when the waiting list is full.
    bool append(vx_owned_ptr<vx_http_manager_task> task);
    // Makes a task for the request and appends it.
    bool append_request(vx_string&& host, vx_string&& path, std::int32_t timeout_ms, std::int32_t port);

    // Posts what the policy allows to the worker, then destroys the finished tasks of `running` (no
    // longer held by a worker), keeping the order of the rest. A finished task without a status (one
    // cancelled by the worker's shutdown, or a run that set none) is failed with "no reply" first, so
    // it never keeps its slot.
    void update(vx_worker_thread& http_worker) { update(http_worker, {}); }
    void update(vx_worker_thread& http_worker, const result_handler& on_finished);
    // The two halves of update: posting (the number posted) and collecting.
    std::uint32_t post_waiting(vx_worker_thread& http_worker);
    void collect_finished(const result_handler& on_finished);

    // Drops every waiting task (none of them was posted).
    void clear_waiting();
    // Drops every task without a result: the waiting ones, the running ones still queued on the
    // worker (taken off it unrun), and the one the worker runs, aborted and waited for (one poll of
    // its connection). Without the worker, the queued ones are aborted too and end as soon as they
    // run.
    void clear(vx_worker_thread* http_worker);
    // Hands every running task to the holder instead of waiting for it; the queue forgets them.
    void hand_over_running(vx_http_orphans& holder);

    [[nodiscard]] std::uint32_t waiting_count() const { return m_waiting.size(); }
    [[nodiscard]] std::uint32_t running_count() const { return m_running.size(); }
    [[nodiscard]] const vx_http_manager_task& running_at(std::uint32_t i) const { return *m_running.at(i); }
    [[nodiscard]] std::uint32_t last_dispatch_ms() const { return m_last_dispatch_ms; }

private:
    [[nodiscard]] std::uint32_t now() const;
    [[nodiscard]] bool may_post(std::uint32_t now_ms, std::uint32_t posted_this_update) const;

    vx_http_queue_policy m_policy;
    vx_http_clock m_clock;
    vx_ring_array<vx_owned_ptr<vx_http_manager_task>> m_waiting;
    vx_ring_array<vx_owned_ptr<vx_http_manager_task>> m_running;
    std::uint32_t m_last_dispatch_ms = 0;
};
