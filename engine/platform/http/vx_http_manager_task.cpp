/*
 * Performs one HTTP GET on the thread that calls run() and leaves a status and a string as the
 * outcome. run() checks the abort flag, host, port and path in that order, then drives a
 * connection by alternating pump() and wait(). The connection reports back through on_data() and
 * on_complete(), so the loop learns of completion from m_status. m_response gathers the body until
 * fail() replaces it with a failure text.
 */
#include "engine/platform/http/vx_http_manager_task.h"

#include "engine/core/clock.h"
#include "engine/platform/sockets.h"

#include <cstring>

namespace
{

// Time between two looks at the connection.
constexpr std::uint32_t poll_interval_ms = 10;

} // namespace

void vx_http_manager_task::set_request(vx_string&& host, vx_string&& path, std::int32_t timeout_ms,
                                       std::int32_t port)
{
    m_host = std::move(host);
    m_path = std::move(path);
    // Reset explicitly, so the caller finds both strings empty whatever the moves leave behind.
    host = vx_string();
    path = vx_string();
    m_timeout_ms = timeout_ms;
    m_port = port;
}

std::uint32_t vx_http_manager_task::now() const
{
    return m_clock ? m_clock() : time_now_ms();
}

void vx_http_manager_task::fail(const char* text)
{
    // Drops any part of the body already received, so a failed task never shows half a response.
    m_status = e_http_task_status::failed;
    m_response = text;
}

void vx_http_manager_task::on_data(const char* bytes, std::size_t n)
{
    // The connection caps the body well below the string's limit.
    const std::uint32_t old_length = m_response.length();
    const auto length = static_cast<std::uint32_t>(old_length + n);
    m_response.fit_capacity(length + 1);
    std::memcpy(m_response.data() + old_length, bytes, n);
    m_response.set_length(length);
}

void vx_http_manager_task::on_complete()
{
    m_status = e_http_task_status::completed;
}

void vx_http_manager_task::run()
{
    m_status = e_http_task_status::pending;
    m_response.clear();
    const std::uint32_t start = now();
    if (aborted())
    {
        fail(http_error_aborted);
        return;
    }

    std::uint32_t address = 0;
    // The parser reads up to the first NUL, so the length comparison refuses a host that continues
    // after one.
    if (!platform::parse_ipv4(m_host.c_str(), address) ||
        m_host.view().size() != std::strlen(m_host.c_str()) || !platform::is_loopback_ipv4(address))
    {
        fail(http_error_host_refused);
        return;
    }
    if (!m_ports.allows(m_port))
    {
        fail(http_error_port_refused);
        return;
    }
    if (m_origin_form_only && m_path.view().substr(0, 1) != "/")
    {
        fail(vx_http_connection::error_bad_target);
        return;
    }

    // allows() has confined the port to 1..65535, so the narrowing cast keeps its value.
    vx_http_connection connection(std::string(m_host.view()), address, static_cast<std::uint16_t>(m_port),
                                  *this);
    connection.set_max_body(m_max_body);
    if (!connection.put_request("GET", m_path.view()))
    {
        fail(connection.error().c_str());
        return;
    }
    connection.put_header("Connection", "close");
    connection.put_header("Content-type", "application/x-www-form-urlencoded");
    connection.put_header("Accept", "text/plain");
    if (!connection.end_headers())
    {
        fail(connection.error().c_str());
        return;
    }

    // A negative time-out allows no waiting at all.
    const std::uint32_t timeout = m_timeout_ms > 0 ? static_cast<std::uint32_t>(m_timeout_ms) : 0;
    while (connection.outstanding())
    {
        if (!connection.pump())
        {
            fail(connection.error().c_str());
            break;
        }
        // Looked at after pump(), so a response completed in this round is kept even if an abort
        // or the deadline falls in it. With a time-out of 0, a request still pending after the
        // first pump fails here.
        if (m_status == e_http_task_status::pending)
        {
            // An abort waits at most one poll interval.
            if (aborted())
            {
                fail(http_error_aborted);
                break;
            }
            // Unsigned difference: correct across the clock's wrap.
            if (now() - start >= timeout)
            {
                fail(http_error_timeout);
                break;
            }
        }
        connection.wait(poll_interval_ms);
    }
    connection.close();
}
