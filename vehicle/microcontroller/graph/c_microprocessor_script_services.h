#pragma once
// c_microprocessor_script_services: what all microcontroller scripts of one world share: the memory
// pool and the call budget, the "http" worker with the allowed port range, the count of script
// requests in flight and the holder of requests whose script has gone, and the rate-limited sink of
// "debug"."log". The scene owns it; every block reaches it through microprocessor_tick_args.
// begin_tick and release run on the world's tick thread while no vehicle ticks; the rest may be
// called from the threads that tick vehicles (counters are atomic, the holder locks).

#include "engine/core/rate_limited_log.h"
#include "engine/core/vx_log_output.h"
#include "engine/platform/http/vx_http_orphans.h"
#include "engine/platform/http/vx_http_queue.h"
#include "vehicle/microcontroller/graph/microprocessor_script_settings.h"
#include "vehicle/microcontroller/lua/lua_sandbox.h"

#include <atomic>
#include <cstdint>
#include <string_view>

class vx_worker_thread;

// "debug"."log" lines: prefixed, control bytes made '?', cut at this many bytes.
inline constexpr const char* microprocessor_debug_prefix = "[microcontroller] ";
inline constexpr std::size_t microprocessor_debug_line_bytes = 256;

// The line written for a "debug"."log" text.
[[nodiscard]] std::string microprocessor_debug_line(std::string_view text);

class c_microprocessor_script_services
{
public:
    // Script requests posted to the shared worker at once, over the whole world.
    static constexpr std::uint32_t max_http_in_flight = 16;
    // "debug"."log" lines per second over the whole world.
    static constexpr std::uint32_t debug_lines_per_second = 20;

    // The worker may be null (no script HTTP). The sinks must outlive the services; both the debug
    // sink and the report sink (cap and budget lines) default to the console.
    c_microprocessor_script_services(const microprocessor_script_settings& settings,
                                     vx_worker_thread* http_worker, vx_log_output* debug_sink = nullptr,
                                     vx_log_output* report_sink = nullptr, lua_clock_us clock = {});
    c_microprocessor_script_services(const c_microprocessor_script_services&) = delete;
    c_microprocessor_script_services& operator=(const c_microprocessor_script_services&) = delete;
    // Aborts the abandoned requests still in flight and waits until the worker lets go of them.
    ~c_microprocessor_script_services();

    [[nodiscard]] lua_memory_pool& memory_pool() { return m_pool; }
    [[nodiscard]] lua_call_budget& budget() { return m_budget; }
    // Whether the scripts are paused (a safe start): none is loaded or called.
    [[nodiscard]] bool paused() const { return m_paused; }

    [[nodiscard]] vx_worker_thread* http_worker() const { return m_http_worker; }
    [[nodiscard]] const vx_http_port_policy& http_ports() const { return m_ports; }
    // Takes one of the world's in-flight places; false when all are taken.
    bool try_start_http();
    void http_started(std::uint32_t count) { m_http_in_flight += count; }
    void http_finished(std::uint32_t count);
    [[nodiscard]] std::uint32_t http_in_flight() const { return m_http_in_flight.load(); }
    [[nodiscard]] vx_http_orphans& orphans() { return m_orphans; }

    // At the top of each world tick: the budget's tick begins, finished abandoned requests go, and
    // the turn-taking is reported when it changed.
    void begin_tick();
    // Deletes every abandoned request, aborting those in flight and waiting until the worker lets go
    // of them. After the vehicles, before the worker stops.
    void release();

    // A "debug"."log" line, rate-limited over the world.
    void debug_log(std::string_view text);
    // A rate-limited line about a hit cap.
    void report(std::string_view topic, std::string_view line);
    [[nodiscard]] std::uint64_t debug_lines_dropped() const { return m_debug_log.suppressed(); }

private:
    vx_log_output& m_debug_sink;
    vx_log_output& m_report_sink;
    rate_limited_log m_debug_log;
    rate_limited_log m_report_log;
    lua_memory_pool m_pool;
    lua_call_budget m_budget;
    vx_worker_thread* m_http_worker;
    vx_http_port_policy m_ports;
    std::atomic<std::uint32_t> m_http_in_flight{0};
    vx_http_orphans m_orphans;
    bool m_paused = false;
    std::uint32_t m_reported_stride = 1;
    std::uint64_t m_reported_skips = 0;
};
