#pragma once
// http_request_lists: the add-on scripts' HTTP GET requests to 127.0.0.1, over an HTTP queue with
// the add-on policy: 5000 ms per request, at most 10 posted to the "http" worker, one posting per
// update, 256 waiting, bodies up to 1 MiB, the configured ports. A request refused before it is
// queued (a port outside the range, a full queue) is answered with its reason at the next update,
// so every request gets exactly one reply. Used on the tick thread only; the worker touches only
// the task it runs.

#include "engine/core/rate_limited_log.h"
#include "engine/core/vx_log_output.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/core/vx_worker_thread.h"
#include "engine/platform/http/vx_http_queue.h"
#include "world/scene/scene_addons.h"

#include <cstdint>
#include <functional>
#include <optional>

inline constexpr const char* addon_http_host = "127.0.0.1";
inline constexpr std::int32_t addon_http_timeout_ms = 5000;
inline constexpr std::uint32_t addon_http_max_running = 10;
inline constexpr std::uint32_t addon_http_max_waiting = 256;
// Refusals waiting for their reply; one more is dropped with a console line.
inline constexpr std::uint32_t addon_http_max_refused = 256;
inline constexpr std::uint32_t addon_http_max_body = 1024u * 1024u;
inline constexpr const char* addon_http_queue_full = "queue full";

// A script's port number as a port: truncated toward zero when finite and within 1-65535; 0 (which
// no range allows) otherwise. No other value reaches an integer conversion.
[[nodiscard]] std::int32_t addon_http_port_from_number(double number);

// The queue policy of the add-on requests over the allowed ports.
[[nodiscard]] vx_http_queue_policy addon_http_policy(const vx_http_port_policy& ports);

class http_request_lists
{
public:
    // Receives each reply once: the port, the request text, the reply (or the failure text).
    using reply_handler =
        std::function<void(std::int32_t port, const vx_string& request, const vx_string& reply)>;

    // The clock times the requests out (empty: the process clock).
    explicit http_request_lists(const vx_http_port_policy& ports = addon_http_default_ports,
                                vx_http_clock clock = {});
    http_request_lists(const http_request_lists&) = delete;
    http_request_lists& operator=(const http_request_lists&) = delete;
    // Without release() first, the tasks still queued on the worker are aborted and waited for as
    // they run (each ends at once).
    ~http_request_lists()
    {
        m_worker = nullptr;
        release();
    }

    // Where the requests run (null: they wait), the allowed ports and the console. A change of
    // ports applies to requests made afterwards.
    void bind(vx_worker_thread* http_worker, const vx_http_port_policy& ports, vx_log_output* log);

    // Queues a GET of the request text, or a refusal answered at the next update.
    void get(std::int32_t port, vx_string request);
    // Posts the oldest waiting request when fewer than 10 run, answers the refusals, then hands
    // every finished request to `deliver` in posting order and forgets it.
    void update(const reply_handler& deliver);
    // World release: every request goes unanswered; a request the worker is running is aborted and
    // waited for (one poll of its connection). The worker is forgotten until the next bind.
    void release();

    [[nodiscard]] std::uint32_t waiting_count() const { return m_queue->waiting_count(); }
    [[nodiscard]] std::uint32_t running_count() const { return m_queue->running_count(); }
    [[nodiscard]] std::uint32_t refused_count() const { return m_refused.size(); }
    [[nodiscard]] const vx_http_port_policy& ports() const { return m_ports; }

private:
    struct refused_request
    {
        std::int32_t port = 0;
        vx_string request;
        const char* reason = "";
    };

    void refuse(std::int32_t port, vx_string&& request, const char* reason);
    void warn(const char* topic, const std::string& line);

    vx_http_port_policy m_ports;
    vx_http_clock m_clock;
    vx_owned_ptr<vx_http_queue> m_queue;
    vx_ring_array<refused_request> m_refused;
    vx_worker_thread* m_worker = nullptr;
    console_log_output m_console;
    std::optional<rate_limited_log> m_log;
    std::uint64_t m_refused_full = 0;
    std::uint64_t m_dropped = 0;
};
