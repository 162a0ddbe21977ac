/*
 * Sorts each script request as it is made, either into the HTTP queue or onto a list of refusals,
 * and answers both kinds from update. A call to get only records: posting to the worker and
 * calling the reply handler happen in update, and posting also needs a worker from bind. Refusals
 * are answered before finished requests, so replies need not come in the order the requests were
 * made.
 */
#include "scripting/http_request_lists.h"

#include <cmath>
#include <string>
#include <utility>

std::int32_t addon_http_port_from_number(double number)
{
    if (!std::isfinite(number))
        return 0;
    // Truncation comes before the range test, so 65535.9 is accepted as 65535 while 0.9 becomes 0
    // and is refused.
    const double whole = std::trunc(number);
    if (whole < 1.0 || whole > 65535.0)
        return 0;
    return static_cast<std::int32_t>(whole);
}

vx_http_queue_policy addon_http_policy(const vx_http_port_policy& ports)
{
    vx_http_queue_policy policy;
    policy.dispatch_interval_ms = 0;
    policy.max_running = addon_http_max_running;
    policy.ports = ports;
    policy.max_posts_per_update = 1;
    policy.max_waiting = addon_http_max_waiting;
    policy.max_body = addon_http_max_body;
    return policy;
}

// The queue is built from m_clock, not from the moved parameter, so m_clock must stay declared
// before m_queue.
http_request_lists::http_request_lists(const vx_http_port_policy& ports, vx_http_clock clock)
    : m_ports(ports), m_clock(std::move(clock)),
      m_queue(vx_make_owned<vx_http_queue>(addon_http_policy(ports), m_clock))
{
    m_log.emplace(m_console);
}

void http_request_lists::bind(vx_worker_thread* http_worker, const vx_http_port_policy& ports,
                              vx_log_output* log)
{
    m_worker = http_worker;
    m_log.emplace(log != nullptr ? *log : m_console);
    if (ports.first == m_ports.first && ports.last == m_ports.last)
        return;
    m_ports = ports;
    // Requests already queued keep the range they were made under.
    if (m_queue->waiting_count() == 0 && m_queue->running_count() == 0)
        m_queue = vx_make_owned<vx_http_queue>(addon_http_policy(ports), m_clock);
}

void http_request_lists::warn(const char* topic, const std::string& line)
{
    (void)m_log->write(topic, line);
}

void http_request_lists::refuse(std::int32_t port, vx_string&& request, const char* reason)
{
    if (m_refused.size() >= addon_http_max_refused)
    {
        ++m_dropped;
        warn("addon_http_dropped", "[WARNING] Add-on script HTTP request dropped without a reply: " +
                                       std::to_string(addon_http_max_refused) + " refusals waiting (" +
                                       std::to_string(m_dropped) + " dropped)");
        return;
    }
    refused_request& refused = m_refused.emplace_back();
    refused.port = port;
    refused.request = std::move(request);
    refused.reason = reason;
}

void http_request_lists::get(std::int32_t port, vx_string request)
{
    // The port is tested first, so a forbidden port is named as the reason even when the queue is
    // also full.
    if (!m_ports.allows(port))
    {
        refuse(port, std::move(request), http_error_port_refused);
        return;
    }
    if (m_queue->waiting_count() >= addon_http_max_waiting)
    {
        ++m_refused_full;
        warn("addon_http_full",
             "[WARNING] Add-on script HTTP request refused: " + std::to_string(addon_http_max_waiting) +
                 " already waiting (" + std::to_string(m_refused_full) + " refused)");
        refuse(port, std::move(request), addon_http_queue_full);
        return;
    }
    // The waiting list has room: the append cannot be refused.
    (void)m_queue->append_request(vx_string(addon_http_host), std::move(request), addon_http_timeout_ms,
                                  port);
}

void http_request_lists::update(const reply_handler& deliver)
{
    // With no worker the waiting requests stay queued, while refusals and finished tasks are still
    // answered below.
    if (m_worker != nullptr)
        (void)m_queue->post_waiting(*m_worker);

    // Refusals made by the replies below wait for the next update.
    vx_ring_array<refused_request> refused = std::move(m_refused);
    // The handler may call get and so add refusals. They go into this fresh list and not into the
    // one being walked.
    m_refused = vx_ring_array<refused_request>();
    for (const refused_request& request : refused)
    {
        // An empty handler still uses the refusals up: they are gone after this loop without a
        // reply.
        if (deliver)
            deliver(request.port, request.request, vx_string(request.reason));
    }

    m_queue->collect_finished(
        [&](const vx_http_manager_task& task)
        {
            if (deliver)
                deliver(task.port(), task.path(), task.response());
        });
}

void http_request_lists::release()
{
    m_refused.destroy();
    // Comes before the worker is forgotten because clear is given it; from the destructor it is
    // already null here.
    m_queue->clear(m_worker);
    m_worker = nullptr;
}
