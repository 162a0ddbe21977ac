#pragma once
// HTTP request tasks: one GET on the worker thread "http" with a time-out, capturing the response body
// or a failure text. Requests go only to a loopback IPv4 address (127.0.0.0/8, no name lookup), on a
// port the owner's policy allows, with a path that can be sent as it is; anything else fails before a
// connection is made.

#include "engine/core/vx_string.h"
#include "engine/core/vx_worker_thread.h"
#include "engine/platform/http/vx_http_connection.h"
#include "engine/platform/http/vx_http_port_policy.h"

#include <atomic>
#include <cstdint>
#include <functional>

// Milliseconds from a fixed origin, wrapping at 2^32; the default is time_now_ms.
using vx_http_clock = std::function<std::uint32_t()>;

enum class e_http_task_status : std::int32_t
{
    pending = 0,
    completed = 1,
    failed = 2,
};

// Failure texts of requests refused before any connection.
inline constexpr const char* http_error_host_refused = "host not allowed";
inline constexpr const char* http_error_port_refused = "port not allowed";
inline constexpr const char* http_error_timeout = "timeout";
// The failure text of a task that left its worker without a status (cancelled, or a run that set none).
inline constexpr const char* http_error_no_reply = "no reply";
// The failure text of a request ended by abort().
inline constexpr const char* http_error_aborted = "aborted";

// The request data and its outcome. Its own run only marks the task completed.
class vx_http_manager_task_base : public vx_thread_task
{
public:
    vx_http_manager_task_base() = default;
    ~vx_http_manager_task_base() override { wait_while_in_flight(); }

    void run() override { m_status = e_http_task_status::completed; }

    // Read by the owner once the task is no longer queued (state() under the task's mutex).
    [[nodiscard]] e_http_task_status status() const { return m_status; }
    [[nodiscard]] const vx_string& response() const { return m_response; }
    [[nodiscard]] const vx_string& host() const { return m_host; }
    [[nodiscard]] const vx_string& path() const { return m_path; }
    [[nodiscard]] std::int32_t port() const { return m_port; }
    [[nodiscard]] std::int32_t timeout_ms() const { return m_timeout_ms; }

    // Called by the owner once no worker holds the task: a task without a status is failed with
    // "no reply". False when it had one.
    bool fail_without_status()
    {
        if (m_status != e_http_task_status::pending)
            return false;
        m_status = e_http_task_status::failed;
        m_response = http_error_no_reply;
        return true;
    }

protected:
    vx_string m_host;
    vx_string m_path;
    std::int32_t m_port = 80;
    std::int32_t m_timeout_ms = 10000;
    e_http_task_status m_status = e_http_task_status::pending;
    // The body when completed; the failure text when failed.
    vx_string m_response;
};

// Performs the request when run.
class vx_http_manager_task final : public vx_http_manager_task_base, private vx_http_connection::listener
{
public:
    vx_http_manager_task() = default;
    ~vx_http_manager_task() override { wait_while_in_flight(); }

    // Takes over both strings (the caller's are left empty). Called once, before posting.
    void set_request(vx_string&& host, vx_string&& path, std::int32_t timeout_ms, std::int32_t port);
    // Set by the queue that takes the task, before posting.
    void set_port_policy(const vx_http_port_policy& policy) { m_ports = policy; }
    void set_clock(vx_http_clock clock) { m_clock = std::move(clock); }
    // Caps the response body; a longer one fails the task.
    void set_max_body(std::uint32_t bytes) { m_max_body = bytes; }
    // A path that does not start with "/" fails the task before a connection.
    void set_origin_form_only(bool on) { m_origin_form_only = on; }

    // Ends the request from any thread: a run under way drops its connection at its next look (every
    // 10 ms) and a run still to come makes none; either fails with "aborted". A run that already has
    // its result keeps it. Only this flag is touched, so the owner may call it at any time.
    void abort() { m_abort.store(true, std::memory_order_release); }
    [[nodiscard]] bool aborted() const { return m_abort.load(std::memory_order_acquire); }

    void run() override;

private:
    void on_data(const char* bytes, std::size_t n) override;
    void on_complete() override;

    [[nodiscard]] std::uint32_t now() const;
    void fail(const char* text);

    vx_http_port_policy m_ports;
    vx_http_clock m_clock;
    std::uint32_t m_max_body = vx_http_connection::default_max_body;
    bool m_origin_form_only = false;
    std::atomic<bool> m_abort{false};
};
