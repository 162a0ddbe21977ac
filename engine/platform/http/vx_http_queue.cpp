/*
 * Moves tasks from m_waiting to m_running as they are posted to the worker, and destroys them once
 * the worker has let go. The queue owns each task throughout, while the worker gets a bare
 * pointer, so removing a running task means waiting for it, withdrawing it or handing it to
 * another owner. Pacing rests on m_last_dispatch_ms and the limits in the policy.
 */
#include "engine/platform/http/vx_http_queue.h"

#include "engine/core/clock.h"

vx_http_queue::vx_http_queue(vx_http_queue_policy policy, vx_http_clock clock)
    : m_policy(policy), m_clock(std::move(clock))
{
    // Counting from construction makes the first task wait out the dispatch interval too.
    m_last_dispatch_ms = now();
}

vx_http_queue::~vx_http_queue()
{
    // Running tasks first: each waits for its run to end.
    while (!m_running.empty())
        m_running.pop_front();
    while (!m_waiting.empty())
        m_waiting.pop_front();
}

std::uint32_t vx_http_queue::now() const
{
    return m_clock ? m_clock() : time_now_ms();
}

bool vx_http_queue::append(vx_owned_ptr<vx_http_manager_task> task)
{
    if (!task)
        return false;
    if (m_policy.max_waiting != 0 && m_waiting.size() >= m_policy.max_waiting)
        return false;
    // The policy is applied here, before any posting, because the worker may run the task as soon
    // as it is posted.
    task->set_port_policy(m_policy.ports);
    task->set_origin_form_only(m_policy.origin_form_only);
    if (m_policy.max_body != 0)
        task->set_max_body(m_policy.max_body);
    if (m_clock)
        task->set_clock(m_clock);
    m_waiting.push_back(std::move(task));
    return true;
}

bool vx_http_queue::append_request(vx_string&& host, vx_string&& path, std::int32_t timeout_ms,
                                   std::int32_t port)
{
    auto task = vx_make_owned<vx_http_manager_task>();
    task->set_request(std::move(host), std::move(path), timeout_ms, port);
    return append(std::move(task));
}

bool vx_http_queue::may_post(std::uint32_t now_ms, std::uint32_t posted_this_update) const
{
    if (m_waiting.empty())
        return false;
    // Finished tasks count until they are collected, so with update() a freed slot is used at the
    // next call.
    if (m_policy.max_running != 0 && m_running.size() >= m_policy.max_running)
        return false;
    if (m_policy.max_posts_per_update != 0 && posted_this_update >= m_policy.max_posts_per_update)
        return false;
    if (m_policy.dispatch_interval_ms == 0)
        return true;
    // Unsigned difference: correct across the clock's wrap.
    return posted_this_update == 0 && now_ms - m_last_dispatch_ms > m_policy.dispatch_interval_ms;
}

void vx_http_queue::update(vx_worker_thread& http_worker, const result_handler& on_finished)
{
    post_waiting(http_worker);
    collect_finished(on_finished);
}

std::uint32_t vx_http_queue::post_waiting(vx_worker_thread& http_worker)
{
    const std::uint32_t now_ms = now();
    std::uint32_t posted = 0;
    while (may_post(now_ms, posted))
    {
        vx_owned_ptr<vx_http_manager_task> task = m_waiting.pop_front();
        // The task itself stays in place when its owning pointer moves to m_running, so the
        // worker's pointer remains valid.
        http_worker.post(task.get());
        m_running.push_back(std::move(task));
        m_last_dispatch_ms = now_ms;
        ++posted;
    }
    return posted;
}

void vx_http_queue::clear_waiting()
{
    while (!m_waiting.empty())
        m_waiting.pop_front();
}

void vx_http_queue::clear(vx_worker_thread* http_worker)
{
    clear_waiting();
    // Each task is withdrawn or aborted before the first is destroyed, so waiting for one does not
    // let those behind it make their requests.
    for (vx_owned_ptr<vx_http_manager_task>& task : m_running)
    {
        if (http_worker == nullptr || !http_worker->withdraw(task.get()))
            task->abort();
    }
    // Each destructor waits while its task is in flight: only the one running, until it sees the abort.
    while (!m_running.empty())
        m_running.pop_front();
}

void vx_http_queue::hand_over_running(vx_http_orphans& holder)
{
    while (!m_running.empty())
        holder.adopt(m_running.pop_front());
}

void vx_http_queue::collect_finished(const result_handler& on_finished)
{
    for (std::uint32_t i = 0; i < m_running.size();)
    {
        vx_http_manager_task& task = *m_running.at(i);
        if (task.in_flight())
        {
            ++i;
            continue;
        }
        (void)task.fail_without_status();
        // The handler must not remove running tasks from this queue: the reference and the index
        // are still in use.
        if (on_finished)
            on_finished(task);
        // The next task slides into position i, so the index stays put.
        m_running.erase_at(i);
    }
}
