// Script HTTP: "async"."httpGet" queues a GET to 127.0.0.1, update_http starts at most one request
// per tick on the world's "http" worker and delivers the finished ones to "httpReply" in start
// order. Every refusal (a port outside the allowed range, a request text that is not an origin-form
// target, a reply above the cap) reaches "httpReply" as that request's reply.

#include "engine/core/clock.h"
#include "vehicle/microcontroller/graph/c_microprocessor_lua_script.h"
#include "vehicle/microcontroller/graph/c_microprocessor_script_services.h"
#include "vehicle/microcontroller/graph/microprocessor_tick_args.h"

#include <lua.hpp>

#include <string>

void c_microprocessor_lua_script::queue_http_get(std::int32_t port, vx_string request)
{
    if (!m_http->append_request(vx_string(http_host), std::move(request), http_timeout_ms, port))
    {
        ++m_http_dropped;
        if (m_services != nullptr)
            m_services->report(
                "http_waiting",
                "[WARNING] Microcontroller script HTTP request dropped: " + std::to_string(max_http_waiting) +
                    " already waiting (" + std::to_string(m_http_dropped) + " dropped by this script)");
    }
}

void c_microprocessor_lua_script::update_http(microprocessor_tick_args& args)
{
    (void)args;
    c_microprocessor_script_services* services = m_services;
    if (services == nullptr)
        return;
    if (services->http_worker() != nullptr && m_http->waiting_count() != 0 &&
        m_http->running_count() < max_http_running && services->try_start_http())
    {
        // At most one posting per update (the queue's policy): the place taken covers it.
        if (m_http->post_waiting(*services->http_worker()) != 0)
            last_http_start = time_now_ms();
        else
            services->http_finished(1);
    }
    // Replies wait in their list while the world has no time left this tick.
    if (m_http->running_count() == 0 || services->paused() || !services->budget().may_call())
        return;
    m_http->collect_finished(
        [&](const vx_http_manager_task& task)
        {
            services->http_finished(1);
            const std::uint64_t start = now_us();
            call_http_reply(task.port(), task.path(), task.response());
            services->budget().add_time(now_us() - start);
        });
}

void c_microprocessor_lua_script::call_http_reply(std::int32_t port, const vx_string& request,
                                                  const vx_string& response)
{
    if (state() == nullptr)
        return;
    lua_settop(state(), 0);
    script_value_list arguments;
    arguments.push_back(script_value::of_integer(port));
    arguments.push_back(script_value::of_text(request));
    arguments.push_back(script_value::of_text(response));
    // The replies share the budget of the tick's onTick call: neither its clock nor its count
    // starts again.
    in_reply = true;
    const bool called = call_global("httpReply", arguments);
    in_reply = false;
    if (!called)
    {
        status = static_cast<std::int32_t>(e_microprocessor_script_status::reply_failed);
        if (!errors().empty())
            last_error = errors().at(0);
    }
}
